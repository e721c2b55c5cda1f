/*
 * Draws and runs a small modal dialog with its own title bar. The constructor has two helpers
 * build the title and bottom frames, stacks them around a row of icon and text, and then connects
 * the buttons and sets the style sheet. ShowTip fills in the captions; a button click ends exec()
 * through okOperate or cancelOperate. ShowTipMessageBox puts these steps together for a single box
 * on the stack.
 */
#include "libuiparts/message_box.h"

#include "libbedrock/modal_hook.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace velqo {

namespace {

// The first rule names a frame that does not exist and so has no effect.
const char kBoxStyle[] =
    "QFrame#title_frame_ {background-color: rgb(0,169,232);}QFrame#bottom_frame "
    "{background-color: rgb(232,245,253);}QFrame#bottom_frame {border-top: 1px solid "
    "lightgray;}QPushButton#closeBtn{ background-image:url(%1%2); "
    "background-repeat:no-repeat;max-width:24;min-width:24;max-height:24;min-height:24;border-"
    "style: outset;}QPushButton#bottomBtn {border: 1px solid #01A4E1; border-radius:2px; color: "
    "rgb(1,164,225); width:80; height:24;outline: none;}QPushButton#bottomBtn:hover, "
    "QPushButton#bottomBtn:pressed {border: 1px solid #01A4E1;background-color: "
    "rgb(1,164,225);color:white;}QPushButton#closeBtn:hover{background-color:red;}QPushButton#"
    "closeBtn:pressed{background-color:red;background-image:url(%1%3);}";

}  // namespace

MessageBox::MessageBox(QWidget* parent) : MoveWidget(parent)
{
    resize(335, 150);
    // Creates title_frame_ and close_button_, which the layout and the connections further down
    // use, so it comes before them; BuildBottomFrame does the same for bottom_frame_ and
    // ok_button_.
    BuildTitleFrame();

    message_icon_label_ = new QLabel(this);
    message_icon_label_->setFixedSize(35, 35);
    message_icon_label_->setScaledContents(true);
    text_label_ = new QLabel(this);
    // Plain text shows markup in a message as typed instead of interpreting it.
    text_label_->setTextFormat(Qt::PlainText);
    text_label_->setWordWrap(true);
    auto* message_row = new QHBoxLayout;
    message_row->addWidget(message_icon_label_);
    message_row->addWidget(text_label_);
    message_row->setSpacing(10);
    message_row->setContentsMargins(15, 18, 15, 0);

    BuildBottomFrame();
    auto* column = new QVBoxLayout(this);
    column->addWidget(title_frame_);
    column->addLayout(message_row);
    column->addStretch();
    column->addWidget(bottom_frame_);
    column->setSpacing(0);
    column->setContentsMargins(5, 5, 5, 5);

    connect(ok_button_, &QPushButton::clicked, this, &MessageBox::okOperate);
    connect(close_button_, &QPushButton::clicked, this, &MessageBox::cancelOperate);
    // The three-argument arg() fills the placeholders in one pass, so a percent sign inside an
    // argument is not taken for a placeholder.
    setStyleSheet(QString::fromLatin1(kBoxStyle).arg(QString(), QStringLiteral("Forms_White/Close.png"),
                                                     QStringLiteral("Forms_Gray/Close.png")));
}

MessageBox::~MessageBox() = default;

void MessageBox::BuildTitleFrame()
{
    title_frame_ = new QFrame(this);
    title_frame_->setObjectName(QStringLiteral("title_frame"));
    title_frame_->setFixedHeight(25);
    title_icon_label_ = new QLabel(title_frame_);
    title_icon_label_->setPixmap(QPixmap(QStringLiteral("Icons/CompanyUser_Man_32.png")));
    title_icon_label_->setFixedSize(20, 20);
    title_icon_label_->setScaledContents(true);
    title_label_ = new QLabel(title_frame_);
    title_label_->setTextFormat(Qt::PlainText);
    title_label_->setFixedHeight(20);
    title_label_->setStyleSheet(QStringLiteral("color:white;"));
    close_button_ = new QPushButton(title_frame_);
    // The closeBtn rules of kBoxStyle match on this name, as the bottomBtn rules do for the OK
    // button.
    close_button_->setObjectName(QStringLiteral("closeBtn"));
    close_button_->setFixedSize(24, 24);

    auto* row = new QHBoxLayout(title_frame_);
    row->addWidget(title_icon_label_, 0, Qt::AlignVCenter);
    row->addWidget(title_label_, 0, Qt::AlignVCenter);
    // The stretch takes the spare width and so pushes the close button to the right edge.
    row->addStretch();
    row->addWidget(close_button_, 0, Qt::AlignTop);
    row->setSpacing(0);
    row->setContentsMargins(3, 1, 0, 5);
}

void MessageBox::BuildBottomFrame()
{
    bottom_frame_ = new QFrame(this);
    bottom_frame_->setObjectName(QStringLiteral("bottom_frame"));
    bottom_frame_->setFixedHeight(36);
    ok_button_ = new QPushButton(QStringLiteral("确定"), bottom_frame_);
    ok_button_->setObjectName(QStringLiteral("bottomBtn"));
    ok_button_->setFixedSize(60, 25);
    auto* row = new QHBoxLayout(bottom_frame_);
    row->addStretch();
    row->addWidget(ok_button_);
    row->setSpacing(10);
    row->setContentsMargins(0, 5, 10, 10);
}

void MessageBox::ShowTip()
{
    title_label_->setText(QStringLiteral("提示"));
    text_label_->clear();
    // A null pixmap clears the picture, but the label keeps its fixed 35 x 35 size, so the text
    // does not move.
    message_icon_label_->setPixmap(QPixmap());
}

void MessageBox::okOperate()
{
    accept();
}

void MessageBox::cancelOperate()
{
    reject();
}

void MessageBox::paintEvent(QPaintEvent* event)
{
    DropShadowWidget::paintEvent(event);
    QPainter painter(this);
    // A QRect built from two points includes both corners: at the initial 335 x 150 the right edge
    // is 329 and the bottom edge 144, which leaves 5 pixels free on each of these sides.
    painter.fillRect(QRect(QPoint(5, 35), QPoint(width() - 6, height() - 6)), Qt::white);
}

int ShowTipMessageBox()
{
    MessageBox box;
    box.ShowTip();
    // The lambda holds box by reference, so it may run only before this function returns.
    return ModalHook::Run(&box, [&box] { return box.exec(); });
}

}  // namespace velqo
