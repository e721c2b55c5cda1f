// The browser program as a process, in a program folder of its own with a
// stand-in client and "mirolan.cfg".
#include "libbedrock/application_config.h"
#include "tests/support/test_environment.h"
#include "tests/support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>
#include <QUrl>

#include <gtest/gtest.h>

#include <signal.h>

namespace velqo::test {
namespace {

// The flag starts at 1, so a test can tell an untouched configuration from one that the browser
// program has set to 0.
const char kRunningConfig[] = "application:\n{\n  run:\n  {\n    isrun = 1;\n  };\n};\n";

// Gives each test a fresh program folder with a client already running in it. Tests judge the
// browser program from outside: by its exit code, the client's state, the run flag in the
// configuration and the number of client starts in the log.
class WebviewerProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The counter is static because the framework builds a new fixture object for each test; a
        // plain member would give the same folder name every time.
        folder_ = TestEnvironment::MakeFolder(QStringLiteral("program_%1").arg(++round_));
        MakeProgramFolder(folder_, kRunningConfig);
        client_.start(folder_ + "/mirolan", QStringList());
        ASSERT_TRUE(client_.waitForStarted());
        // A started process has not necessarily got as far as its own code. The first log line
        // shows that the client is up, and later start counts are measured from this 1.
        ASSERT_TRUE(WaitUntil([this] { return ClientStarts().size() == 1; }));
    }
    // Static and given its folder, so that a test can set up a second program folder beside the
    // fixture's.
    static void MakeProgramFolder(const QString& folder, const QByteArray& config)
    {
        const QDir built(QStringLiteral(MIROLAN_PROGRAM_DIR));
        // The libraries linked, the program a copy: it finds its folder
        // through its own file.
        for (const QString& library : built.entryList({"*.so"}, QDir::Files))
            ASSERT_TRUE(QFile::link(built.filePath(library), folder + '/' + library))
                << library.toStdString();
        // QFile::copy carries the permissions over, so the copies stay executable.
        ASSERT_TRUE(QFile::copy(built.filePath("webviewer"), folder + "/webviewer"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(MIROLAN_FAKE_CLIENT), folder + "/mirolan"));
        WriteFile(folder + "/mirolan.cfg", config);
    }
    void TearDown() override
    {
        // A client started again by the browser program is no child of client_, so it has to be
        // found through the log. The wait afterwards collects the first client if it was still
        // running until now.
        EndClients(folder_);
        client_.waitForFinished(2000);
    }

