// The apology window on the offscreen platform, against a loopback stub.
#include "faultmailer/compress_thread.h"
#include "faultmailer/faultmailer_main_window.h"
#include "libcomms/network_exchange.h"
#include "tests/faultmailer/faultmailer_fixture.h"
#include "tests/support/wait_until.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <memory>

namespace velqo::test {
namespace {

constexpr char kUploadPath[] = "/client/upload/uploadLog";

// Debug lines of the code under test.
QStringList captured_debug;

// Takes the messages of the whole process while installed; those that are not debug lines are
// dropped, not printed.
void CaptureDebug(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtDebugMsg)
        captured_debug << text;
}

// Each test gets its own folders and stub, and an upload reply that reports success unless the
// test sets another.
class FaultmailerWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HttpReply reply;
        reply.body = "{\"hasError\": false, \"code\": 0}";
        folders_.Stub().On(kUploadPath, reply);
        captured_debug.clear();
        // Qt returns the handler it replaces, which TearDown puts back so that later tests print
        // as before.
        previous_handler_ = qInstallMessageHandler(CaptureDebug);
    }
    void TearDown() override { qInstallMessageHandler(previous_handler_); }

    // Sets the token and both folders before InitializeWindow, and may return while packing is
    // still going on. An empty crash_folder selects the fixture's own. The check inside is an
    // EXPECT because ASSERT needs a function that returns void.
    std::unique_ptr<FaultmailerMainWindow> Open(const QString& token, const QString& crash_folder = QString())
    {
        auto window = std::make_unique<FaultmailerMainWindow>();
        window->SetToken(token);
        window->SetProgramFolder(folders_.ProgramFolder());
        window->SetCrashFolder(crash_folder.isEmpty() ? folders_.CrashFolder() : crash_folder);
        EXPECT_TRUE(window->InitializeWindow());
        window->show();
        return window;
    }

    // The lookups go by object name and give null when no child has it. The tests use the result
    // directly, so these names have to match the ones the window sets.
    static QPushButton* Confirm(QWidget& window) { return window.findChild<QPushButton*>("confirmButton"); }
    static QCheckBox* Box(QWidget& window, const char* name) { return window.findChild<QCheckBox*>(name); }
    // The enabled button is the sign that packing has ended, with or without an archive: the
    // missing crash folder test waits here too.
    static bool WaitPacked(QWidget& window)
    {
        return WaitUntil([&window] { return Confirm(window)->isEnabled(); }, 30000);
    }

    FaultmailerFolders folders_;
    QtMessageHandler previous_handler_ = nullptr;
};

TEST_F(FaultmailerWindowTest, ShowsTheApologyWithBothChoicesTickedAndTheButtonOff)
{
    auto window = Open("tok");
    EXPECT_EQ(window->windowTitle(), QStringLiteral("错误报告"));
    EXPECT_EQ(window->size(), QSize(385, 420));
    // Equal minimum and maximum sizes mean the user cannot resize the window.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    // Qt adds the title and system-menu hints that a close button needs.
    EXPECT_EQ(int(window->windowFlags()) & 0x08100003, 0x08100003);
    EXPECT_EQ(window->font().family(), "Microsoft Yahei");
    EXPECT_EQ(window->font().pointSize(), 10);
    EXPECT_FALSE(window->windowIcon().isNull());

    EXPECT_EQ(Box(*window, "sendReportBox")->text(), QStringLiteral("发送错误报告"));
    EXPECT_TRUE(Box(*window, "sendReportBox")->isChecked());
    EXPECT_EQ(Box(*window, "restartBox")->text(), QStringLiteral("重启程序"));
    EXPECT_TRUE(Box(*window, "restartBox")->isChecked());
    EXPECT_EQ(Box(*window, "helpBox")->text(), QStringLiteral("我愿意协助Mirolan解决此问题"));
    EXPECT_FALSE(Box(*window, "helpBox")->isChecked());
    auto* description = window->findChild<QTextEdit*>("descriptionEdit");
    EXPECT_EQ(description->placeholderText(), QStringLiteral("写下您看到的现象"));
    EXPECT_EQ(description->height(), 110);

    QStringList labels;
    for (QLabel* label : window->findChildren<QLabel*>())
        labels << label->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("错误号：3D6DFDH75HFASSda909adi334")));
    EXPECT_TRUE(labels.contains(QStringLiteral("这个问题是如何出现的？")));
    // filter keeps the labels that contain the text, so the rest of the apology's wording is left
    // open, but one label alone may carry it.
    EXPECT_TRUE(labels.filter(QStringLiteral("Mirolan遇到未知错误")).size() == 1);

    EXPECT_EQ(Confirm(*window)->text(), QStringLiteral("确定"));
    EXPECT_EQ(Confirm(*window)->size(), QSize(100, 30));
    // Packing ends before the window and its folders go away.
    EXPECT_TRUE(WaitPacked(*window));
}

TEST_F(FaultmailerWindowTest, TheButtonWaitsForTheFinishedArchiveAndNothingIsSentBeforeIt)
{
    auto window = Open("tok");
    auto* notice = window->findChild<QLabel*>("noticeLabel");
    EXPECT_FALSE(Confirm(*window)->isEnabled());
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->text(), QStringLiteral("正在准备数据，请勿关闭！"));

    // Packing done, its report not yet delivered: still off.
    ASSERT_TRUE(window->Compressor()->wait(30000));
    EXPECT_FALSE(Confirm(*window)->isEnabled());
    ASSERT_TRUE(WaitPacked(*window));
    EXPECT_FALSE(notice->isVisible());

    // Folders are members of their own, with a trailing slash, and come before their contents. The
    // archive lies in the folder it packs but is not listed among its own members.
    EXPECT_EQ(
        FaultmailerFolders::Members(folders_.Archive()),
        (QStringList{"crash_reports/", "crash_reports/mirolan-2.0.1.0-20240101120000-10-10.dmp",
                     "crash_reports/older/", "crash_reports/older/mirolan-2.0.1.0-20230101120000-9-9.dmp"}));
    EXPECT_TRUE(folders_.Stub().Requests().isEmpty()) << "the report goes only when the user confirms";
    EXPECT_EQ(folders_.ClientStarts(), 0);
}

