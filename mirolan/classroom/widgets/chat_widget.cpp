/*
 * Stacks a web page view, a thin strip and an input area with a send button, and passes chat text
 * between them and the outside. OnSendButton empties the box and emits the text without adding it
 * to the page; a line appears when OnRecviceChatMessage gets a payload that MakeChatLine can
 * parse. The constructor calls InitInput first, because the grid and the connections use the
 * widgets made there, and MakePageFrame while filling the main layout.
 */
#include "mirolan/classroom/widgets/chat_widget.h"

#include "libuiparts/font_manager.h"
#include "mirolan/board/text_edit_ex.h"
#include "mirolan/classroom/widgets/chat_line.h"
#include "mirolan/classroom/widgets/web_chat_widget.h"

#include <QFrame>
#include <QGridLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QUrl>
#include <QVBoxLayout>

namespace velqo {
namespace {

constexpr int kStripHeight = 20;
constexpr int kInputMaxHeight = 89;
constexpr int kInputMinHeight = 10;
constexpr int kPanelWidth = 327;
constexpr int kButtonWidth = 54;
constexpr int kButtonHeight = 26;

const char kPagePath[] = "/html/chat/chat.html";
const char kEmojStyle[] = "QFrame#EmojFrame {border:none;background-color:#d6d5d5;}";
const char kEditStyle[] = "QFrame#EditFrame {border:none;background-color:#e8ebee;}";
const char kPageFrameStyle[] = "QFrame {background-color:#e8ebee;}";
const char kScrollBarStyle[] =
    "QScrollBar:vertical {width:3px;background:#d1d1d1;}"
    "QScrollBar::handle:vertical {background:#d1d1d1;border-radius:1px;min-height:20;}";
const char kSendStyle[] =
    "QPushButton {background: #5e85c8;border-radius: 6px;font-size: 14px;color: #FFFFFF;}"
    "QPushButton::hover {background: #7e9dd3;}QPushButton::pressed {background: #4b6aa0;}";

}  // namespace

ChatWidget::ChatWidget(QWidget* parent) : Widget(parent)
{
    emoj_frame_ = new QFrame(this);
    emoj_frame_->setObjectName(QStringLiteral("EmojFrame"));
    emoj_frame_->setFixedHeight(kStripHeight);
    emoj_frame_->setStyleSheet(QLatin1String(kEmojStyle));

    InitInput();

    // The grid's cells serve as pixels: the button sits under the input at
    // its right end.
    auto* grid = new QGridLayout();
    grid->setContentsMargins(0, 0, 0, 10);
    grid->setSpacing(0);
    // The input covers rows 0 to 88 and columns 0 to 326. The button starts at row 89 and column
    // 327 - 54 - 10 = 263 and ends at column 316, which leaves 10 columns free to its right.
    grid->addWidget(input_edit_, 0, 0, kInputMaxHeight, kPanelWidth);
    grid->addWidget(send_button_, kInputMaxHeight, kPanelWidth - kButtonWidth - 10, kButtonHeight,
                    kButtonWidth);

    edit_frame_ = new QFrame(this);
    edit_frame_->setObjectName(QStringLiteral("EditFrame"));
    // setLayout takes ownership of the grid and makes the input and the button children of this
    // frame, although they were created as children of the chat widget.
    edit_frame_->setLayout(grid);
    edit_frame_->setStyleSheet(QLatin1String(kEditStyle));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Only the page has a stretch factor, so it takes the height that the strip and the input
    // leave.
    layout->addWidget(MakePageFrame(), 1);
    layout->addWidget(emoj_frame_, 0, Qt::AlignBottom);
    layout->addWidget(edit_frame_, 0, Qt::AlignBottom);

    connect(input_edit_, &TextEditEx::sigKeyReturn, this, &ChatWidget::OnSendButton);
    connect(send_button_, &QPushButton::clicked, this, &ChatWidget::OnSendButton);
}

void ChatWidget::InitInput()
{
    input_edit_ = new TextEditEx(this);
    input_edit_->SetSendOnReturn(true);
    input_edit_->setFont(FontManager::GetTextFont());
    input_edit_->setMaximumHeight(kInputMaxHeight);
    input_edit_->setMinimumHeight(kInputMinHeight);
    input_edit_->verticalScrollBar()->setStyleSheet(QLatin1String(kScrollBarStyle));

    send_button_ = new QPushButton(this);
    send_button_->setFont(FontManager::GetFont(FontManager::kFont12));
    send_button_->setText(QStringLiteral("发送"));
    send_button_->setFixedSize(kButtonWidth, kButtonHeight);
    send_button_->setStyleSheet(QLatin1String(kSendStyle));
}

// Creates web_chat_widget_ as well as the frame, so it must run before a line is appended or
// marked.
QFrame* ChatWidget::MakePageFrame()
{
    auto* frame = new QFrame(this);
    frame->setStyleSheet(QLatin1String(kPageFrameStyle));
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    // The page is a local file of the program folder; the view wants a URL.
    const QString page = GetApplicationDirPath() + QLatin1String(kPagePath);
    web_chat_widget_ = new WebChatWidget(QUrl::fromLocalFile(page).toString(), frame);
    layout->addWidget(web_chat_widget_);
    return frame;
}

void ChatWidget::SetInputVisible(bool visible)
{
    input_edit_->setVisible(visible);
    send_button_->setVisible(visible);
}

void ChatWidget::OnSendButton()
{
    // Taken before clear(), which would leave nothing to send. Only an empty text is held back;
    // spaces alone are sent.
    const QString text = input_edit_->toPlainText();
    if (text.isEmpty())
        return;
    input_edit_->clear();
    input_edit_->setFocus();
    // Emitted last, so a directly connected slot already finds the box empty.
    emit SigSendChatMessage(text);
}

void ChatWidget::MarkOwnLine(int line, bool undelivered)
{
    web_chat_widget_->MarkOwnLine(line, undelivered);
}

void ChatWidget::OnRecviceChatMessage(uint uid, QString name, QString msg)
{
    ChatMessageItem line;
    if (MakeChatLine(uid, name, msg, line))
        web_chat_widget_->AppendChat(line);
}

}  // namespace velqo
