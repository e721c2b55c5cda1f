#pragma once

#include "libuiparts/dialog.h"
#include "libuiparts/edge_resizer.h"

namespace velqo {

// Plain frameless window resized by its edges and corners and moved by its
// body, with no rule for the top edge.
class DragWidget : public Dialog {
    Q_OBJECT
public:
    explicit DragWidget(QWidget* parent = nullptr);

    // Ends a gesture from outside.
    void mouseRelease();
    bool is_left_press_down();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    EdgeResizer resizer_;
};

}  // namespace velqo
