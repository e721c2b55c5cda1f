/*
 * Lays out a small message dialog in three rows and maps its buttons to accept or reject. The
 * constructor builds the widgets and keeps the translated button texts; SetInfo() then fills in
 * title, text and picture and labels the buttons, which are blank until it is called. Cancel and
 * close share one slot.
 */
#include "libuiparts/msg_box.h"

#include "libuiparts/push_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace velqo {

MsgBox::MsgBox(QWidget* parent) : MoveWidget(parent)
{
    resize(280, 160);
    // Creates close_button_ as well, which the connections below need; BuildButtonRow() does the
    // same for OK and cancel.
    QLayout* title_row = BuildTitleRow();

    message_icon_label_ = new QLabel(this);
    message_icon_label_->setFixedSize(45, 45);
    message_icon_label_->setScaledContents(true);
    text_label_ = new QLabel(this);
    text_label_->setTextFormat(Qt::PlainText);
    text_label_->setWordWrap(true);
    auto* message_row = new QHBoxLayout;
    message_row->addWidget(message_icon_label_);
    message_row->addWidget(text_label_);
    message_row->setSpacing(10);
    message_row->setContentsMargins(15, 0, 15, 0);

    QLayout* button_row = BuildButtonRow();
    // Becomes the dialog's layout and takes ownership of the rows, which are created without a
    // parent.
    auto* column = new QVBoxLayout(this);
    column->addLayout(title_row);
    column->addLayout(message_row);
    column->addStretch();
    column->addLayout(button_row);
    column->setSpacing(0);
    column->setContentsMargins(10, 10, 10, 10);

    connect(ok_button_, &QPushButton::clicked, this, &MsgBox::okOperate);
    connect(close_button_, &QPushButton::clicked, this, &MsgBox::cancelOperate);
    connect(cancel_button_, &QPushButton::clicked, this, &MsgBox::cancelOperate);
    close_button_->setToolTip(tr("close"));
    // Kept as members because SetInfo() may put the OK text on either button.
    ok_text_ = tr("ok");
    cancel_text_ = tr("cancel");
}

MsgBox::~MsgBox() = default;

QLayout* MsgBox::BuildTitleRow()
{
    title_icon_label_ = new QLabel(this);
    title_icon_label_->setPixmap(QPixmap(QStringLiteral(":/img/safe")));
    title_icon_label_->setFixedSize(16, 16);
    title_icon_label_->setScaledContents(true);
    close_button_ = new PushButton(this);
    close_button_->setPicName(QStringLiteral(":/sysButton/close"));
    title_label_ = new QLabel(this);
    title_label_->setTextFormat(Qt::PlainText);
    title_label_->setFixedHeight(30);
    title_label_->setStyleSheet(QStringLiteral("color:white;"));

    auto* row = new QHBoxLayout;
    row->addWidget(title_icon_label_, 0, Qt::AlignVCenter);
    row->addWidget(title_label_, 0, Qt::AlignVCenter);
    row->addStretch();
    row->addWidget(close_button_, 0, Qt::AlignTop);
    row->setSpacing(5);
    row->setContentsMargins(10, 0, 5, 20);
    return row;
}

QLayout* MsgBox::BuildButtonRow()
{
    ok_button_ = new QPushButton(this);
    cancel_button_ = new QPushButton(this);
    for (QPushButton* button : {ok_button_, cancel_button_}) {
        button->setFixedSize(60, 25);
        button->setObjectName(QStringLiteral("loginGreenButton"));
    }
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok_button_);
    row->addWidget(cancel_button_);
    row->setSpacing(10);
    row->setContentsMargins(0, 0, 10, 10);
    return row;
}

// With okHidden the remaining button reads as OK but is still connected to cancelOperate(), so
// pressing it rejects the dialog.
void MsgBox::SetInfo(const QString& title, const QString& text, const QPixmap& picture, bool okHidden)
{
    title_label_->setText(title);
    text_label_->setText(text);
    message_icon_label_->setPixmap(picture);
    if (okHidden) {
        ok_button_->hide();
        cancel_button_->setText(ok_text_);
        return;
    }
    ok_button_->setText(ok_text_);
    cancel_button_->setText(cancel_text_);
}

void MsgBox::okOperate()
{
    accept();
}

void MsgBox::cancelOperate()
{
    reject();
}

void MsgBox::paintEvent(QPaintEvent* event)
{
    // The base paints first, so that the white body lies on top of what it draws.
    DropShadowWidget::paintEvent(event);
    // The box's background picture is loaded from an empty path and draws
    // nothing, so only the white body is painted.
    QPainter painter(this);
    // A QRect made from two points includes both. At 280 x 160 it runs from (10, 35) to (269,
    // 149), which is 260 x 115 and leaves 10 pixels free at the left, right and bottom.
    painter.fillRect(QRect(QPoint(10, 35), QPoint(width() - 11, height() - 11)), Qt::white);
}

}  // namespace velqo
