/*
 * Tests the driver that starts the remote program, reads its id and password in timed rounds on a
 * worker, and ends it again. A small fake program in a folder of its own plays the real one:
 * SetBehaviour decides what it reports, and it notes the process id and arguments of each start.
 * The tests compare those notes and the process list with the driver's fields and its
 * SigGetLocalAccount signal. The worker's cancellable sleep, on which a prompt stop depends, is
 * tested on its own at the end.
 */
#include "mirolan/support/team_viewer.h"

#include "mirolan/support/interruptible_worker.h"
#include "platform/remotetool/remote_tool_processes.h"
#include "tests/platform/remote_tool_folder.h"
#include "tests/support/test_environment.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <memory>

namespace velqo {
namespace {

using test::RemoteToolFolder;
using test::TestEnvironment;
using test::WaitUntil;

// Collects the debug lines written while it lives.
class DebugLines {
public:
    // Qt takes a plain function as message handler, so the lambda cannot capture this and reaches
    // the list through the static pointer. For the same reason only one collector may live at a
    // time. Messages of other types are collected too, and none is passed on to the previous
    // handler.
    DebugLines()
    {
        lines_ = &collected_;
        previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            if (lines_)
                lines_->append(text);
        });
    }
    ~DebugLines()
    {
        // The old handler is put back before the pointer is cleared, so later messages go where
        // they went before.
        qInstallMessageHandler(previous_);
        lines_ = nullptr;
    }
    const QStringList& Lines() const { return collected_; }

private:
    static inline QStringList* lines_ = nullptr;
    QStringList collected_;
    QtMessageHandler previous_ = nullptr;
};

// Short rounds, but enough of them for a copy started on a busy machine; a
// read stops as soon as it has what it needs.
constexpr TeamViewer::Timing kQuick{300, 10};

class TeamViewerTest : public ::testing::Test {
protected:
    // Uses EXPECT because the fatal ASSERT macros only work in functions returning void.
    std::unique_ptr<RemoteToolFolder> MakeInstalled(const char* name)
    {
        auto folder = std::make_unique<RemoteToolFolder>(TestEnvironment::MakeFolder(name), REMOTE_TOOL_FAKE);
        EXPECT_TRUE(folder->Installed());
        return folder;
    }

    // Process id and path are asked for together, so a copy started from another folder does not
    // count as this tool.
    static bool Running(qint64 pid, const RemoteToolFolder& folder)
    {
        return IsRemoteToolProcess(pid, folder.ToolPath());
    }
};

TEST_F(TeamViewerTest, AbsentProgramIsLoggedAndNeverStarts)
{
    const QString folder = TestEnvironment::MakeFolder(QStringLiteral("tv_absent"));
    // Must exist before the driver, which logs the missing program while it is being constructed.
    DebugLines debug;
    TeamViewer driver(folder, kQuick);
    EXPECT_TRUE(debug.Lines().contains(QStringLiteral("远程协助文件缺失")));
    EXPECT_TRUE(driver.GetProcess()->program().isEmpty());
    // Starts non-empty to show that a failed lookup clears the caller's string.
    QString path = QStringLiteral("x");
    EXPECT_FALSE(driver.GetToolPath(path));
    EXPECT_TRUE(path.isEmpty());

    EXPECT_FALSE(driver.Start());
    // Refused, yet the partner's id and password are kept, as the next two checks show.
    EXPECT_FALSE(driver.Connect(L"123", L"pw"));
    EXPECT_EQ(driver.GetRemoteUid(), L"123");
    EXPECT_EQ(driver.GetRemotePwd(), L"pw");
    EXPECT_FALSE(driver.ReaderRunning());
    EXPECT_EQ(driver.GetProcess()->state(), QProcess::NotRunning);
}

