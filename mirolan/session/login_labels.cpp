#include "mirolan/session/login_labels.h"

#include <QPainter>

namespace velqo {

BackgroundLabel::BackgroundLabel(QWidget* parent) : QLabel(parent) {}

void BackgroundLabel::SetBackgroundImage(const QString& path)
{
    SetBackground(QPixmap(path));
}

void BackgroundLabel::SetBackground(const QPixmap& picture)
{
    background_ = picture;
    setFixedSize(background_.size());
}

void BackgroundLabel::paintEvent(QPaintEvent* event)
{
    if (!background_.isNull()) {
        QPainter painter(this);
        painter.drawPixmap(rect(), background_);
    }
    QLabel::paintEvent(event);
}

const char HyperlinkLabel::kNormalStyle[] = "color: rgb(255, 255, 255); border: 0px";
const char HyperlinkLabel::kHoverStyle[] = "color: rgb(200, 200, 200); border: 0px";

HyperlinkLabel::HyperlinkLabel(const QString& text, QWidget* parent) : QPushButton(text, parent)
{
    setStyleSheet(QLatin1String(kNormalStyle));
}

void HyperlinkLabel::enterEvent(QEvent*)
{
    setStyleSheet(QLatin1String(kHoverStyle));
}

void HyperlinkLabel::leaveEvent(QEvent*)
{
    setStyleSheet(QLatin1String(kNormalStyle));
}

const char HyperlinkLabel2::kNormalStyle[] = "color: rgb(199, 188, 188); border: 0px";
const char HyperlinkLabel2::kHoverStyle[] = "color: rgb(236, 100, 114); border: 0px";

HyperlinkLabel2::HyperlinkLabel2(const QString& text, QWidget* parent) : QPushButton(text, parent)
{
    setStyleSheet(QLatin1String(kNormalStyle));
}

void HyperlinkLabel2::enterEvent(QEvent*)
{
    setStyleSheet(QLatin1String(kHoverStyle));
}

void HyperlinkLabel2::leaveEvent(QEvent*)
{
    setStyleSheet(QLatin1String(kNormalStyle));
}

}  // namespace velqo
