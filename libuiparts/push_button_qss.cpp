/*
 * Dresses a button through a style sheet built once in the constructor; the picture string serves
 * both as the lookup name for the size and as the image url.
 */
#include "libuiparts/push_button_qss.h"

#include "libuiparts/button_pictures.h"

namespace velqo {

PushButtonQss::PushButtonQss(QString picture, QWidget* parent) : QPushButton(parent)
{
    const QSize size = ButtonPicture(picture).size();
    // The arg calls fill %1, %2 and %3 in order, and the last one fills both urls.
    setStyleSheet(QStringLiteral("QPushButton {outline: none;background-color: transparent;border:none;"
                                 "width: %1;height: %2;background-image: url(%3);"
                                 "background-repeat:no-repeat;}QPushButton:hover, QPushButton:pressed, "
                                 "QPushButton:checked {background-image: url(%3_pressed);}")
                      .arg(size.width())
                      .arg(size.height())
                      .arg(picture));
}

PushButtonQss::~PushButtonQss() = default;

}  // namespace velqo
