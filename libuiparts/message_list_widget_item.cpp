/*
 * Lays out one chat message as three columns: head picture, arrow and name above text. The
 * constructor has three Init methods create the columns and then joins them in a row, with
 * pictures taken from the skins folder beside the program. A new item looks like a message of
 * one's own on the left; SetRole, SetName, SetSelf and SetText then fit it to the real sender. The
 * text box sets its own height, so the item grows with its text.
 */
#include "libuiparts/message_list_widget_item.h"

#include "libuiparts/message_browser.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

namespace velqo {

namespace {

QString ArrowStyle(const QString& picture)
{
    return QStringLiteral("border:none;image:url(%1)").arg(picture);
}

}  // namespace

MessageListWidgetItem::MessageListWidgetItem(QWidget* parent)
    : QWidget(parent), skins_dir_(QCoreApplication::applicationDirPath() + QStringLiteral("/skins/"))
{
    // The three Init methods create the columns that the row below takes in, and they need
    // skins_dir_, which the initializer list has already set. Each call creates new widgets, so
    // they run once per item.
    InitIcon();
    InitMessageIcon();
    InitText();
    auto* row = new QHBoxLayout(this);
    row->addLayout(icon_column_);
    row->addLayout(arrow_column_);
    row->addLayout(text_column_);
    // Takes the spare width, which keeps the message at the side where the row starts.
    row->addStretch();
    row->setMargin(0);
    row->setSpacing(0);
}

MessageListWidgetItem::~MessageListWidgetItem() = default;

void MessageListWidgetItem::InitIcon()
{
    head_button_ = new QPushButton(this);
    head_button_->setIconSize(QSize(30, 30));
    head_button_->setFixedSize(30, 30);
    head_button_->setStyleSheet(QStringLiteral("border:none;"));
    // A named variable, because SetHeadIcon takes a non-const reference and a temporary cannot
    // bind to it.
    QString logo = QStringLiteral("/default/LoginForm/logo.png");
    SetHeadIcon(logo);
    icon_column_ = new QVBoxLayout;
    icon_column_->addWidget(head_button_);
    icon_column_->addStretch();
}

void MessageListWidgetItem::InitMessageIcon()
{
    arrow_label_ = new QLabel(this);
    arrow_label_->setFixedSize(7, 10);
    arrow_label_->setStyleSheet(
        ArrowStyle(skins_dir_ + QStringLiteral("/default/ClassRoom/message_arrows_self.png")));
    arrow_column_ = new QVBoxLayout;
    arrow_column_->addWidget(arrow_label_);
    arrow_column_->addStretch();
    // Sets the arrow beside the bubble: the name label takes the first 20 pixels, so an arrow
    // starting at 25 sits 5 below the bubble's top edge.
    arrow_column_->setContentsMargins(0, 25, 0, 0);
    arrow_column_->setSpacing(0);
}

void MessageListWidgetItem::InitText()
{
    name_label_ = new QLabel(this);
    name_label_->setFixedSize(40, 20);
    name_label_->setAlignment(Qt::AlignCenter);
    name_label_->setTextFormat(Qt::PlainText);
    name_label_->setText(QStringLiteral("user"));
    name_label_->setStyleSheet(QStringLiteral("border:none;"));
    // Has no parent yet; it gets this item as parent when the constructor adds text_column_ to the
    // row.
    text_box_ = new MessageBrowser(nullptr, true);
    text_box_->setAlignment(Qt::AlignVCenter);
    // With the width fixed, the wrapping and so the height depend on the text alone.
    text_box_->setFixedWidth(180);
    // Only a starting value: with auto height on, the box replaces it at the next text change,
    // show or resize.
    text_box_->setFixedHeight(36);
    text_box_->setContentsMargins(0, 2, 0, 2);
    text_box_->setStyleSheet(QStringLiteral("background-color:white;border:none;border-radius:3px;"));
    text_column_ = new QVBoxLayout;
    text_column_->addWidget(name_label_);
    text_column_->addWidget(text_box_);
    text_column_->addStretch();
    text_column_->setMargin(0);
    text_column_->setSpacing(0);
}

void MessageListWidgetItem::SetHeadIcon(QString& name)
{
    // The aspect ratio is ignored, so a 60 x 30 picture is squeezed to 30 x 30. A file that cannot
    // be loaded leaves the button without a picture.
    const QImage head =
        QImage(skins_dir_ + name).scaled(30, 30, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    head_button_->setIcon(QIcon(QPixmap::fromImage(head)));
}

void MessageListWidgetItem::SetName(QString name)
{
    name_label_->setText(name);
}

void MessageListWidgetItem::SetRole(int role)
{
    QString head = role == 0 ? QStringLiteral("/default/ClassRoom/teacher.png")
                             : QStringLiteral("/default/ClassRoom/student.png");
    SetHeadIcon(head);
}

// Each branch changes only what differs from a new item: true mirrors the row and keeps the self
// arrow, false swaps the arrow and keeps the direction. It therefore expects an item on which it
// has not been called with the other value.
void MessageListWidgetItem::SetSelf(bool own)
{
    if (own)
        setLayoutDirection(Qt::RightToLeft);
    else
        arrow_label_->setStyleSheet(
            ArrowStyle(skins_dir_ + QStringLiteral("/default/ClassRoom/message_arrows_remote.png")));
    text_box_->SetMyStyle(own);
}

void MessageListWidgetItem::SetText(QString& text, int)
{
    // Changing the document makes the text box measure itself again, so the bubble fits without a
    // further call.
    text_box_->setPlainText(text);
}

}  // namespace velqo
