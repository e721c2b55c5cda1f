// The version-check worker against a loopback server.
#include "tests/update/update_fixture.h"
#include "update/download_config_file_thread.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <optional>

namespace velqo::test {
namespace {

// Holds what one check reported. info stays empty unless VersionInfo was emitted, so testing it
// for a value also tells success from failure.
struct CheckResult {
    std::optional<VersionUpdateInfo> info;
    int failures = 0;
};

// Runs one worker from start to end and gathers its signals. The counter covers both signals, so a
// check that reports twice, or not at all, fails here whichever test called.
CheckResult RunCheck()
{
    CheckResult result;
    int reports = 0;
    DownloadConfigFileThread worker;
    // A direct connection runs the lambda in the emitting thread. This thread sits in wait() and
    // runs no event loop, so a queued call to the worker object, which belongs to this thread,
    // would not be delivered before the counts are read.
    QObject::connect(
        &worker, &DownloadConfigFileThread::VersionInfo, &worker,
        [&](VersionUpdateInfo info) {
            result.info = info;
            ++reports;
        },
        Qt::DirectConnection);
    QObject::connect(
        &worker, &DownloadConfigFileThread::NetworkConnectionFailed, &worker,
        [&] {
            ++result.failures;
            ++reports;
        },
        Qt::DirectConnection);
    worker.start();
    // The wait also orders the memory: once the thread has ended, result and reports can be read
    // here without a lock.
    EXPECT_TRUE(worker.wait(20000));
    EXPECT_EQ(reports, 1) << "exactly one signal per check";
    return result;
}

class VersionCheckTest : public ::testing::Test {
protected:
    // server_ is declared before folder_, so it is already listening when the body writes its
    // address into the configuration, and it is destroyed after the folder.
    VersionCheckTest() : folder_("version-check") { folder_.WriteUpdateCfg(server_.Server()); }
    UpdateServer server_;
    ProgramFolder folder_;
};

TEST_F(VersionCheckTest, VersionsCompareAsNumbers)
{
    struct Case {
        const char* published;
        const char* installed;  // nullptr: no client program file
        int state;
        const char* version;
    };
    const Case cases[] = {
        {"2.3.0.1", "2.3.0.0", 0, "2.3.0.1"},   {"2.10.0.0", "2.9.0.0", 0, "2.10.0.0"},
        {"2.9.0.0", "2.10.0.0", 1, "2.10.0.0"}, {"2.3.0.0", "2.3.0.0", 1, "2.3.0.0"},
        {"", "2.3.0.0", 1, "2.3.0.0"},          {"1.0.0.0", nullptr, 0, "1.0.0.0"},
    };
    for (const Case& c : cases) {
        QFile::remove(folder_.File("mirolan"));
        if (c.installed)
            folder_.WriteClient(c.installed);
        // The bar separates lines of the description: "a|b" has to arrive as "a\nb" when an update
        // is offered. With state 1 the fixed up-to-date text replaces it.
        server_.SetDescription(c.published, "a|b");
        const CheckResult result = RunCheck();
        // Stops the test before the optional is dereferenced below.
        ASSERT_TRUE(result.info) << c.published;
        EXPECT_EQ(result.info->state, c.state)
            << c.published << " vs " << (c.installed ? c.installed : "none");
        EXPECT_EQ(result.info->version, c.version) << c.published;
        EXPECT_EQ(result.info->detail,
                  c.state == 0 ? QString("a\nb") : QString("已经是最新版本，无需升级。"));
    }
}

TEST_F(VersionCheckTest, ForceFlagIsAnIntegerOrZero)
{
    folder_.WriteClient("2.0.0.0");
    // The number is passed on as it is, so 2 stays 2 and is not reduced to a yes or no. Text that
    // is no integer, the empty one included, gives 0.
    const std::pair<const char*, int> cases[] = {{"1", 1}, {"0", 0}, {"", 0}, {"yes", 0}, {"2", 2}};
    for (const auto& [text, expected] : cases) {
        server_.SetDescriptionText(QByteArray("[Update]\nversion=2.1.0.0\nisforce=") + text + "\n");
        const CheckResult result = RunCheck();
        ASSERT_TRUE(result.info);
        EXPECT_EQ(result.info->isforce, expected) << text;
    }
}

TEST_F(VersionCheckTest, DescriptionIsStoredUnderItsConfiguredName)
{
    folder_.WriteClient("2.0.0.0");
    // Writes the configuration again with the file name spelled out, so the name on disk can be
    // checked against it.
    folder_.WriteUpdateCfg(server_.Server(), "update.ini");
    server_.SetDescription("2.1.0.0");
    ASSERT_TRUE(RunCheck().info);
    EXPECT_TRUE(ReadBytes(folder_.File("update.ini")).contains("version=2.1.0.0"));

    // A failed download leaves the previous copy whole.
    server_.Stub().On("/srv/update.ini", Answer(500, "error page"));
    const CheckResult failed = RunCheck();
    EXPECT_EQ(failed.failures, 1);
    EXPECT_FALSE(failed.info);
    EXPECT_TRUE(ReadBytes(folder_.File("update.ini")).contains("version=2.1.0.0"));
    // Exactly three files may remain: the client, update.cfg and update.ini. Hidden files are
    // listed too, so a partial download left under a temporary name would raise the count.
    EXPECT_EQ(QDir(folder_.Path()).entryList(QDir::Files | QDir::Hidden).size(), 3)
        << QDir(folder_.Path()).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString();
}

TEST_F(VersionCheckTest, FailuresReportTheNetworkAndWriteNothingOutside)
{
    folder_.WriteClient("2.0.0.0");
    server_.SetDescription("2.1.0.0");
    const QString outside = QDir(folder_.Path() + "/..").absolutePath();
    // The names beside the program folder are taken before any check runs; a file that climbed out
    // through "../" would show up as a difference at the end.
    const QStringList before = QDir(outside).entryList();

    struct Case {
        QString update_cfg;
    };
    // After the missing configuration come a name that climbs to the parent, a name with a
    // subfolder, an address that is a local file instead of a web server, and a path for which the
    // server has no description. All are expected to end as one network failure without version
    // information.
    const QString cases[] = {
        QString(),  // no update.cfg: the address is "/"
        QStringLiteral("application:{update:{server=\"%1\";file=\"../escaped.ini\";isencrypt=0;};};")
            .arg(server_.Server()),
        QStringLiteral("application:{update:{server=\"%1\";file=\"sub/x.ini\";isencrypt=0;};};")
            .arg(server_.Server()),
        QStringLiteral("application:{update:{server=\"file:///etc\";file=\"passwd\";isencrypt=0;};};"),
        QStringLiteral("application:{update:{server=\"%1/missing\";file=\"update.ini\";isencrypt=0;};};")
            .arg(server_.Server()),
    };
    for (const QString& cfg : cases) {
        // The fixture has already written a working update.cfg. Without this removal the first row
        // would run against it and succeed.
        QFile::remove(folder_.File("update.cfg"));
        if (!cfg.isEmpty())
            WriteBytes(folder_.File("update.cfg"), cfg.toUtf8());
        const CheckResult result = RunCheck();
        EXPECT_EQ(result.failures, 1) << cfg.toStdString();
        EXPECT_FALSE(result.info) << cfg.toStdString();
    }
    EXPECT_EQ(QDir(outside).entryList(), before);
    EXPECT_FALSE(QFile::exists(folder_.File("passwd")));
}

TEST_F(VersionCheckTest, AStoppedCheckReportsNothing)
{
    folder_.WriteClient("2.0.0.0");
    HttpReply slow;
    // The body is sent in chunks with a 100 ms pause, which keeps the download open long enough to
    // be interrupted halfway.
    slow.body = QByteArray(7 * 50, 'x');
    slow.chunked = true;
    slow.chunk_pause_ms = 100;
    server_.Stub().On("/srv/update.ini", slow);
    int reports = 0;
    DownloadConfigFileThread worker;
    QObject::connect(
        &worker, &DownloadConfigFileThread::VersionInfo, &worker, [&] { ++reports; }, Qt::DirectConnection);
    QObject::connect(
        &worker, &DownloadConfigFileThread::NetworkConnectionFailed, &worker, [&] { ++reports; },
        Qt::DirectConnection);
    worker.start();
    // The interruption has to fall inside the download, so the test first waits until the server
    // has seen the request.
    ASSERT_TRUE(server_.Stub().WaitForRequests(1));
    // This sets a flag and stops nothing by itself; the worker has to look at it while data is
    // still coming in.
    worker.requestInterruption();
    EXPECT_TRUE(worker.wait(5000)) << "the check did not stop";
    // Unlike a finished check, which gives exactly one signal, an interrupted one must give
    // neither a result nor a network failure.
    EXPECT_EQ(reports, 0);
}

}  // namespace
}  // namespace velqo::test
