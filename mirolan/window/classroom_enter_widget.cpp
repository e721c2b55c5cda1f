/*
 * Shows a waiting page while entry to a classroom is requested and swaps to a failure page when it
 * is refused. Showing the dialog schedules OnRetry, which brings up the loading page and emits
 * SigRetry with the course id; the request itself is left to the signal's receiver. The outcome
 * comes back through OnEnterRet or OnEnterResult, which either ends the dialog with kEnteredResult
 * or shows the failure page, whose button runs OnRetry again. The student variant restyles the
 * controls the base constructor has made.
 */
#include "mirolan/window/classroom_enter_widget.h"
#include "mirolan/window/message_box_title_widget.h"

#include "libuiparts/directory_locator.h"
#include "libuiparts/font_manager.h"
#include "libuiparts/gif_icon.h"

#include "mediacall/library/call_engine_library.h"

#include "libbedrock/directory_manager.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <glog/logging.h>

namespace velqo {

namespace {

constexpr int kWidth = 307;
constexpr int kHeight = 197;
constexpr Qt::Alignment kCentre = Qt::AlignHCenter | Qt::AlignVCenter;

// clang-format off
const char kWarningStyle[] =
    "QCheckBox{color: #000000;}QCheckBox::indicator{width: 14px;height: 14px;image: url(%1)}";
const char kRetryStyle[] =
    "QPushButton{background-color:#5e85c8;color:#ffffff;border-radius:4px;}"
    "QPushButton:hover{background-color:#7e9dd3;}QPushButton:pressed{background-color:#4b6aa0;}";
const char kStudentRetryStyle[] =
    "QPushButton{background-color:#e94f63;color:#ffffff;border-radius: 4px;}"
    "QPushButton:hover{background-color:#ed7282;}QPushButton:pressed{background-color:#bd3748;}";
// clang-format on

QString SkinFolder(const char* below)
{
    // The part below starts with a slash, and callers end it with one, because file names are
    // appended to the result directly.
    return UiDirectoryManager()->GetSkinsDirPath() + QLatin1String(below);
}

}  // namespace

ClassroomEnterWidget::ClassroomEnterWidget(QWidget* parent) : MoveWidget(parent)
{
    InitUI();
}

ClassroomEnterWidget::~ClassroomEnterWidget()
{
    // The movie is created without a parent, so no object tree deletes it.
    delete movie_;
}

void ClassroomEnterWidget::InitUI()
{
    setFixedSize(kWidth, kHeight);
    const QString folder = SkinFolder("/default/Common/v2/");
    title_ = new MessageBoxTitleWidget(this);
    title_->SetTitle(QStringLiteral("进入教室"));
    title_->setFixedWidth(kWidth);

    pages_ = new QStackedWidget(this);
    // insertWidget appends when the index lies past the end, so the pages must go in by rising
    // index for the constants to keep naming them.
    pages_->insertWidget(kLoadingPage, BuildLoadingPage(folder));
    pages_->insertWidget(kFailurePage, BuildFailurePage(folder));
    pages_->setCurrentIndex(kLoadingPage);

    auto* content = new QFrame(this);
    content->setStyleSheet(QStringLiteral("QFrame{background-color:#ffffff;}"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(title_, 0, Qt::AlignLeft | Qt::AlignTop);
    column->addWidget(pages_, 0, kCentre);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(content);

    // retry_ is made by BuildFailurePage, so the connection has to wait until the pages are built.
    connect(retry_, &QPushButton::clicked, this, &ClassroomEnterWidget::OnRetry);
    connect(title_, &MessageBoxTitleWidget::SigClose, this, &QDialog::close);
}

QWidget* ClassroomEnterWidget::BuildLoadingPage(const QString& folder)
{
    auto* page = new QFrame(this);
    loading_ = new QLabel(page);
    loading_->setFixedSize(150, 150);
    // SetLoadingAnimation plays into loading_, so the label must exist by now.
    SetLoadingAnimation(folder + QStringLiteral("loading.gif"));
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(loading_, 0, kCentre);
    return page;
}

QWidget* ClassroomEnterWidget::BuildFailurePage(const QString& folder)
{
    auto* page = new QFrame(this);
    // A check box serves as an icon with text: the style sheet draws the warning image as its
    // indicator, and disabling it keeps a click from toggling it.
    auto* warning = new QCheckBox(QStringLiteral("进入教室失败！"), page);
    warning->setEnabled(false);
    warning->setFont(FontManager::GetFont(FontManager::kFont14));
    warning->setStyleSheet(QString::fromLatin1(kWarningStyle).arg(folder + QStringLiteral("warn.png")));
    retry_ = new QPushButton(QStringLiteral("重新进入"), page);
    retry_->setFont(FontManager::GetFont(FontManager::kFont14));
    retry_->setFixedSize(112, 30);
    retry_->setStyleSheet(QLatin1String(kRetryStyle));
    hint_ = new QLabel(QStringLiteral("若长时间不能进入教室，请检查网络"), page);
    hint_->setFont(FontManager::GetFont(FontManager::kFont12));
    hint_->setStyleSheet(QStringLiteral("QLabel{color:#727a89;}"));
    // A refused login's reason may be longer than the network hint.
    hint_->setWordWrap(true);
    hint_->setAlignment(Qt::AlignCenter);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(warning, 0, kCentre);
    column->addWidget(retry_, 0, kCentre);
    column->addWidget(hint_, 0, kCentre);
    return page;
}

void ClassroomEnterWidget::SetFailureReason(const QString& reason)
{
    // An empty reason keeps the text shown so far. A reason once set stays for later failures
    // until another replaces it, and the page is not switched here.
    if (hint_ && !reason.isEmpty())
        hint_->setText(reason);
}

void ClassroomEnterWidget::SetLoadingAnimation(const QString& path)
{
    // Allows a second call: the student variant swaps the default animation for its own this way.
    // Deleting null on the first call does nothing.
    delete movie_;
    movie_ = new QMovie(path);
    PlayWhileVisible(loading_, movie_);
}

void ClassroomEnterWidget::showEvent(QShowEvent*)
{
    // Each show event schedules an entry request. Both timers only queue their work, so the event
    // returns without waiting for the library to load, and with this as context they lapse if the
    // dialog is destroyed first.
    QTimer::singleShot(enter_delay_ms_, this, &ClassroomEnterWidget::OnRetry);
    // The lesson's media library loads (its engines made) during the wait
    // before the request rather than once the classroom is under way.
    QTimer::singleShot(0, this, [] { CallEngineLibrary::Load(); });
}

void ClassroomEnterWidget::OnRetry()
{
    if (!pages_)
        return;
    // Switched before the signal goes out, so a receiver that reports failure at once has its
    // failure page left in front.
    pages_->setCurrentIndex(kLoadingPage);
    emit SigRetry(course_id_);
}

void ClassroomEnterWidget::OnEnterResult(bool success)
{
    // done hides the dialog and hands kEnteredResult to whoever ran it; a failure keeps it open
    // for another try.
    if (success)
        done(kEnteredResult);
    else
        pages_->setCurrentIndex(kFailurePage);
}

void ClassroomEnterWidget::OnEnterRet(EnterCourseRoomResponse response)
{
    LOG(INFO) << "ClassroomEnterWidget::OnEnterRet() " << response.hasError << " " << response.message;
    // Only the error flag decides the page. The message goes to the log; text for the failure page
    // comes through SetFailureReason.
    OnEnterResult(!response.hasError);
}

StudentClassroomEnterWidget::StudentClassroomEnterWidget(QWidget* parent) : ClassroomEnterWidget(parent)
{
    // Runs after the base constructor, which has already made the title, the animation label and
    // the retry button used here.
    InitStyle();
}

void StudentClassroomEnterWidget::InitStyle()
{
    const QString folder = SkinFolder("/default/Common/v2/stu/");
    GetTitle()->SetBackgroundImage(folder + QStringLiteral("title.png"));
    SetLoadingAnimation(folder + QStringLiteral("loading.gif"));
    // Replaces the whole sheet, so the student version has to repeat the normal, hover and pressed
    // rules.
    GetRetryButton()->setStyleSheet(QLatin1String(kStudentRetryStyle));
}

}  // namespace velqo
