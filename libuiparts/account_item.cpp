/*
 * Lays out one account row and turns mouse input into two signals that carry the title text. A
 * click on the row emits showAccount; a click on the cross goes through the private slot to the
 * removeAccount signal, and the row does not remove itself. The title label is the only store of
 * the account, so setTitleText changes what both signals report.
 */
#include "libuiparts/account_item.h"

#include "libuiparts/button_pictures.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace velqo {

namespace {

QLabel* NewTextLabel(QWidget* parent, int pointSize)
{
    auto* label = new QLabel(parent);
    // Text is shown letter for letter; automatic detection could render a name that looks like
    // markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(QFont(QStringLiteral("Microsoft Yahei"), pointSize));
    return label;
}

}  // namespace

AccountItem::AccountItem(QPixmap& photo, QWidget* parent) : Widget(parent)
{
    photo_label_ = new QLabel(this);
    photo_label_->setPixmap(photo);
    photo_label_->setContentsMargins(0, 0, 5, 0);
    title_label_ = NewTextLabel(this, 12);
    description_label_ = NewTextLabel(this, 8);
    description_label_->setWordWrap(true);

    const QPixmap cross =
        ButtonPicture(GetApplicationDirPath() + QStringLiteral("/skins/default/ClassRoom/delete.png"));
    delete_button_ = new QPushButton(this);
    delete_button_->setIcon(QIcon(cross));
    // The picture's own size keeps the icon from being scaled to the style's default.
    delete_button_->setIconSize(cross.size());
    delete_button_->setStyleSheet(QStringLiteral("background:transparent;"));
    delete_button_->setToolTip(QStringLiteral("删除"));
    // The empty qOverload selects the slot; the signal of the same name takes a QString.
    connect(delete_button_, &QPushButton::clicked, this, qOverload<>(&AccountItem::removeAccount));

    auto* texts = new QVBoxLayout;
    texts->setMargin(0);
    texts->addWidget(title_label_);
    texts->addWidget(description_label_);
    auto* row = new QHBoxLayout;
    row->addWidget(photo_label_);
    row->addLayout(texts);
    row->addStretch();
    row->addWidget(delete_button_);
    row->setContentsMargins(5, 5, 5, 5);
    row->setSpacing(5);
    setLayout(row);
}

AccountItem::~AccountItem() = default;

void AccountItem::setTitleText(const QString& text)
{
    title_label_->setText(text);
}

QString AccountItem::titleText()
{
    return title_label_->text();
}

void AccountItem::setDescriptionText(const QString& text)
{
    description_label_->setText(text);
}

QString AccountItem::descriptionText()
{
    return description_label_->text();
}

void AccountItem::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        pressed_ = true;
}

void AccountItem::mouseReleaseEvent(QMouseEvent* event)
{
    // A press dragged off the row and released outside reports nothing. Presses on the labels
    // reach the row too, since a plain-text QLabel ignores them; the delete button keeps its own
    // clicks.
    if (pressed_ && rect().contains(event->pos()))
        emit showAccount(titleText());
    pressed_ = false;
}

void AccountItem::removeAccount()
{
    // The argument makes this the signal, not another call of the slot.
    emit removeAccount(titleText());
}

}  // namespace velqo