TEST_F(TeamViewerTest, ClientIdIsReadAtConstructionAsUnsignedDecimal)
{
    // The limit is that of an unsigned 32-bit number: 4294967295 is kept, while one more gives an
    // empty id. Leading zeros and blanks vanish, and a negative number or a missing ClientID line
    // also gives an empty id.
    const std::vector<std::pair<QByteArray, std::wstring>> cases = {
        {"ClientID=4294967295\n", L"4294967295"},
        {"ClientID=0012\n", L"12"},
        {"ClientID=123 456 789\n", L"123456789"},
        {"ClientID=4294967296\n", L""},
        {"ClientID=-1\n", L""},
        {"Password=abcd\n", L""},
    };
    const QString folder = TestEnvironment::MakeFolder(QStringLiteral("tv_client_id"));
    RemoteToolFolder tool(folder, REMOTE_TOOL_FAKE);
    for (const auto& [bytes, expected] : cases) {
        SCOPED_TRACE(bytes.toStdString());
        ASSERT_TRUE(RemoteToolFolder::WriteFile(tool.AccountPath(), bytes));
        // Built anew for each case and after the file is written, since the id is read in the
        // constructor. The password is not taken then, even when the file holds one.
        TeamViewer driver(folder, kQuick);
        EXPECT_EQ(driver.GetLocalUid(), expected);
        EXPECT_TRUE(driver.GetLocalPwd().empty());
    }
    QFile::remove(tool.AccountPath());
    TeamViewer without_file(folder, kQuick);
    EXPECT_TRUE(without_file.GetLocalUid().empty());
}

TEST_F(TeamViewerTest, AccessorsKeepWhatIsSet)
{
    TeamViewer driver(TestEnvironment::MakeFolder(QStringLiteral("tv_accessors")), kQuick);
    driver.SetLocalUid(L"l 1");
    driver.SetLocalPwd(L"lp");
    driver.SetRemoteUid(L"r1");
    driver.SetRemotePwd(L"rp");
    EXPECT_EQ(driver.GetLocalUid(), L"l 1");
    EXPECT_EQ(driver.GetLocalPwd(), L"lp");
    EXPECT_EQ(driver.GetRemoteUid(), L"r1");
    EXPECT_EQ(driver.GetRemotePwd(), L"rp");
}

TEST_F(TeamViewerTest, StartReadsIdAndPasswordBlanksStrippedOnlyWhenStored)
{
    auto tool = MakeInstalled("tv_read");
    tool->SetBehaviour(QStringLiteral("123 456 789"), QStringLiteral(" ab\t12 "), 30);
    TeamViewer driver(tool->Folder(), kQuick);
    QSignalSpy spy(&driver, &TeamViewer::SigGetLocalAccount);
    ASSERT_TRUE(driver.Start());
    ASSERT_TRUE(WaitUntil([&] { return spy.count() == 1; }));
    // The signal carries the texts as the program shows them; only the driver's stored copies lose
    // their blanks and tabs.
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("123 456 789"));
    EXPECT_EQ(spy.at(0).at(1).toString(), QStringLiteral(" ab\t12 "));
    EXPECT_EQ(driver.GetLocalUid(), L"123456789");
    EXPECT_EQ(driver.GetLocalPwd(), L"ab12");
    ASSERT_EQ(tool->Starts().size(), 1);
    EXPECT_EQ(driver.GetToolWindow(), tool->Starts().first());
    EXPECT_EQ(tool->StartArguments().first(), QStringList());
    // Time for a second signal to show up; one read must deliver just once.
    QTest::qWait(50);
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(TeamViewerTest, ShortFieldsRunEveryRoundAndStillDeliver)
{
    auto tool = MakeInstalled("tv_short");
    tool->SetBehaviour(QStringLiteral("123"), QStringLiteral("abc"));
    // Three-character fields count as too short, so the read goes on to its last round: 20 * 25 =
    // 500 ms at least. The clock starts before the driver does, so it covers the whole read.
    const TeamViewer::Timing timing{20, 25};
    TeamViewer driver(tool->Folder(), timing);
    QSignalSpy spy(&driver, &TeamViewer::SigGetLocalAccount);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(driver.Start());
    ASSERT_TRUE(WaitUntil([&] { return spy.count() == 1; }));
    EXPECT_GE(clock.elapsed(), timing.rounds * timing.round_ms);
    EXPECT_EQ(driver.GetLocalUid(), L"123");
    EXPECT_EQ(driver.GetLocalPwd(), L"abc");
    EXPECT_NE(driver.GetToolWindow(), 0);
}

