/*
 * Shows a user's head picture, name, number, level and signature in a blue panel, either for the
 * user or for somebody else. Both variants exist side by side: an editable signature with
 * id_label_, and a pair of plain labels for the other person. addMsg fills one variant and
 * ShowMsgInfo decides which fields are visible, so a caller needs both. slotChat later tells from
 * the visible variant whose number to send. Levels are drawn as a row of icons by UserLevel.
 */
#include "libuiparts/message_panel.h"

#include "libuiparts/title_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace velqo {

namespace {

// No level needs more top icons than this; it bounds the image's width.
constexpr int kMaxTopIcons = 16;

// Names, numbers and signatures are shown as typed, without interpreting markup in them.
QLabel* NewPlainLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

MessagePanel::MessagePanel(QWidget* parent) : QFrame(parent)
{
    head_button_ = new QPushButton(this);
    head_button_->setObjectName(QStringLiteral("head_icon"));
    head_button_->setToolTip(QStringLiteral("更换头像"));
    head_button_->setCursor(Qt::PointingHandCursor);
    head_button_->setContentsMargins(0, 5, 0, 0);

    auto* panel = new QHBoxLayout(this);
    // The stretch factors 1, 5 and 1 give the middle column most of the width. The two Build
    // methods also create the widgets that the rest of the class uses without a null check.
    panel->addWidget(head_button_, 1);
    panel->addLayout(BuildInformationColumn(), 5);
    panel->addLayout(BuildChatColumn(), 1);
    panel->setSpacing(0);
    panel->setContentsMargins(15, 0, 5, 0);

    // The rules with # match object names set in this class, such as head_icon and style_lineedit;
    // a renamed widget loses its rule.
    setStyleSheet(QStringLiteral(
        "QFrame {background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1,stop:0 #00A9E8, stop: "
        "0.5 #00A9E8, stop: 0.51 #0097D9 stop:1 #0097D9);}QPushButton {outline: "
        "none;background-color: transparent;width: 80px;height:80px;border:1px solid "
        "transparent;border-style: outset;}QLabel {background: transparent; color: "
        "white;}QLabel#nick_name_label_ {font: 26px; border: 0px;}QLabel#nick_name_label_:hover "
        "{border-bottom: 0px;}QLabel#level_label{background: transparent; }QLineEdit "
        "{background: transparent;color: white;border: 1px solid "
        "transparent;selection-background-color: rgb(51,153,255);}QLineEdit:hover {border: 1px "
        "solid black;}QLineEdit:!hover{background:rgba(0,0,0,0%);}QLineEdit:focus "
        "{background:white; border:1px groove lightgray;color: "
        "black;}QLineEdit#style_lineedit:hover {border:1px solid rgb(0,111,167);}QLabel#id_label_ "
        "{font: 14px;}QLineEdit#style_lineedit {font: 14px;}QPushButton#head_icon "
        "{border-radius: 2px; border: none;}"));
}

MessagePanel::~MessagePanel() = default;

QLayout* MessagePanel::BuildInformationColumn()
{
    nick_name_label_ = new TitleLabel(this, 1);
    nick_name_label_->setObjectName(QStringLiteral("nick_name_label_"));
    nick_name_label_->setTextFormat(Qt::PlainText);
    nick_name_label_->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    nick_name_label_->setContentsMargins(0, 0, 0, 8);
    id_label_ = NewPlainLabel(this);
    id_label_->setObjectName(QStringLiteral("id_label_"));
    id_label_->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    id_label_->setContentsMargins(5, 0, 0, 10);
    level_label_ = NewPlainLabel(this);
    level_label_->setObjectName(QStringLiteral("level_label"));
    level_label_->setFixedHeight(25);
    level_label_->setAttribute(Qt::WA_TranslucentBackground);
    level_label_->setStyleSheet(QStringLiteral("background:transparent"));
    signature_edit_ = new QLineEdit(this);
    signature_edit_->setObjectName(QStringLiteral("style_lineedit"));
    signature_edit_->setContentsMargins(0, 0, 0, 8);
    other_signature_label_ = NewPlainLabel(this);
    other_id_label_ = NewPlainLabel(this);

    auto* name_row = new QHBoxLayout;
    name_row->addWidget(nick_name_label_, 1);
    name_row->addWidget(id_label_, 1);
    name_row->addStretch();
    name_row->setSpacing(0);
    name_row->setContentsMargins(0, 22, 0, 0);

    auto* column = new QVBoxLayout;
    column->addLayout(name_row, 1);
    column->addWidget(level_label_, 1);
    column->addWidget(signature_edit_, 1);
    column->addWidget(other_id_label_, 1);
    column->addWidget(other_signature_label_, 1);
    // A new panel shows the user's own variant, and slotChat depends on this hidden state to tell
    // the two apart.
    other_id_label_->hide();
    other_signature_label_->hide();
    column->setSpacing(0);
    column->setContentsMargins(15, 0, 0, 10);
    return column;
}

QLayout* MessagePanel::BuildChatColumn()
{
    chat_button_ = new QPushButton(this);
    chat_button_->setFixedSize(30, 25);
    chat_button_->setIcon(QIcon(QStringLiteral("Icons/ForwardMsg_Default.png")));
    chat_button_->setToolTip(QStringLiteral("开始会话"));
    // Stays hidden until ShowMsgInfo is called with a chatMode other than 0.
    chat_button_->hide();
    connect(chat_button_, &QPushButton::clicked, this, &MessagePanel::slotChat);
    auto* column = new QVBoxLayout;
    column->addStretch();
    column->addWidget(chat_button_);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 8);
    return column;
}

