/*
 * Turns focus and hover events into signals. Each signal goes out before the base class handles
 * the event, so directly connected slots run ahead of the button's own reaction.
 */
#include "libuiparts/push_button_base.h"

namespace velqo {

PushButtonBase::PushButtonBase(QWidget* parent) : QPushButton(parent) {}

PushButtonBase::~PushButtonBase() = default;

void PushButtonBase::focusInEvent(QFocusEvent* event)
{
    emit SigFocusIn();
    QPushButton::focusInEvent(event);
}

void PushButtonBase::focusOutEvent(QFocusEvent* event)
{
    emit SigFocusOut();
    QPushButton::focusOutEvent(event);
}

void PushButtonBase::enterEvent(QEvent* event)
{
    emit SigMouseIn();
    QWidget::enterEvent(event);
}

void PushButtonBase::leaveEvent(QEvent* event)
{
    emit SigMouseOut();
    QWidget::leaveEvent(event);
}

}  // namespace velqo
