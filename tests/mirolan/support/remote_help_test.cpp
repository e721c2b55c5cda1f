/*
 * Drives the student's remote help controller from the press on Start to the row in the backend's
 * store. Each modal window it opens is handed to the fixture's Answer, which counts it and runs
 * the handler the test put in on_form_ or on_notice_. A handler must therefore be in place before
 * Start is called. Tests then wait on the pending id, a counter or the toast, and compare what the
 * controller remembers with the stored row and the running processes.
 */
#include "mirolan/support/remote_help.h"

#include "libcomms/role_type.h"
#include "libuiparts/shared_toast.h"
#include "libuiparts/transient_message.h"
#include "mirolan/session/user_manager.h"
#include "mirolan/support/remote_notify_widget.h"
#include "platform/remotetool/remote_tool_processes.h"
#include "tests/mirolan/backend/backend_test_support.h"
#include "tests/mirolan/support/password_wnd_controls.h"
#include "tests/platform/remote_tool_folder.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/test_environment.h"
#include "tools/devserver/dev_store.h"
#include "tools/devserver/store_records.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>

#include <functional>
#include <memory>
#include <optional>

namespace velqo {
namespace {

using test::FormControls;
using test::kCamera;
using test::kOther;
using test::RemoteToolFolder;
using test::ScopedModalAnswerer;
using test::TestEnvironment;
using test::Type;
using test::WaitUntil;

// The text the shared toast shows last.
QString ToastText()
{
    // The toast's labels are told apart by content: the one reading 提示 and blank ones are passed
    // over, and the first other text is returned. With none left the result is a null string.
    for (QLabel* label : creatTransientMessage()->findChildren<QLabel*>()) {
        if (label->text() != QStringLiteral("提示") && !label->text().isEmpty())
            return label->text();
    }
    return QString();
}

// Polls until the whole text matches. A toast left over with the same words would satisfy it at
// once, which is why SetUp and MakeRequest blank the toast first.
bool WaitForToast(const QString& text)
{
    return WaitUntil([&] { return ToastText() == text; });
}

// Returns the first button whose text matches exactly, or nullptr. Close and Press use the result
// unchecked, so the caption they ask for must exist in the window.
QPushButton* ButtonWithText(QWidget& window, const QString& text)
{
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// The title bar's close button: the one without text.
QPushButton* CloseButton(QWidget& window)
{
    // A null QString equals an empty one, so this finds the button with no caption.
    return ButtonWithText(window, QString());
}

// Opens the server's database file afresh on each call, so the row shows what the backend wrote
// and not what the controller believes.
std::optional<HelpRow> Stored(const std::string& uuid)
{
    DevStore store;
    store.Open((test::Server().DataFolder() + "/devserver.sqlite").toStdString());
    return store.HelpRequest(uuid);
}

// Changes the row behind the controller's back. It is not told, and learns of the new status only
// from the state query that its next Start makes.
void MarkStored(const std::string& uuid, int status)
{
    DevStore store;
    store.Open((test::Server().DataFolder() + "/devserver.sqlite").toStdString());
    store.SetHelpStatus(uuid, status);
}

const char kRemoteSent[] = "请求已发送，技术小哥正在火速赶来";
const char kWithdrawn[] = "请求已撤回";

// Owns one controller, the tool folder it runs from and the answerer for its windows. The counters
// and handlers last for one test, since gtest builds a new fixture for each.
class RemoteHelpTest : public test::BackendTest {
protected:
    void SetUp() override
    {
        test::LogInAs(kRoleStudent);
        // The counter gives each test its own folder (help_1, help_2 and so on). Processes are
        // looked up by the tool's path, so a copy from another test is not mistaken for this
        // one's.
        static int folders = 0;
        tool_ = std::make_unique<RemoteToolFolder>(
            TestEnvironment::MakeFolder(QStringLiteral("help_%1").arg(++folders)), REMOTE_TOOL_FAKE);
        // A fatal failure here skips the test body but still runs TearDown, which copes with the
        // pointers that are not set yet.
        ASSERT_TRUE(tool_->Installed());
        tool_->SetBehaviour(QStringLiteral("123 456 789"), QStringLiteral("ab 12"));
        // Short rounds, enough of them for a busy machine: a read stops once
        // it has what it needs.
        help_ = std::make_unique<RemoteHelp>(tool_->Folder(), RemoteToolTiming{300, 10});
        // The toast is shared by the whole process and may still show a text from the test before.
        creatTransientMessage()->setText(QString());
        answerer_ = std::make_unique<ScopedModalAnswerer>([this](QObject* dialog) { return Answer(dialog); });
    }

    void TearDown() override
    {
        // The answerer goes first because its callback uses this fixture. The controller follows
        // while tool_ still exists, and the backend base is taken down last.
        answerer_.reset();
        help_.reset();
        test::BackendTest::TearDown();
    }

    // Picks the handler by the dialog's real type and returns the window's result code. The
    // counter rises before the handler runs, so a test may see the new count while the window is
    // still open. An empty handler means the user just closes the window; any other type of dialog
    // fails the test.
    int Answer(QObject* dialog)
    {
        if (auto* form = qobject_cast<PasswordWnd*>(dialog)) {
            ++forms_;
            return on_form_ ? on_form_(*form) : Close(*form);
        }
        if (auto* notice = qobject_cast<RemoteNotifyWidget*>(dialog)) {
            ++notices_;
            return on_notice_ ? on_notice_(*notice) : Close(*notice);
        }
        ADD_FAILURE() << "unexpected modal window";
        return 0;
    }

    // Clicks the real close button instead of returning a made-up code, so the window's own
    // closing path sets the result.
    static int Close(QDialog& window)
    {
        CloseButton(window)->click();
        return window.result();
    }

    // The user waits for the read-out id and password, ticks camera (and
    // other, with a text) and commits.
    static int CommitReadAccount(PasswordWnd& form, const QString& other_text = QString())
    {
        // Text in the password field is the sign that the read-out has arrived; committing earlier
        // would send an empty account.
        FormControls controls(form);
        EXPECT_TRUE(WaitUntil([&] { return !controls.pwd->text().isEmpty(); }));
        controls.Tick(kCamera, true);
        if (!other_text.isEmpty()) {
            controls.Tick(kOther, true);
            Type(controls.other_text, other_text);
        }
        controls.commit->click();
        return form.result();
    }

    // Builds an on_notice_ handler that clicks one button. The lambda keeps the pointer and not a
    // copy of the caption, so pass a string literal.
    static std::function<int(RemoteNotifyWidget&)> Press(const char* button)
    {
        return [button](RemoteNotifyWidget& notice) {
            ButtonWithText(notice, QString::fromUtf8(button))->click();
            return notice.result();
        };
    }

    // Idle -> Pending: a request sent and acknowledged; its id.
    std::string MakeRequest()
    {
        // The handler stays installed after this returns. A later form in the same test is
        // committed too, unless the test replaces it or sets it to nullptr.
        on_form_ = [](PasswordWnd& form) { return CommitReadAccount(form); };
        help_->Start();
        EXPECT_TRUE(WaitUntil([&] { return !help_->GetPendingRequestId().empty(); }));
        // Waits for the toast before blanking it; blanked too early, it would be filled again and
        // could be taken for the answer to a later step.
        EXPECT_TRUE(WaitForToast(QString::fromUtf8(kRemoteSent)));
        creatTransientMessage()->setText(QString());
        return help_->GetPendingRequestId();
    }

    // Asks the system for processes with the tool's path instead of asking the driver, so a copy
    // the driver lost track of still counts.
    bool ToolRunning() const { return !FindRemoteToolProcesses(tool_->ToolPath()).isEmpty(); }

    std::unique_ptr<RemoteToolFolder> tool_;
    std::unique_ptr<RemoteHelp> help_;
    std::unique_ptr<ScopedModalAnswerer> answerer_;
    std::function<int(PasswordWnd&)> on_form_;
    std::function<int(RemoteNotifyWidget&)> on_notice_;
    // Never reset within a test; a test that loops has to compare against a value taken
    // beforehand.
    int forms_ = 0;
    int notices_ = 0;
};

TEST_F(RemoteHelpTest, RequestCarriesTheReadAccountAndTheIssue)
{
    on_form_ = [](PasswordWnd& form) {
        FormControls controls(form);
        EXPECT_TRUE(WaitUntil([&] { return !controls.pwd->text().isEmpty(); }));
        // Filled in without the blanks the program shows.
        EXPECT_EQ(controls.uid->text(), QStringLiteral("123456789"));
        EXPECT_EQ(controls.pwd->text(), QStringLiteral("ab12"));
        return CommitReadAccount(form, QStringLiteral("声音小"));
    };
    EXPECT_TRUE(help_->Start());
    ASSERT_TRUE(WaitUntil([&] { return !help_->GetPendingRequestId().empty(); }));
    EXPECT_TRUE(WaitForToast(QString::fromUtf8(kRemoteSent)));
    EXPECT_EQ(forms_, 1);
    EXPECT_TRUE(ToolRunning());

    const std::optional<HelpRow> stored = Stored(help_->GetPendingRequestId());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->status, kHelpWaiting);
    EXPECT_EQ(stored->assistance_id, "123456789");
    EXPECT_EQ(stored->assistance_pwd, "ab12");
    // Compared as text, so indentation and the final newline count. CommitReadAccount ticks camera
    // before other, yet other comes first here: the order is not that of the ticks.
    EXPECT_EQ(stored->issue,
              u8R"([
    {
        "description": "声音小",
        "id": "other",
        "text": "其他"
    },
    {
        "description": "",
        "id": "camera",
        "text": "摄像头"
    }
]
)");
}

TEST_F(RemoteHelpTest, CancellingTheFormStopsTheProgramAndSendsNothing)
{
    // The server's count may include requests from earlier tests, so only the difference matters.
    const int requests = test::RequestsTo(QStringLiteral("/api/help/request"));
    on_form_ = [this](PasswordWnd& form) {
        // Without this wait the program might not be up yet, and finding it gone afterwards would
        // prove nothing.
        EXPECT_TRUE(WaitUntil([&] { return ToolRunning(); }));
        return Close(form);
    };
    help_->Start();
    ASSERT_TRUE(WaitUntil([&] { return forms_ == 1; }));
    EXPECT_FALSE(ToolRunning());
    // Leaves time for a request sent by mistake to reach the server before the counts are
    // compared.
    test::Settle();
    EXPECT_EQ(test::RequestsTo(QStringLiteral("/api/help/request")), requests);
    EXPECT_TRUE(help_->GetPendingRequestId().empty());
}

TEST_F(RemoteHelpTest, SecondPressWhileWaitingOpensTheNoticeAndCloseKeepsTheRequest)
{
    const std::string id = MakeRequest();
    // Each press while a request is pending costs one state query. If the count is 5 here, it must
    // be exactly 7 after the two presses below. No notice handler is set, so Answer closes both
    // notices.
    const int queries = test::RequestsTo(QStringLiteral("/api/help/state"));
    help_->Start();
    ASSERT_TRUE(WaitUntil([&] { return notices_ == 1; }));
    EXPECT_EQ(forms_, 1);
    EXPECT_EQ(help_->GetPendingRequestId(), id);

    help_->Start();
    ASSERT_TRUE(WaitUntil([&] { return notices_ == 2; }));
    EXPECT_EQ(help_->GetPendingRequestId(), id);
    EXPECT_TRUE(test::RequestsReach(QStringLiteral("/api/help/state"), queries + 2));
    EXPECT_EQ(test::RequestsTo(QStringLiteral("/api/help/state")), queries + 2);
    EXPECT_EQ(Stored(id)->status, kHelpWaiting);
}

TEST_F(RemoteHelpTest, RequestAgainSendsANewRequestWithoutWithdrawingTheOld)
{
    const std::string first = MakeRequest();
    on_notice_ = Press("再次请求");
    help_->Start();
    // An empty id also differs from the first one, so both conditions are needed to know that the
    // second request was acknowledged.
    ASSERT_TRUE(WaitUntil(
        [&] { return help_->GetPendingRequestId() != first && !help_->GetPendingRequestId().empty(); }));
    EXPECT_EQ(notices_, 1);
    // One form from MakeRequest and one after the notice; the handler MakeRequest left behind
    // commits the second as well.
    EXPECT_EQ(forms_, 2);
    EXPECT_EQ(Stored(first)->status, kHelpWaiting);
    EXPECT_EQ(Stored(help_->GetPendingRequestId())->status, kHelpWaiting);
}

TEST_F(RemoteHelpTest, WithdrawStopsTheProgramAndForgetsTheRequestOnceConfirmed)
{
    const std::string id = MakeRequest();
    // Makes the later check that the program has stopped meaningful.
    ASSERT_TRUE(ToolRunning());
    on_notice_ = Press("撤回请求");
    help_->Start();
    ASSERT_TRUE(WaitForToast(QString::fromUtf8(kWithdrawn)));
    EXPECT_FALSE(ToolRunning());
    EXPECT_TRUE(help_->GetPendingRequestId().empty());
    EXPECT_EQ(Stored(id)->status, kHelpCancelled);

    // Idle again: the next press opens the form.
    help_->Start();
    EXPECT_TRUE(WaitUntil([&] { return forms_ == 2; }));
    EXPECT_EQ(notices_, 1);
}

TEST_F(RemoteHelpTest, FailedWithdrawKeepsTheRequestTracked)
{
    const std::string id = MakeRequest();
    on_notice_ = [](RemoteNotifyWidget& notice) {
        // The session changes under the notice: the withdraw is refused.
        test::LogInAs(kRoleTeacher);
        return Press("撤回请求")(notice);
    };
    help_->Start();
    ASSERT_TRUE(WaitForToast(QStringLiteral("撤回失败，请检查您的网络或重试")));
    EXPECT_EQ(help_->GetPendingRequestId(), id);
    EXPECT_EQ(Stored(id)->status, kHelpWaiting);

    // Back to the owner of the request: under the teacher's login the state query would be refused
    // and a new form would open instead of the notice.
    test::LogInAs(kRoleStudent);
    on_notice_ = nullptr;
    help_->Start();
    EXPECT_TRUE(WaitUntil([&] { return notices_ == 2; }));
    EXPECT_EQ(help_->GetPendingRequestId(), id);
}

TEST_F(RemoteHelpTest, AnswerOtherThanWaitingBeginsANewRequest)
{
    struct Case {
        const char* name;
        std::function<void(const std::string& id)> change;
    };
    const Case cases[] = {
        {"taken over by support", [](const std::string& id) { MarkStored(id, kHelpTakenOver); }},
        {"withdrawn elsewhere", [](const std::string& id) { MarkStored(id, kHelpCancelled); }},
        // Another account's request: the backend refuses the query.
        {"query refused", [](const std::string&) { test::LogInAs(kRoleTeacher); }},
    };
    // All rounds share one controller, so each must end with nothing pending or the next
    // MakeRequest would not get its form. Closing the form sees to that. The counter runs on: the
    // form expected is the 2nd, then the 4th, then the 6th.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::LogInAs(kRoleStudent);
        const std::string id = MakeRequest();
        const int forms = forms_;
        c.change(id);
        on_form_ = nullptr;  // this time the user closes the form
        help_->Start();
        ASSERT_TRUE(WaitUntil([&] { return forms_ == forms + 1; }));
        EXPECT_EQ(notices_, 0);
        EXPECT_TRUE(help_->GetPendingRequestId().empty());
    }
}

