/*
 * Draws a track and, over it, the progress as thick lines with round caps. The pen is as wide as
 * the widget is high, so each cap reaches half the height past the line's end.
 */
#include "libuiparts/radius_progress_bar.h"

#include <QPainter>

namespace velqo {

namespace {

// A pen h pixels wide turns points and lines into capsules h high.
QPen CapsulePen(const QColor& color, int width)
{
    return QPen(QBrush(color, Qt::SolidPattern), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

}  // namespace

RadiusProgressBar::RadiusProgressBar(QWidget* parent) : QFrame(parent) {}

RadiusProgressBar::~RadiusProgressBar() = default;

void RadiusProgressBar::SetProgress(float value)
{
    if (value >= 1)
        progress_ = 1.0f;
    else if (value >= 0)
        progress_ = value;
    update();
}

float RadiusProgressBar::Progress() const
{
    return progress_;
}

void RadiusProgressBar::SetBackgroundColor(const QColor& color)
{
    background_ = color;
}

void RadiusProgressBar::SetForegroundColor(const QColor& color)
{
    foreground_ = color;
}

void RadiusProgressBar::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    const int h = height();
    const int w = width();
    const int middle = h / 2;
    QPainter painter(this);
    painter.setPen(CapsulePen(background_, h));
    painter.drawPoint(h, middle);
    painter.drawLine(h, middle, w - h, middle);
    painter.setPen(CapsulePen(foreground_, h));
    painter.drawPoint(middle, middle);
    // Up to h / w only the starting dot shows. In a 200 x 20 bar that limit is 0.1; at 0.5 the
    // line ends at int(190 * 0.5) = 95 and its cap reaches 105.
    if (w > 0 && progress_ > float(h) / float(w)) {
        const int end = int((w - h / 2) * progress_);
        painter.drawLine(h, middle, end, middle);
    }
}

}  // namespace velqo