TEST_F(TeamViewerTest, ProgramGoneBeforeTheReadGivesEmptyTextsAndNoWindow)
{
    auto tool = MakeInstalled("tv_gone");
    // The file names a copy that is no longer running: nothing from it counts,
    // and the id read at construction is replaced too.
    tool->SetBehaviour(QStringLiteral("4294967295"), QStringLiteral("abcd"), 0, true);
    ASSERT_TRUE(RemoteToolFolder::WriteFile(tool->AccountPath(), "ClientID=42\n"));
    TeamViewer driver(tool->Folder(), TeamViewer::Timing{3, 10});
    // Proves there is an old id to lose; otherwise the empty id at the end could simply mean that
    // none was ever read.
    EXPECT_EQ(driver.GetLocalUid(), L"42");
    QSignalSpy spy(&driver, &TeamViewer::SigGetLocalAccount);
    ASSERT_TRUE(driver.Start());
    ASSERT_TRUE(WaitUntil([&] { return spy.count() == 1; }));
    EXPECT_TRUE(spy.at(0).at(0).toString().isEmpty());
    EXPECT_TRUE(spy.at(0).at(1).toString().isEmpty());
    EXPECT_TRUE(driver.GetLocalUid().empty());
    EXPECT_TRUE(driver.GetLocalPwd().empty());
    EXPECT_EQ(driver.GetToolWindow(), 0);
}

TEST_F(TeamViewerTest, RestartEndsTheFirstCopyAndOthersOfThisProgramOnly)
{
    auto tool = MakeInstalled("tv_restart");
    auto foreign = MakeInstalled("tv_restart_foreign");
    tool->SetBehaviour(QStringLiteral("111 222 333"), QStringLiteral("pass1"));
    // The outside copy runs from the driver's own path and must be ended; elsewhere runs the same
    // program from another folder and must survive.
    QProcess outside, elsewhere;
    outside.start(tool->ToolPath(), QStringList());
    elsewhere.start(foreign->ToolPath(), QStringList());
    ASSERT_TRUE(outside.waitForStarted(5000));
    ASSERT_TRUE(elsewhere.waitForStarted(5000));
    // Ended before it noted its start, the outside copy would leave no line.
    ASSERT_TRUE(WaitUntil([&] { return tool->Starts().size() == 1; }));

    TeamViewer driver(tool->Folder(), kQuick);
    ASSERT_TRUE(driver.Start());
    // Starts lists the copies in order: 0 is the outside one, 1 the driver's first, 2 its second.
    ASSERT_TRUE(WaitUntil([&] { return tool->Starts().size() == 2; }));
    EXPECT_FALSE(Running(outside.processId(), *tool));
    const qint64 first = tool->Starts().at(1);
    ASSERT_TRUE(WaitUntil([&] { return Running(first, *tool); }));

    ASSERT_TRUE(driver.Start());
    ASSERT_TRUE(WaitUntil([&] { return tool->Starts().size() == 3; }));
    const qint64 second = tool->Starts().at(2);
    EXPECT_FALSE(Running(first, *tool));
    EXPECT_TRUE(WaitUntil([&] { return Running(second, *tool); }));
    // An exact list, so a leftover copy would show as well as a missing one.
    EXPECT_EQ(FindRemoteToolProcesses(tool->ToolPath()), QList<qint64>{second});
    EXPECT_TRUE(Running(elsewhere.processId(), *foreign));

    driver.Stop();
    EXPECT_TRUE(FindRemoteToolProcesses(tool->ToolPath()).isEmpty());
    EXPECT_EQ(driver.GetProcess()->program(), tool->ToolPath());
    EXPECT_EQ(driver.GetProcess()->state(), QProcess::NotRunning);
    EXPECT_TRUE(Running(elsewhere.processId(), *foreign));
    // The driver leaves this copy alone, so the test has to end it.
    elsewhere.kill();
    elsewhere.waitForFinished(5000);
}