TEST_F(RemoteHelpTest, FailedRequestLeavesNothingPending)
{
    LoginResponse stale;
    stale.data.token = "not-a-token";
    // Replaces the valid login from SetUp after the controller is built, so the form still opens
    // and only the sending fails.
    UserManager::GetInstance()->SetUserInfo(stale);
    on_form_ = [](PasswordWnd& form) { return CommitReadAccount(form); };
    help_->Start();
    ASSERT_TRUE(WaitForToast(QStringLiteral("请求失败，请检查您的网络")));
    EXPECT_TRUE(help_->GetPendingRequestId().empty());
    EXPECT_EQ(forms_, 1);
}

TEST_F(RemoteHelpTest, ShortReadOutShowsTheProgramInsteadOfFillingTheForm)
{
    tool_->SetBehaviour(QStringLiteral("1"), QStringLiteral(" a b "));
    // A read that stays short uses up all its rounds, so the total is cut from 300 * 10 to 30 *
    // 20. The spy below has to be attached after this line, as it watches the new controller's
    // driver.
    help_ = std::make_unique<RemoteHelp>(tool_->Folder(), RemoteToolTiming{30, 20});
    QSignalSpy read(&help_->GetDriver(), &TeamViewer::SigGetLocalAccount);
    on_form_ = [&](PasswordWnd& form) {
        FormControls controls(form);
        EXPECT_TRUE(WaitUntil([&] { return read.count() == 1; }));
        // Lets anything queued behind the signal run first, so that empty fields mean not filled
        // and not merely not filled yet.
        QCoreApplication::processEvents();
        EXPECT_TRUE(controls.uid->text().isEmpty());
        EXPECT_TRUE(controls.pwd->text().isEmpty());
        // The user reads them off the program and types them.
        Type(controls.uid, QStringLiteral("12"));
        Type(controls.pwd, QStringLiteral("ab"));
        controls.Tick(kCamera, true);
        controls.commit->click();
        return form.result();
    };
    help_->Start();
    ASSERT_TRUE(WaitUntil([&] { return !help_->GetPendingRequestId().empty(); }));
    EXPECT_NE(help_->GetDriver().GetToolWindow(), 0);
    EXPECT_EQ(Stored(help_->GetPendingRequestId())->assistance_id, "12");
}

