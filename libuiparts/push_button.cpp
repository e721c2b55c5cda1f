/*
 * Keeps the last mouse state in a stored status and paints the picture whose name carries the
 * matching suffix. The mouse handlers change the status and request a repaint; paintEvent then
 * looks the picture up again by name.
 */
#include "libuiparts/push_button.h"

#include "libuiparts/button_pictures.h"

#include <QMouseEvent>
#include <QPainter>

namespace velqo {

PushButton::PushButton(QWidget* parent) : QPushButton(parent)
{
    setMouseTracking(true);
}

PushButton::~PushButton() = default;

void PushButton::setPicName(const QString& name)
{
    pic_name_ = name;
    resize(ButtonPicture(name).size());
}

QString PushButton::getPicName()
{
    return pic_name_;
}

PushButton::ButtonStatus PushButton::getButtonStatus()
{
    // Disabled is computed here and not stored, so enabling the button again brings back the last
    // mouse status.
    return isEnabled() ? ButtonStatus(status_) : Disabled;
}

PushButton::ButtonStatus PushButton::StoredStatus() const
{
    return ButtonStatus(status_);
}

void PushButton::enterEvent(QEvent*)
{
    status_ = Hover;
    update();
}

void PushButton::leaveEvent(QEvent*)
{
    status_ = Normal;
    update();
}

// The press stays here: no pressed/released signals, no auto-repeat.
void PushButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    pressed_ = true;
    status_ = Pressed;
    update();
}

void PushButton::mouseReleaseEvent(QMouseEvent* event)
{
    // pressed_ ties the click to a left press that began here; a release outside emits nothing and
    // leaves the status alone.
    if (pressed_ && rect().contains(event->pos())) {
        status_ = Hover;
        update();
        emit clicked(false);
    }
    pressed_ = false;
}

void PushButton::paintEvent(QPaintEvent*)
{
    QString name = pic_name_;
    if (status_ == Hover)
        name += QStringLiteral("_hover");
    else if (status_ == Pressed)
        name += QStringLiteral("_pressed");
    const QPixmap picture = ButtonPicture(name);
    if (picture.isNull())
        return;
    QPainter painter(this);
    // Scales the picture, since a layout may have changed the size setPicName chose.
    painter.drawPixmap(rect(), picture);
}

}  // namespace velqo
