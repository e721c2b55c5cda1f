/*
 * Replaces the points where the main window would wait for a user or act on the process, and
 * writes what happens into a string list the test owns. Restart requests, message boxes and lesson
 * calls can share one list, so a test can check their order across all three. The recorders
 * install process-wide handlers in their constructors and clear them in their destructors, so they
 * must outlive the actions they watch. The fixture sets role 0 before each test and waits for
 * background workers after it.
 */
#include "tests/mirolan/window/window_test_support.h"

#include "mirolan/window/restart_request.h"

#include "mirolan/session/user_manager.h"

#include "libuiparts/shared_toast.h"
#include "libuiparts/transient_message.h"

#include "tests/libuiparts/message_answers.h"
#include "tests/support/dev_server_process.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/wait_until.h"

#include "libcomms/detached_workers.h"

#include <QApplication>
#include <QScreen>
#include <QGuiApplication>
#include <QLabel>

namespace velqo::test {

namespace {

// Initialising this global makes the call before main, so no test has to ask for it.
const auto* const g_devserver = AddDevServerEnvironment();

}  // namespace

void SetRole(int role)
{
    UserManager::GetInstance()->SetRole(role);
}

RestartRecorder::RestartRecorder(QStringList* events)
{
    // The handler keeps this and events, so both must stay valid until the destructor clears it.
    RestartRequest::SetHandler([this, events] {
        ++count_;
        if (events)
            events->append(QStringLiteral("restart"));
    });
}

RestartRecorder::~RestartRecorder()
{
    RestartRequest::SetHandler(nullptr);
}

BoxAnswers::BoxAnswers(QMessageBox::StandardButton answer, QStringList* events)
{
    ModalHook::SetAnswerer([this, answer, events](QObject* dialog) {
        auto* box = qobject_cast<MessageWidget*>(dialog);
        if (!box)
            return 0;
        // Noted before the box is answered, so its text precedes whatever the answer sets off.
        seen_.push_back({box->GetTextWidget()->text(), box->parentWidget()});
        if (events)
            events->append(QStringLiteral("box: ") + box->GetTextWidget()->text());
        // A box lacking the wanted button is closed from its title bar instead.
        if (BoxButton(box, answer))
            return Click(box, answer);
        return CloseFromTitleBar(box);
    });
}

BoxAnswers::~BoxAnswers()
{
    ModalHook::SetAnswerer(nullptr);
}

QStringList BoxAnswers::Texts() const
{
    QStringList texts;
    for (const SeenBox& box : seen_)
        texts << box.text;
    return texts;
}

FakeClassroomPresenter::FakeClassroomPresenter(QStringList* events, bool* deleted)
    : ClassroomPresenter(nullptr), events_(events), deleted_(deleted), view_(std::make_unique<QWidget>())
{
    view_->setObjectName(QStringLiteral("classroom"));
    // The base class gets a bare pointer; view_ stays the owner.
    SetView(view_.get());
}

FakeClassroomPresenter::~FakeClassroomPresenter()
{
    if (deleted_)
        *deleted_ = true;
    if (events_)
        events_->append(QStringLiteral("presenter deleted"));
}

void FakeClassroomPresenter::LeaveClassroomChannels()
{
    events_->append(QStringLiteral("leave channels"));
}

void FakeClassroomPresenter::ShowClassroom()
{
    events_->append(QStringLiteral("show classroom"));
    view_->show();
}

void FakeClassroomPresenter::CloseView()
{
    events_->append(QStringLiteral("close classroom"));
    ClassroomPresenter::CloseView();
}

ClassroomPresenter* LessonMainWindow::CreateClassroomPresenter()
{
    // Without StartLesson events_ is null and no lesson is made; an existing presenter is returned
    // unchanged.
    if (!classroom_presenter_ && events_)
        classroom_presenter_ = new FakeClassroomPresenter(events_, deleted_);
    return classroom_presenter_;
}

void LessonMainWindow::StartLesson(QStringList* events, bool* deleted)
{
    // Both pointers must be stored first, as the creation below reads them.
    events_ = events;
    deleted_ = deleted;
    CreateClassroomPresenter();
}

HttpReply Page(const QByteArray& body, const QByteArray& type)
{
    HttpReply reply;
    reply.body = body;
    reply.headers.append({"Content-Type", type});
    return reply;
}

bool ToastShows(const QString& text)
{
    // Lets a toast that is still queued appear before the check.
    QApplication::processEvents();
    TransientMessage* toast = creatTransientMessage();
    if (!toast->isVisible())
        return false;
    for (QLabel* label : toast->findChildren<QLabel*>()) {
        if (label->text() == text)
            return true;
    }
    return false;
}

void KeepScreen(const QString& name)
{
    const QString folder = qEnvironmentVariable("MIROLAN_SHOTS");
    if (!folder.isEmpty())
        QGuiApplication::primaryScreen()->grabWindow(0).save(folder + "/" + name + ".png");
}

void WindowTest::SetUp()
{
    // Closing a window must not end anything in the test process.
    QApplication::setQuitOnLastWindowClosed(false);
    SetRole(0);
}

void WindowTest::TearDown()
{
    // Replies of requests a test started reach no later test's window.
    EXPECT_TRUE(WaitUntil([] { return DetachedWorkers::Instance().Running() == 0; }, 30000));
    // Handles what the finished workers left queued, so a toast raised by it is hidden too.
    QApplication::processEvents();
    HideSharedToast();
}

}  // namespace velqo::test
