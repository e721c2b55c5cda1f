#pragma once

#include "libuiparts/no_drop_shadow_widget.h"

#include <QPoint>

namespace velqo {

// White-bodied window moved by dragging anywhere in it.
class NoShadowMoveWidget : public NoDropShadowWidget {
    Q_OBJECT
public:
    explicit NoShadowMoveWidget(QWidget* parent = nullptr);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPoint press_offset_;
    bool pressed_ = false;
};

}  // namespace velqo
