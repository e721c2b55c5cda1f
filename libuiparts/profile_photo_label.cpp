/*
 * Paints the label's own content first and then the frame picture, stretched over the whole
 * widget, so the frame ends up on top.
 */
#include "libuiparts/profile_photo_label.h"

#include <QPainter>

namespace velqo {

ProfilePhotoLabel::ProfilePhotoLabel(QWidget* parent)
    : QLabel(parent), frame_(std::make_unique<QPixmap>(QStringLiteral(":/profile/profile_bk")))
{
}

ProfilePhotoLabel::~ProfilePhotoLabel() = default;

void ProfilePhotoLabel::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    QPainter painter(this);
    painter.drawPixmap(rect(), *frame_);
}

}  // namespace velqo
