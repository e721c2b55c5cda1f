/*
 * Loads the picture at the first paint after its path was set and draws it as a nine-patch, cut at
 * the two stored points, at the frame's present size.
 */
#include "mirolan/classroom/widgets/shadow_frame.h"

#include "libuiparts/nine_patch_manager.h"

#include <QPainter>

ShadowFrame::ShadowFrame(QWidget* parent) : QFrame(parent)
{
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
}

void ShadowFrame::SetImagePath(QString path)
{
    // Takes effect at the next paint; the caller repaints when it wants.
    image_path_ = path;
    // A null picture means not read yet; without this the old one would stay.
    picture_ = QPixmap();
}

void ShadowFrame::SetNinePatchPoints(QPoint first, QPoint second)
{
    first_ = first;
    second_ = second;
}

void ShadowFrame::paintEvent(QPaintEvent* event)
{
    if (!image_path_.isEmpty()) {
        // A failed load leaves it null, so the next paint tries again.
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
