/*
 * Keeps one state value that mouse events and the owner change, and paints the picture belonging
 * to it. ShowState stores the state and schedules a repaint, whereas SetButtonState only stores
 * it. StarRatingButton overrides just the enter and leave handling, so that a pressed star keeps
 * its state.
 */
#include "libuiparts/image_tool_button.h"

#include "libuiparts/button_pictures.h"
#include "libuiparts/tool_button.h"

#include <QMouseEvent>
#include <QPainter>

namespace velqo {

ImageToolButton::ImageToolButton(const QString& normal, const QString& hover, const QString& pressed,
                                 QWidget* parent)
    : QToolButton(parent), normal_(normal), hover_(hover), pressed_(pressed)
{
    DressToolButton(this);
    setFixedSize(ButtonPicture(normal).size());
    setAutoRaise(true);
    setObjectName(QStringLiteral("transparentToolButton"));
}

ImageToolButton::~ImageToolButton() = default;

ImageToolButton::ButtonState ImageToolButton::GetButtonState()
{
    return ButtonState(state_);
}

void ImageToolButton::SetButtonState(ButtonState state)
{
    state_ = state;
}

void ImageToolButton::ShowState(ButtonState state)
{
    state_ = state;
    update();
}

void ImageToolButton::SetMousePress(bool pressed)
{
    ShowState(pressed ? Pressed : Normal);
}

void ImageToolButton::SetTextColor(const QColor& color)
{
    SetToolButtonTextColor(this, color);
}

void ImageToolButton::SetTextFont(const QFont& font)
{
    setFont(font);
}

void ImageToolButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The click is emitted by hand and the base handler is not called, so QToolButton never sees
    // itself as down and the release adds no second click. Pressed is set after the signal: a
    // directly connected slot that sets another state is overruled by it.
    emit clicked(false);
    ShowState(Pressed);
}

void ImageToolButton::enterEvent(QEvent*)
{
    if (state_ != Hover)
        ShowState(Hover);
}

void ImageToolButton::leaveEvent(QEvent*)
{
    // Leaving also ends Pressed here, unlike in StarRatingButton.
    if (state_ != Normal)
        ShowState(Normal);
}

void ImageToolButton::paintEvent(QPaintEvent*)
{
    // Initial has no picture of its own and falls through to the normal one.
    const QString& path = state_ == Hover ? hover_ : state_ == Pressed ? pressed_ : normal_;
    const QPixmap picture = ButtonPicture(path);
    if (picture.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(rect(), picture);
}

StarRatingButton::StarRatingButton(const QString& normal, const QString& hover, const QString& pressed,
                                   QWidget* parent)
    : ImageToolButton(normal, hover, pressed, parent)
{
}

StarRatingButton::~StarRatingButton() = default;

void StarRatingButton::enterEvent(QEvent*)
{
    const ButtonState state = GetButtonState();
    // Pressed is left alone, so only the owner, for example with SetMousePress(false), can
    // deselect the star. Initial and Normal both turn into Hover.
    if (state != Pressed && state != Hover)
        ShowState(Hover);
}

void StarRatingButton::leaveEvent(QEvent*)
{
    const ButtonState state = GetButtonState();
    if (state != Pressed && state != Normal)
        ShowState(Normal);
}

}  // namespace velqo
