#pragma once

#include "libuiparts/drop_shadow_widget.h"

#include <QPoint>

namespace velqo {

// Shadowed window moved by dragging anywhere in it; dropped above the top of
// the desktop it lands with its top edge at 0.
class MoveWidget : public DropShadowWidget {
    Q_OBJECT
public:
    explicit MoveWidget(QWidget* parent = nullptr);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

protected:
    QPoint press_offset_;
    bool pressed_ = false;
};

}  // namespace velqo
