/*
 * Drags the window by any point: a press stores the cursor's offset from the window position, and
 * moves keep that offset until a button is released.
 */
#include "libuiparts/no_shadow_move_widget.h"

#include <QMouseEvent>

namespace velqo {

NoShadowMoveWidget::NoShadowMoveWidget(QWidget* parent) : NoDropShadowWidget(parent)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
}

void NoShadowMoveWidget::mousePressEvent(QMouseEvent* event)
{
    press_offset_ = event->globalPos() - pos();
    // Other buttons refresh the offset but start no drag.
    if (event->button() == Qt::LeftButton)
        pressed_ = true;
}

void NoShadowMoveWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (pressed_)
        move(event->globalPos() - press_offset_);
}

void NoShadowMoveWidget::mouseReleaseEvent(QMouseEvent* event)
{
    pressed_ = false;
}

}  // namespace velqo
