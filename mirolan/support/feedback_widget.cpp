/*
 * Shows a form for free-text opinions and sends what is typed to the backend with the client's
 * version. Edits go through OnTextChanged, which applies the limit, refreshes the counter and
 * switches the submit button. A press runs OnCommitButton, which starts the request, and the reply
 * comes back as a queued signal to OnFeedbackResponse. request_pending_ ties the two ends
 * together: the request sets it and the reply clears it. The student form is the same one with a
 * limit of 140 and its own picture and button colours laid over the teacher look.
 */
#include "mirolan/support/feedback_widget.h"

#include "libbedrock/utf8_text.h"
#include "libbedrock/text_helpers.h"
#include "libbedrock/version_info.h"
#include "libuiparts/custom_color_placeholder_text_edit.h"
#include "libuiparts/font_manager.h"
#include "libuiparts/image_push_button.h"
#include "libuiparts/message_functions.h"
#include "mirolan/backend/backend_server.h"
#include "mirolan/session/login_user_record.h"
#include "mirolan/session/user_manager.h"
#include "mirolan/support/text_limit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace velqo {

namespace {

// The backend files every opinion under this system name.
const char kOsName[] = "Windows";

// The rules select the button by its object name, so they apply only while InitUI names it
// FeedbackWidget_CommitButton.
const char kTeacherCommitStyle[] =
    "QPushButton#FeedbackWidget_CommitButton {background-color: #5e85c8;color: rgb(255, 255, 255);border-style: "
    "outset;border-width: 0px;border-radius: 5px;border-color: beige;min-width: 10em;padding: "
    "6px;}QPushButton#FeedbackWidget_CommitButton:hover {background-color: "
    "#7e9dd3;}QPushButton#FeedbackWidget_CommitButton:pressed {background-color: "
    "#4b6aa0;}QPushButton#FeedbackWidget_CommitButton:disabled {background-color: rgb(179, 179, 179);}";
// Differs from the teacher sheet only in the normal, hover and pressed background colours; the
// disabled grey is shared.
const char kStudentCommitStyle[] =
    "QPushButton#FeedbackWidget_CommitButton {background-color: #e94f63;color: rgb(255, 255, 255);border-style: "
    "outset;border-width: 0px;border-radius: 5px;border-color: beige;min-width: 10em;padding: "
    "6px;}QPushButton#FeedbackWidget_CommitButton:hover {background-color: "
    "#ed7282;}QPushButton#FeedbackWidget_CommitButton:pressed {background-color: "
    "#bd3748;}QPushButton#FeedbackWidget_CommitButton:disabled {background-color: rgb(179, 179, 179);}";

}  // namespace

FeedbackWidget::FeedbackWidget(QWidget* parent, int limit) : MoveWidget(parent), limit_(limit)
{
    InitUI();
}

FeedbackWidget::~FeedbackWidget() = default;

QString FeedbackWidget::CounterText(int left)
{
    return QStringLiteral("还可以输入<font color=\"#eb5a67\">%1</font>个字").arg(left);
}

void FeedbackWidget::InitUI()
{
    setWindowTitle(QStringLiteral("意见反馈"));
    setWindowFlags(windowFlags() | Qt::Tool);
    resize(567 + shadowWidth(), 340 + shadowHeight());
    const QString skins = GetSkinsDirPath();
    title_image_.load(skins + QStringLiteral("/default/MainWindow/title_bk.png"));

    title_label_ = new QLabel(QStringLiteral("意见反馈"), this);
    title_label_->setFont(FontManager::GetFont(FontManager::kFont14));
    title_label_->setStyleSheet(QStringLiteral("QLabel {color: rgb(255, 255, 255);}"));
    title_label_->setContentsMargins(15, 0, 0, 0);

    const QString close = skins + QStringLiteral("/default/feedback");
    close_button_ = new ImagePushButton(close + QStringLiteral("/close_normal.png"),
                                        close + QStringLiteral("/close_hover.png"),
                                        close + QStringLiteral("/close_pressed.png"), this);
    close_button_->setToolTip(QStringLiteral("关闭"));

    title_layout_ = new QHBoxLayout;
    title_layout_->addStretch();
    title_layout_->addWidget(title_label_, 132);
    title_layout_->addWidget(close_button_, 2);
    title_layout_->setContentsMargins(0, 4, 13, 0);
    title_layout_->setAlignment(Qt::AlignTop);

    text_edit_ = new TextEdit(this);
    text_edit_->setFont(FontManager::GetFont(FontManager::kFont12));
    text_edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text_edit_->setFixedHeight(160);
    // Pasted text loses its formatting here, so the edit holds just the characters that
    // toPlainText counts and sends.
    text_edit_->setAcceptRichText(false);
    // Appended to the sheet the edit already carries, since setStyleSheet replaces the whole
    // sheet. The transparent background lets the panel drawn in paintEvent show through.
    text_edit_->setStyleSheet(
        text_edit_->styleSheet() +
        QStringLiteral("QTextEdit {background-color: rgba(0, 0, 0, 0);border: 0px solid "
                       "rgb(179, 179, 179);}"));
    text_edit_->setContentsMargins(0, 0, 0, 0);
    text_layout_ = new QHBoxLayout;
    text_layout_->addWidget(text_edit_);
    text_layout_->setContentsMargins(40, 50, 35, 0);
    text_layout_->setAlignment(Qt::AlignTop);

    counter_label_ = new QLabel(this);
    counter_label_->setFont(FontManager::GetFont(FontManager::kFont12));
    counter_label_->setStyleSheet(QStringLiteral("QLabel{color:#a9999e;}"));
    counter_label_->setTextFormat(Qt::RichText);
    // Without a limit the label stays empty, here and in OnTextChanged.
    if (limit_ > 0)
        counter_label_->setText(CounterText(limit_));
    auto* counter_layout = new QHBoxLayout;
    counter_layout->addStretch();
    counter_layout->addWidget(counter_label_);
    counter_layout->setContentsMargins(0, 20, 30, 0);

    commit_button_ = new QPushButton(QStringLiteral("提交"), this);
    commit_button_->setFixedSize(60, 40);
    commit_button_->setObjectName(QStringLiteral("FeedbackWidget_CommitButton"));
    commit_button_->setFont(FontManager::GetFont(FontManager::kFont14));
    commit_button_->setEnabled(false);
    commit_button_->setStyleSheet(QLatin1String(kTeacherCommitStyle));
    button_layout_ = new QHBoxLayout;
    button_layout_->addWidget(commit_button_);
    button_layout_->setContentsMargins(0, 0, 0, 20);

    main_layout_ = new QVBoxLayout(this);
    main_layout_->setContentsMargins(0, 0, 0, 0);
    main_layout_->setSpacing(0);
    main_layout_->addLayout(title_layout_);
    main_layout_->addLayout(text_layout_);
    main_layout_->addLayout(counter_layout);
    main_layout_->addLayout(button_layout_);
    main_layout_->addStretch();

    connect(text_edit_, &QTextEdit::textChanged, this, &FeedbackWidget::OnTextChanged);
    connect(close_button_, &QPushButton::clicked, this, &FeedbackWidget::OnCloseWidget);
    connect(commit_button_, &QPushButton::clicked, this, &FeedbackWidget::OnCommitButton);
    // Queued, so a reply is handled from the event loop after OnCommitButton has stored
    // request_pending_, even if the signal is raised inside ReqFeedback. Qt must know
    // FeedbackResponse as a metatype to carry it.
    connect(BackendServer::GetInstance(), &BackendServer::SigReqFeedbackRet, this,
            &FeedbackWidget::OnFeedbackResponse, Qt::QueuedConnection);
}

