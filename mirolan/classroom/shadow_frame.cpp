/*
 * Paints a picture, stretched as a nine-patch, beneath what QFrame itself draws, reading the file
 * at paint time rather than in the setter.
 */
#include "mirolan/classroom/shadow_frame.h"

#include "libuiparts/nine_patch_manager.h"

#include <QPainter>

ShadowFrame::ShadowFrame(QWidget* parent) : QFrame(parent)
{
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
}

void ShadowFrame::SetImagePath(QString path)
{
    image_path_ = path;
    // Dropping the old picture makes the next paint load the new path.
    picture_ = QPixmap();
    update();
}

void ShadowFrame::SetNinePatchPoints(QPoint first, QPoint second)
{
    first_ = first;
    second_ = second;
    update();
}

void ShadowFrame::paintEvent(QPaintEvent* event)
{
    if (!image_path_.isEmpty()) {
        // A failed load leaves the picture null, so the next paint tries again.
        if (picture_.isNull())
            picture_.load(image_path_);
        if (!picture_.isNull()) {
            QPainter painter(this);
            painter.drawPixmap(rect(),
                               velqo::NinePatchManager::DrawNinePatch(size(), first_, second_, picture_));
        }
    }
    QFrame::paintEvent(event);
}