TEST_F(FaultmailerWindowTest, ConfirmSendsTokenPathAndArchiveToTheBackendHost)
{
    auto window = Open("tok-8d0f");
    ASSERT_TRUE(WaitPacked(*window));
    Box(*window, "restartBox")->setChecked(false);
    Confirm(*window)->click();

    // There is no wait after click(): the handler runs inside it, so the upload has to be complete
    // when it returns.
    ASSERT_EQ(folders_.Stub().Requests().size(), 1);
    const CapturedRequest request = folders_.Stub().Requests().first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, kUploadPath);
    // The parts come in a fixed order: the archive's path as text, the token, then the archive's
    // bytes. The first and third share the name "file" and differ by the filename.
    const QList<MultipartPart> parts = request.Parts();
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(parts[0].Disposition(), "form-data; name=\"file\"");
    EXPECT_EQ(parts[0].body, folders_.Archive().toUtf8());
    EXPECT_EQ(parts[1].Disposition(), "form-data; name=\"token\"");
    EXPECT_EQ(parts[1].body, "tok-8d0f");
    EXPECT_TRUE(parts[2].Disposition().startsWith("form-data; name=\"file\";filename="));
    EXPECT_EQ(parts[2].body, FaultmailerFolders::ReadFile(folders_.Archive()));
    EXPECT_FALSE(window->isVisible()) << "the window closes after sending";
    EXPECT_EQ(folders_.ClientStarts(), 0) << "restart was not ticked";
}

TEST_F(FaultmailerWindowTest, NothingIsSentWithoutATokenOrWhenTheUserSaysNo)
{
    // The debug line is due only when sending is ticked and the token is empty. The third case has
    // no token either but stays silent, because the user's choice is looked at first.
    struct Case {
        QString token;
        bool send;
        bool debug_line;
    } cases[] = {{"", true, true}, {"tok", false, false}, {"", false, false}};
    for (const Case& c : cases) {
        captured_debug.clear();
        auto window = Open(c.token);
        ASSERT_TRUE(WaitPacked(*window));
        Box(*window, "sendReportBox")->setChecked(c.send);
        Box(*window, "restartBox")->setChecked(false);
        Confirm(*window)->click();
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(captured_debug.contains("GetToken() empty"), c.debug_line) << c.token.toStdString();
    }
    EXPECT_TRUE(folders_.Stub().Requests().isEmpty());
}

TEST_F(FaultmailerWindowTest, TheClientStartsAgainOnlyWhenRestartIsTicked)
{
    // The empty token keeps the upload out of this test. The window that must not start the client
    // goes first, so the final count of one covers both windows.
    auto kept_closed = Open("");
    ASSERT_TRUE(WaitPacked(*kept_closed));
    Box(*kept_closed, "restartBox")->setChecked(false);
    Confirm(*kept_closed)->click();

    auto restarted = Open("");
    ASSERT_TRUE(WaitPacked(*restarted));
    Confirm(*restarted)->click();
    EXPECT_FALSE(restarted->isVisible());
    // The client is a process of its own that notes its start a little later, hence the wait
    // before the exact count.
    ASSERT_TRUE(WaitUntil([this] { return folders_.ClientStarts() >= 1; }));
    EXPECT_EQ(folders_.ClientStarts(), 1);
}

TEST_F(FaultmailerWindowTest, AStalledUploadEndsAtItsTimeOut)
{
    HttpReply stalled;
    // The reply would take 5000 ms and the limit below is 200 ms, so ending in under 4000 ms shows
    // that the limit ended the upload and not the reply.
    stalled.delay_ms = 5000;
    folders_.Stub().On(kUploadPath, stalled);
    // The limit is static and so shared by every exchange in this process; the old value is put
    // back at the end for later tests.
    const int kept = NetworkExchange::TransferTimeout();
    NetworkExchange::SetTransferTimeout(200);
    auto window = Open("tok");
    ASSERT_TRUE(WaitPacked(*window));
    Box(*window, "restartBox")->setChecked(false);
    QElapsedTimer timer;
    timer.start();
    // click() returns only when the upload has ended, so the timer covers all of it.
    Confirm(*window)->click();
    EXPECT_LT(timer.elapsed(), 4000);
    EXPECT_FALSE(window->isVisible());
    NetworkExchange::SetTransferTimeout(kept);
}

TEST_F(FaultmailerWindowTest, AMissingCrashFolderStillLetsTheUserGoOn)
{
    const QString missing = folders_.CrashFolder() + "/not-there";
    auto window = Open("tok", missing);
    // The button has to come on even though nothing could be packed, or the user would be stuck in
    // the window.
    ASSERT_TRUE(WaitPacked(*window));
    EXPECT_FALSE(QFile::exists(missing + "/crash_reports.zip"));
    Box(*window, "restartBox")->setChecked(false);
    // The token is set and sending is still ticked, which leaves the missing archive as the reason
    // that no request goes out.
    Confirm(*window)->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(folders_.Stub().Requests().isEmpty()) << "no archive, nothing to send";
}

}  // namespace
}  // namespace velqo::test