void FeedbackWidget::OnCloseWidget()
{
    close();
}

void FeedbackWidget::OnTextChanged()
{
    if (CutEditToUnits(text_edit_, limit_))
        return;  // the put-back text raised this slot again
    // Counts UTF-16 units, so a character outside the basic plane, such as many emoji, takes two.
    // With a limit of 140 and 5 units typed the counter shows 135.
    const int length = text_edit_->toPlainText().size();
    if (limit_ > 0)
        counter_label_->setText(CounterText(limit_ - length));
    // Blanks alone do enable the button; OnCommitButton turns them away with a message.
    commit_button_->setEnabled(length != 0);
}

void FeedbackWidget::OnCommitButton()
{
    if (request_pending_)
        return;
    const QString text = text_edit_->toPlainText();
    if (text.isEmpty()) {
        ShowInformation(QStringLiteral("不能为空"));
        return;
    }
    if (RemoveSpace(text).empty()) {
        ShowInformation(QStringLiteral("不能发送空白信息"));
        return;
    }
    const std::string version = ws2s(GetProductVersionInfo(std::wstring()));
    // The flag takes the call's result, so a request that returns false leaves the form ready for
    // another press.
    request_pending_ = BackendServer::GetInstance()->ReqFeedback(
        GetLoginUserRecord()->token, text.toUtf8().toStdString(), kOsName, version, true);
}

void FeedbackWidget::OnFeedbackResponse(FeedbackResponse response)
{
    if (!request_pending_)
        return;  // another form's reply
    // Cleared for failure and success alike. After a failure the text stays in the edit, so the
    // user can press again without retyping.
    request_pending_ = false;
    if (response.hasError) {
        ShowInformation(QStringLiteral("提交失败，请检查网络连接是否正常"));
        return;
    }
    ShowInformation(QStringLiteral("提交成功"));
    // Clearing raises textChanged, which puts the counter back to the full limit and disables the
    // button for the next time the form is shown.
    text_edit_->clear();
    close();
}

void FeedbackWidget::ShowInformation(const QString& text)
{
    showInformation(this, text, QString(), true, UserManager::GetInstance()->GetRole());
}

// Leaves the painter without a pen, which paintEvent relies on for its panel.
void FeedbackWidget::PaintTitleImage(QPainter& painter, const QPixmap& image)
{
    painter.setPen(Qt::NoPen);
    const QRect body = shadowRect();
    painter.fillRect(body, Qt::white);
    painter.drawPixmap(QRect(shadowWidth(), shadowHeight(), body.width(), 30), image);
}

void FeedbackWidget::paintEvent(QPaintEvent* event)
{
    DropShadowWidget::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    PaintTitleImage(painter, title_image_);
    painter.setBrush(QColor(240, 244, 245));
    // The panel follows the edit's fixed height: 160 plus 40 makes 200 pixels. No outline is
    // drawn, because PaintTitleImage has set the pen to none.
    painter.drawRoundedRect(QRect(30, 60, width() - 61, text_edit_->height() + 40), 5, 5);
}

StudentAdviseFeedbackWidget::StudentAdviseFeedbackWidget(QWidget* parent) : FeedbackWidget(parent, 140)
{
    // The base constructor has already built the button and loaded the teacher picture, so the
    // student look simply replaces both.
    ApplyStudentSkin();
}

void StudentAdviseFeedbackWidget::ApplyStudentSkin()
{
    SetTitleImage(QPixmap(GetSkinsDirPath() + QStringLiteral("/default/Common/v2/stu/title.png")));
    GetCommitButton()->setStyleSheet(QLatin1String(kStudentCommitStyle));
}

}  // namespace velqo