TEST_F(RemoteHelpTest, RepliesNobodyAskedForChangeNothing)
{
    const std::string id = MakeRequest();
    // A query and a withdraw answered to someone else (a blocking call
    // emits before it returns; the controller did not ask).
    BackendServer::GetInstance()->ReqQueryRmtHelpState(id, false);
    BackendServer::GetInstance()->ReqRemoteHelp("999", "zz", "[]", false);
    // Gives both replies time to reach the controller; checking at once would pass even if it
    // reacted to them.
    test::Settle();
    QCoreApplication::processEvents();
    EXPECT_EQ(notices_, 0);
    EXPECT_EQ(forms_, 1);
    EXPECT_EQ(help_->GetPendingRequestId(), id);
}

TEST_F(RemoteHelpTest, LessonEndingWhileTheFormIsOpenEndsTheProgram)
{
    on_form_ = [this](PasswordWnd& form) {
        EXPECT_TRUE(WaitUntil([&] { return ToolRunning(); }));
        // Destroys the controller while its own form is open. The form is still read on the next
        // line, so it has to outlive the controller.
        help_.reset();
        return form.result();
    };
    // The handler empties help_ before the wait below ends, so the call goes through a plain
    // pointer that is not used again afterwards.
    RemoteHelp* help = help_.get();
    help->Start();
    ASSERT_TRUE(WaitUntil([&] { return forms_ == 1; }));
    EXPECT_EQ(help_, nullptr);
    EXPECT_FALSE(ToolRunning());
}

TEST_F(RemoteHelpTest, FactoryGivesTheControllersFaceThatForwardsToTheDriver)
{
    std::unique_ptr<IRemoteTool> tool(CreateRemoteTool());
    ASSERT_NE(dynamic_cast<RemoteHelp*>(tool.get()), nullptr);
    // No program in the test binary's folder: the driver refuses, the
    // controller reports success all the same.
    EXPECT_TRUE(tool->Connect(L"987", L"pw"));
    EXPECT_EQ(tool->GetRemoteUid(), L"987");
    EXPECT_EQ(tool->GetRemotePwd(), L"pw");
    tool->SetLocalUid(L"1 2");
    tool->SetLocalPwd(L"x");
    // The id keeps its blank: setting a value does not strip it, unlike reading one from the
    // program.
    EXPECT_EQ(dynamic_cast<RemoteHelp*>(tool.get())->GetDriver().GetLocalUid(), L"1 2");
    EXPECT_EQ(tool->GetLocalPwd(), L"x");
}

}  // namespace
}  // namespace velqo
