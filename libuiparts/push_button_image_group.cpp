/*
 * Cuts one strip picture into state images and draws the one for the current status. setPicName
 * stores the name first and then calls the virtual cuttingImage, which reads that name through
 * CutStrip; a subclass with another strip changes only the cell count and indexes.
 */
#include "libuiparts/push_button_image_group.h"

#include "libuiparts/button_pictures.h"

#include <QPainter>

namespace velqo {

PushButtonImageGroup4::PushButtonImageGroup4(QWidget* parent) : PushButton(parent) {}

PushButtonImageGroup4::~PushButtonImageGroup4() = default;

void PushButtonImageGroup4::setPicName(const QString& name)
{
    PushButton::setPicName(name);
    cuttingImage();
}

void PushButtonImageGroup4::cuttingImage()
{
    CutStrip(4, 0, 2, 3);
}

void PushButtonImageGroup4::CutStrip(int count, int normal, int hover, int pressed)
{
    const QPixmap strip = ButtonPicture(getPicName());
    // Integer division drops the remainder: a strip 82 px wide with 4 cells gives 20 px each, and
    // the last 2 px go unused.
    const int cell = strip.width() / count;
    const int height = strip.height();
    normal_image_ = strip.copy(normal * cell, 0, cell, height);
    hover_image_ = strip.copy(hover * cell, 0, cell, height);
    pressed_image_ = strip.copy(pressed * cell, 0, cell, height);
    // Replaces the full strip size that PushButton::setPicName has just applied.
    setFixedSize(cell, height);
}

void PushButtonImageGroup4::setMousePress(bool pressed)
{
    mouse_press_ = pressed;
    update();
}

void PushButtonImageGroup4::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (mouse_press_) {
        painter.drawPixmap(0, 0, pressed_image_);
        return;
    }
    const ButtonStatus status = getButtonStatus();
    // Disabled falls through to the normal image.
    const QPixmap& image = status == Hover     ? hover_image_
                           : status == Pressed ? pressed_image_
                                               : normal_image_;
    painter.drawPixmap(0, 0, image);
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}

PushButtonImageGroup3::PushButtonImageGroup3(QWidget* parent) : PushButtonImageGroup4(parent) {}

PushButtonImageGroup3::~PushButtonImageGroup3() = default;

void PushButtonImageGroup3::cuttingImage()
{
    CutStrip(3, 0, 1, 2);
}

}  // namespace velqo
