/*
 * Paints a button from one of four picture paths, picked at each paint by the status the base
 * class reports. The setters only store a path, so a new picture appears at the next paint and the
 * button's size stays as it was. The main menu variant adds a signal on mouse release.
 */
#include "libuiparts/image_push_button.h"

#include "libuiparts/button_pictures.h"

#include <QPainter>

namespace velqo {

ImagePushButton::ImagePushButton(const QString& normal, const QString& hover, const QString& pressed,
                                 QWidget* parent)
    : PushButtonImageGroup4(parent), normal_(normal), hover_(hover), pressed_(pressed)
{
    // The normal picture alone fixes the size; the other pictures are stretched to it when
    // painted. The constructor without paths fixes no size.
    setFixedSize(ButtonPicture(normal).size());
}

ImagePushButton::ImagePushButton(QWidget* parent) : PushButtonImageGroup4(parent) {}

ImagePushButton::~ImagePushButton() = default;

void ImagePushButton::setNormalImage(const QString& path)
{
    normal_ = path;
}

void ImagePushButton::setHoverImage(const QString& path)
{
    hover_ = path;
}

void ImagePushButton::setPressedImage(const QString& path)
{
    pressed_ = path;
}

void ImagePushButton::setDisabledImage(const QString& path)
{
    disabled_ = path;
}

void ImagePushButton::paintEvent(QPaintEvent*)
{
    const ButtonStatus status = getButtonStatus();
    const QString& path = status == Hover      ? hover_
                          : status == Pressed  ? pressed_
                          : status == Disabled ? disabled_
                                               : normal_;
    const QPixmap picture = ButtonPicture(path);
    // A state without a loadable picture draws nothing; there is no fallback to the normal one.
    if (picture.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(rect(), picture);
}

MainMenuImagePushButton::MainMenuImagePushButton(const QString& normal, const QString& hover,
                                                 const QString& pressed, QWidget* parent)
    : ImagePushButton(normal, hover, pressed, parent)
{
}

MainMenuImagePushButton::MainMenuImagePushButton(QWidget* parent) : ImagePushButton(parent) {}

MainMenuImagePushButton::~MainMenuImagePushButton() = default;

void MainMenuImagePushButton::mouseReleaseEvent(QMouseEvent* event)
{
    // The inherited handling runs first, so whatever it triggers directly is done before
    // SigMouseRelease. The mouse button is not checked.
    PushButton::mouseReleaseEvent(event);
    emit SigMouseRelease();
}

}  // namespace velqo
