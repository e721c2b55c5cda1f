/*
 * Builds a frameless, always-on-top tip from two nested labels: the text label is a child of the
 * picture label, so the text is drawn over the picture. The outer layout has no margin, and both
 * SetTipIcon overloads fix the picture label to the picture's size, which the window then follows.
 */
#include "libuiparts/tool_tip_widget.h"

#include "libuiparts/compositor_probe.h"

#include <QLabel>
#include <QVBoxLayout>

namespace velqo {

ToolTipWidget::ToolTipWidget(Widget* parent) : Widget(parent)
{
    CompositorProbe::SetTranslucentBackground(this);
    setWindowFlags(windowFlags() | Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_MouseTracking);
    picture_label_ = new QLabel(this);
    text_label_ = new QLabel(picture_label_);
    auto* over_picture = new QVBoxLayout(picture_label_);
    over_picture->addWidget(text_label_);
    auto* column = new QVBoxLayout(this);
    column->setMargin(0);
    column->addWidget(picture_label_);
}

ToolTipWidget::~ToolTipWidget() = default;

void ToolTipWidget::SetTipIcon(QString& path)
{
    // A file that cannot be loaded gives a null image, and the label becomes 0 x 0.
    const QImage image(path);
    picture_label_->setFixedSize(image.width(), image.height());
    picture_label_->setPixmap(QPixmap::fromImage(image));
}

void ToolTipWidget::SetTipIcon(QPixmap* picture)
{
    // Without a picture the previous one stays.
    if (!picture) {
        qWarning("ToolTipWidget::SetTipIcon: no picture given");
        return;
    }
    picture_label_->setFixedSize(picture->width(), picture->height());
    picture_label_->setPixmap(*picture);
}

void ToolTipWidget::SetTipText(QString& text)
{
    text_label_->setText(text);
    text_label_->setWordWrap(true);
    text_label_->resize(text_label_->sizeHint());
}

}  // namespace velqo