// Fills the fields without showing or hiding any; that is left to ShowMsgInfo. The picture and
// name are shared by both variants, while kind selects where number and signature go: 1 the user's
// own fields, any other value the other person's.
void MessagePanel::addMsg(QString picturePath, QString nickName, QString signature, int number, int kind)
{
    QPixmap picture;
    // A picture that cannot be loaded is replaced by the default head.
    if (!picture.load(picturePath))
        picture.load(QStringLiteral("%1Icons/DefaultUserHead_MEighty.png").arg(QString()));
    head_button_->setIcon(QIcon(picture));
    head_button_->setIconSize(QSize(80, 80));
    nick_name_label_->setShowOnText(nickName);
    if (kind == 1) {
        id_label_->setText(QString::number(number));
        signature_edit_->setText(signature);
    } else {
        other_id_label_->setText(QString::number(number));
        other_signature_label_->setText(signature);
    }
}

void MessagePanel::ShowMsgInfo(bool own, int chatMode)
{
    level_label_->setVisible(own);
    signature_edit_->setVisible(own);
    other_signature_label_->setVisible(!own);
    other_id_label_->setVisible(!own);
    chat_button_->setVisible(chatMode != 0);
    // The signature can be edited only in mode 0, the mode without a chat button.
    signature_edit_->setEnabled(chatMode == 0);
    // The hint appears only while the field is empty.
    if (chatMode == 0)
        signature_edit_->setPlaceholderText(QStringLiteral("编辑个性签名"));
}

void MessagePanel::setHeadUrl(QString path)
{
    head_button_->setIcon(QIcon(path));
}

void MessagePanel::setNickName(QString text)
{
    nick_name_label_->setText(text);
}

void MessagePanel::setStyleSign(QString text)
{
    // Changes the user's own signature only; the other person's label is set by addMsg.
    signature_edit_->setText(text);
}

// Writes the level in base 4 with one icon kind per digit, worth 64, 16, 4 and 1. Level 91 gives
// the counts 1, 1, 2 and 3, since 64 + 16 + 8 + 3 = 91. A level of 0 or less leaves out untouched.
void MessagePanel::UserLevel(int level, QImage& out)
{
    if (level <= 0)
        return;
    // Only the first count can grow without limit, so only it is capped; the remainders keep the
    // others at 3 or less. Level 2000 would need 31 top icons and gets 16.
    const int counts[4] = {std::min(level / 64, kMaxTopIcons), (level % 64) / 16, (level % 16) / 4,
                           level % 4};
    const QImage icons[4] = {
        QImage(QStringLiteral("Leaves/Extend/04.png")), QImage(QStringLiteral("Leaves/Extend/03.png")),
        QImage(QStringLiteral("Leaves/Extend/02.png")), QImage(QStringLiteral("Leaves/Extend/01.png"))};
    int width = 0;
    // Must add up the same step per icon as the drawing loop, the icon's width plus 2, or the last
    // icons would fall outside the image.
    for (int i = 0; i < 4; ++i)
        width += (icons[i].width() + 2) * counts[i];
    // The first icon sets the height even when its count is 0.
    QImage image(width, icons[0].height(), QImage::Format_ARGB32_Premultiplied);
    // An image without width or height is null, for instance when the icon files did not load, and
    // a painter cannot work on it.
    if (image.isNull()) {
        out = image;
        return;
    }
    QPainter painter(&image);
    // A new QImage holds undefined pixels. Source mode overwrites them with transparency, whereas
    // filling with a transparent colour in SourceOver mode would leave them as they are.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(image.rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHint(QPainter::Antialiasing);
    int x = 0;
    for (int i = 0; i < 4; ++i)
        for (int n = 0; n < counts[i]; ++n) {
            const QImage& icon = icons[i];
            // Both corners belong to the rectangle, so the icon is drawn 2 pixels wider than it
            // is: one of width 16 at x = 0 covers 0 to 17, and the next starts at 18.
            painter.drawImage(QRect(QPoint(x, 0), QPoint(x + icon.width() + 1, icon.height() - 1)), icon);
            x += icon.width() + 2;
        }
    // Ends painting before the image is handed over, so out can share its pixels instead of
    // copying them.
    painter.end();
    out = image;
}

void MessagePanel::slotUserLevel(int level)
{
    QImage image;
    // For a level of 0 or less the image stays null, which clears the label and removes the icons
    // of an earlier level.
    UserLevel(level, image);
    level_label_->setPixmap(QPixmap::fromImage(image));
}

void MessagePanel::slotChat()
{
    // isHidden() reports the label's own state, so the test holds even while the whole panel is
    // not on screen. The first value sent is 1 for the other person and 0 for the user; a number
    // text that is empty is sent as 0.
    if (!other_id_label_->isHidden())
        emit sigStartToChat(1, other_id_label_->text().toInt());
    else
        emit sigStartToChat(0, id_label_->text().toInt());
}

void MessagePanel::mousePressEvent(QMouseEvent* event)
{
    // A click on the panel beside the signature field ends its editing, since the panel would not
    // take the focus away by itself.
    signature_edit_->clearFocus();
    QWidget::mousePressEvent(event);
}

}  // namespace velqo
