#pragma once

#include "libuiparts/drop_shadow_widget.h"
#include "libuiparts/edge_resizer.h"

namespace velqo {

// Shadowed window resized by its edges and corners and moved by its body;
// dropped above the top of the desktop it lands with its top edge at 0.
class ResizeShadowWidget : public DropShadowWidget {
    Q_OBJECT
public:
    explicit ResizeShadowWidget(QWidget* parent = nullptr);

    // Ends a gesture from outside (a slot of the derived window).
    void mouseRelease();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    EdgeResizer resizer_;
};

}  // namespace velqo