    static void WriteFile(const QString& path, const QByteArray& text)
    {
        // Opening a file for writing creates the file but not its folders, and "html/" does not
        // exist yet when a page is written.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // Only the stand-in clients of that folder still running: an id in the
    // log may since have been handed to another process.
    static void EndClients(const QString& folder)
    {
        for (const QString& pid : ClientStarts(folder)) {
            // The link names the executable the process runs. For a process that has ended it
            // cannot be read and the target is empty. The other side is made canonical because the
            // kernel reports the path with symbolic links resolved.
            const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
            if (exe == QFileInfo(folder + "/mirolan").canonicalFilePath())
                ::kill(pid.toInt(), SIGKILL);
        }
    }
    QStringList ClientStarts() const { return ClientStarts(folder_); }
    // Returns one process id for each start. A log that does not exist yet gives an empty list, so
    // callers can poll the size from before the first start.
    static QStringList ClientStarts(const QString& folder)
    {
        QFile log(folder + "/client_starts.log");
        if (!log.open(QIODevice::ReadOnly))
            return {};
        // Skipping empty parts drops the piece after the last line break: "41\n42\n" counts as two
        // starts, not three.
        return QString::fromLatin1(log.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    // Runs the program to its end; the exit code, or -1 when it did not end.
    int RunWebviewer(const QStringList& arguments, int timeout_ms = 60000)
    {
        QProcess webviewer;
        // The program's output goes straight to the test's own output, so messages from a failed
        // run can be seen there.
        webviewer.setProcessChannelMode(QProcess::ForwardedChannels);
        webviewer.start(folder_ + "/webviewer", arguments);
        if (!webviewer.waitForFinished(timeout_ms)) {
            webviewer.kill();
            // Waits for the killed process to be collected before the QProcess object goes out of
            // scope.
            webviewer.waitForFinished();
            return -1;
        }
        // A crash also gives -1, so it cannot be mistaken for an exit code such as 0 or 2.
        return webviewer.exitStatus() == QProcess::NormalExit ? webviewer.exitCode() : -1;
    }
    // Opens the configuration anew on each call, so a change written by the browser process is
    // seen.
    int RunFlag() const
    {
        return ApplicationConfigFile((folder_ + "/mirolan.cfg").toStdString()).IsRunning() ? 1 : 0;
    }

    QString folder_;
    QProcess client_;
    static int round_;
};

int WebviewerProcessTest::round_ = 0;

// Sends 28 as a JSON number, the form that counts as a relogin request. The call comes from a
// timer, 300 ms after the script runs, and not while the page is still being parsed.
const char kRelogin28Page[] =
    "<!doctype html><html><body><script>"
    "setTimeout(function () {"
    "  clientBridge.invokeMethod('callClientFun', '{\"requesttype\":28}');"
    "}, 300);"
    "</script></body></html>";

TEST_F(WebviewerProcessTest, WithoutArgumentEndsAtOnceAndLeavesTheClient)
{
    EXPECT_EQ(RunWebviewer({}), 0);
    EXPECT_EQ(client_.state(), QProcess::Running);
    EXPECT_EQ(RunFlag(), 1);
    EXPECT_EQ(ClientStarts().size(), 1);
}

TEST_F(WebviewerProcessTest, OtherSchemesAreRefusedWithoutTouchingTheClient)
{
    // Exit code 2 marks a refused address, apart from the 0 of a run without an argument. The
    // second address would run script if it were opened.
    EXPECT_EQ(RunWebviewer({QStringLiteral("ftp://example.test/page")}), 2);
    EXPECT_EQ(RunWebviewer({QStringLiteral("javascript:alert(1)")}), 2);
    EXPECT_EQ(client_.state(), QProcess::Running);
    EXPECT_EQ(RunFlag(), 1);
}

TEST_F(WebviewerProcessTest, PageRequest28EndsTheClientThenStartsItAgainAndExits)
{
    // The first two calls must have no effect: one carries 28 as a string, the other is broken
    // JSON. The third is the real request, and the fourth repeats it at once to show that a
    // relogin happens a single time.
    WriteFile(folder_ + "/html/relogin.html",
              "<!doctype html><html><body><script>"
              "setTimeout(function () {"
              "  clientBridge.invokeMethod('callClientFun', '{\"requesttype\":\"28\"}');"
              "  clientBridge.invokeMethod('callClientFun', '{bad json');"
              "  clientBridge.invokeMethod('callClientFun', '{\"requesttype\":28}');"
              "  clientBridge.invokeMethod('callClientFun', '{\"requesttype\":28}');"
              "}, 300);"
              "</script></body></html>");
    const QString url = QUrl::fromLocalFile(folder_ + "/html/relogin.html").toString();
    // The additional argument shows that arguments after the address do not change the outcome.
    EXPECT_EQ(RunWebviewer({url, QStringLiteral("ignored")}), 0);
    EXPECT_TRUE(client_.waitForFinished(5000)) << "the running client was not ended";
    EXPECT_EQ(RunFlag(), 0);
    EXPECT_TRUE(WaitUntil([this] { return ClientStarts().size() == 2; }))
        << "the client was not started again";
    // A second request that came in before the end starts no second client.
    WaitUntil([] { return false; }, 500);
    EXPECT_EQ(ClientStarts().size(), 2);
}

// Two roles on one machine run from two program folders: the student's
// reset page ends the student's client only, not the teacher's, which runs
// from the fixture's folder and started first.
TEST_F(WebviewerProcessTest, OnlyTheClientOfItsOwnProgramFolderIsEnded)
{
    // SetUp has already raised round_, so the number is new for this test and the two folders
    // share it under different prefixes.
    const QString student_folder = TestEnvironment::MakeFolder(QStringLiteral("student_%1").arg(round_));
    MakeProgramFolder(student_folder,
                      "application:\n{\n  user:\n  {\n    role = 1;\n  };\n  run:\n  {\n"
                      "    isrun = 1;\n  };\n};\n");
    QProcess student;
    student.start(student_folder + "/mirolan", QStringList());
    ASSERT_TRUE(student.waitForStarted());
    ASSERT_TRUE(WaitUntil([&] { return ClientStarts(student_folder).size() == 1; }));

    WriteFile(student_folder + "/html/relogin.html", kRelogin28Page);
    const QString url = QUrl::fromLocalFile(student_folder + "/html/relogin.html").toString() +
                        QStringLiteral("?deviceType=PC&userType=student");
    // Started by hand because RunWebviewer takes the program from the fixture's folder, and the
    // folder it runs from decides which client is ended.
    QProcess webviewer;
    webviewer.setProcessChannelMode(QProcess::ForwardedChannels);
    webviewer.start(student_folder + "/webviewer", {url});
    EXPECT_TRUE(webviewer.waitForFinished(60000));
    EXPECT_TRUE(student.waitForFinished(5000)) << "the student's client was not ended";
    EXPECT_TRUE(WaitUntil([&] { return ClientStarts(student_folder).size() == 2; }));
    EXPECT_FALSE(ApplicationConfigFile((student_folder + "/mirolan.cfg").toStdString()).IsRunning());

    EXPECT_EQ(client_.state(), QProcess::Running) << "the teacher's lesson was ended";
    EXPECT_EQ(ClientStarts().size(), 1);
    EXPECT_EQ(RunFlag(), 1);
    // TearDown looks in the fixture's folder, so the client started again in the student's folder
    // has to be ended here.
    EndClients(student_folder);
    // Reached with a live process when the wait above timed out; the expectation there records the
    // failure but lets the test go on.
    if (webviewer.state() != QProcess::NotRunning) {
        webviewer.kill();
        webviewer.waitForFinished();
    }
}

}  // namespace
}  // namespace velqo::test