TEST_F(TeamViewerTest, ConnectStartsWithThePartnersIdAndPassword)
{
    auto tool = MakeInstalled("tv_connect");
    TeamViewer driver(tool->Folder(), kQuick);
    // An empty id or password is refused before anything is launched, so the list of starts stays
    // empty.
    EXPECT_FALSE(driver.Connect(L"", L"pw"));
    EXPECT_FALSE(driver.Connect(L"987", L""));
    EXPECT_TRUE(tool->Starts().isEmpty());
    ASSERT_TRUE(driver.Connect(L"987654321", L"secret"));
    ASSERT_TRUE(WaitUntil([&] { return tool->Starts().size() == 1; }));
    EXPECT_EQ(tool->StartArguments().first(), (QStringList{"-i", "987654321", "--Password", "secret"}));
    EXPECT_EQ(driver.GetRemoteUid(), L"987654321");
    EXPECT_EQ(driver.GetRemotePwd(), L"secret");
}

TEST_F(TeamViewerTest, DestroyedMidReadStopsPromptlyAndEndsTheProgram)
{
    auto tool = MakeInstalled("tv_destroy");
    tool->SetBehaviour(QStringLiteral("1"), QStringLiteral("2"));
    // Left alone, the read would last 15 * 1000 ms, because one-character fields never satisfy it.
    // Finishing in under a second therefore shows that the wait was interrupted.
    auto driver = std::make_unique<TeamViewer>(tool->Folder(), TeamViewer::Timing{15, 1000});
    ASSERT_TRUE(driver->Start());
    ASSERT_TRUE(WaitUntil([&] { return driver->ReaderRunning(); }));
    // The copy must have noted its start, or there might be no process yet for the destructor to
    // end.
    ASSERT_TRUE(WaitUntil([&] { return tool->Starts().size() == 1; }));
    QElapsedTimer clock;
    clock.start();
    driver.reset();
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_TRUE(FindRemoteToolProcesses(tool->ToolPath()).isEmpty());
    QTest::qWait(30);  // nothing left to deliver to the gone driver
}

TEST_F(TeamViewerTest, ReadCalledOffByStopDeliversNothing)
{
    auto tool = MakeInstalled("tv_stop_read");
    tool->SetBehaviour(QStringLiteral("1234"), QStringLiteral("5678"), 40);
    TeamViewer driver(tool->Folder(), TeamViewer::Timing{15, 10});
    QSignalSpy spy(&driver, &TeamViewer::SigGetLocalAccount);
    ASSERT_TRUE(driver.Start());
    ASSERT_TRUE(WaitUntil([&] { return driver.ReaderRunning(); }));
    driver.Stop();
    EXPECT_FALSE(driver.ReaderRunning());
    // As long as the whole read could take (15 * 10 ms), so a reader that outlived Stop would have
    // delivered by now.
    QTest::qWait(150);
    EXPECT_EQ(spy.count(), 0);
}

TEST(InterruptibleWorkerTest, CancelWakesASleepingWorker)
{
    std::atomic<bool> woke_cancelled{false};
    QElapsedTimer clock;
    clock.start();
    {
        // Sleep returns false when it is cancelled. The lambda writes to a local by reference, and
        // the flag is read right after the block, so the worker's destructor has to cancel the
        // sleep and wait for the function to finish.
        InterruptibleWorker worker([&](InterruptibleWorker& self) { woke_cancelled = !self.Sleep(60000); });
        QTest::qWait(10);
        EXPECT_FALSE(worker.Finished());
    }
    EXPECT_TRUE(woke_cancelled);
    // Far below the 60 seconds asked for, with room for a slow machine.
    EXPECT_LT(clock.elapsed(), 5000);
}

}  // namespace
}  // namespace velqo
