/*
 * Lays an icon label and an optional caption inside a button that latches. The latch lives in this
 * class's own status_, separate from the private one in PushButton. A press flips it, a release
 * emits clicked, and painting only picks the label's icon.
 */
#include "libuiparts/push_button_ex.h"

#include "libuiparts/button_pictures.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

namespace velqo {

PushButtonEx::PushButtonEx(QString icon, QString text, QWidget* parent)
    : PushButton(parent), icon_name_(std::move(icon))
{
    const QSize icon_size = ButtonPicture(icon_name_).size();
    icon_label_ = new QLabel(this);
    icon_label_->setObjectName(QStringLiteral("iconlabel"));
    icon_label_->setFixedSize(icon_size);
    setFixedHeight(icon_size.height());

    auto* layout = new QHBoxLayout;
    layout->setSpacing(0);
    layout->setMargin(0);
    layout->addWidget(icon_label_);
    if (!text.isEmpty()) {
        auto* caption = new QLabel(this);
        caption->setTextFormat(Qt::PlainText);
        caption->setText(text);
        layout->addWidget(caption);
    }
    // Replaces the zero margins set above with 2 px on the left.
    layout->setContentsMargins(2, 0, 0, 0);
    setLayout(layout);
    setStyleSheet(QStringLiteral("PushButtonEx {border: none;outline: none;}"));
}

PushButtonEx::~PushButtonEx() = default;

void PushButtonEx::setButtonStatus(const PushButton::ButtonStatus& status)
{
    status_ = status;
}

void PushButtonEx::enterEvent(QEvent*)
{
    // Hovering must not overwrite Checked, or the latch would be lost.
    if (status_ != Checked)
        status_ = Hover;
    update();
}

void PushButtonEx::leaveEvent(QEvent*)
{
    if (status_ != Checked)
        status_ = Normal;
    update();
}

void PushButtonEx::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The flip happens on the press: Normal, Hover or Unchecked becomes Checked, and Checked
    // becomes Unchecked.
    status_ = status_ == Checked ? Unchecked : Checked;
    update();
}

void PushButtonEx::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    emit clicked(false);
    // Runs after the clicked slots, so a latch reset to Normal by one of them ends as Hover.
    if (status_ != Checked)
        status_ = Hover;
    update();
}

void PushButtonEx::paintEvent(QPaintEvent*)
{
    QString name = icon_name_;
    if (status_ == Hover)
        name += QStringLiteral("_hover");
    else if (status_ == Pressed || status_ == Checked)
        name += QStringLiteral("_pressed");
    icon_label_->setPixmap(ButtonPicture(name));
}

}  // namespace velqo
