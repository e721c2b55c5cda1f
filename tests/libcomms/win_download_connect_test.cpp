/*
 * Runs downloads against a local HTTP stub and checks how each one ends: on success, on an HTTP
 * error, on Stop, on destruction and at the deadline. The stub's scripted reply sets how slowly
 * the body comes, Watch copies the download's signals into the fixture, and WaitUntil polls those
 * copies. A watched download must report one finish with the right result, and one that fails or
 * is stopped must leave no file at its path.
 */
#include "libcomms/win_download_connect.h"

#include "libcomms/detached_workers.h"
#include "libcomms/network_exchange.h"

#include "tests/support/http_stub.h"
#include "tests/support/test_environment.h"
#include "tests/support/wait_until.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace velqo {
namespace {

using test::HttpReply;
using test::HttpStub;
using test::WaitUntil;

// GoogleTest builds a new fixture for each test, so the stub's request count and the finished list
// start fresh. The fixture also outlives the downloads declared in a test body, which the lambdas
// holding this depend on.
class WinDownload : public ::testing::Test {
protected:
    void SetUp() override { path = test::TestEnvironment::MakeFolder("win_download") + "/file.bin"; }

    void Watch(WinDownloadConnect& download)
    {
        // The object as context: receivers on this thread get queued calls.
        QObject::connect(&download, &DownloadConnect::SigProgress, &download,
                         [this](QString, qint64 got, qint64 total) {
                             last_progress = {got, total};
                         });
        QObject::connect(&download, &DownloadConnect::SigFinished, &download,
                         [this](bool ok, QString, QString) {
                             finished << ok;
                             EXPECT_EQ(QThread::currentThread(), qApp->thread());  // queued to the receiver
                         });
    }

    QString path;
    HttpStub stub;
    QList<bool> finished;
    QPair<qint64, qint64> last_progress;
};

TEST_F(WinDownload, NormalCompletionIsSignalledWithProgress)
{
    HttpReply reply;
    reply.body = QByteArray(3000, 'z');
    stub.On("/file.bin", reply);
    {
        // The old content must be replaced, not added to: the final comparison wants the 3000
        // reply bytes alone, without the five of "stale".
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("stale");
    }
    WinDownloadConnect download(stub.Url("/file.bin"), path);
    Watch(download);
    download.Start();
    ASSERT_TRUE(WaitUntil([&] { return !finished.isEmpty(); }));
    // The condition can't come true, so this waits the full 50 ms, time for a second finish to
    // show up in the list.
    WaitUntil([] { return false; }, 50);

    EXPECT_EQ(finished, QList<bool>{true});
    EXPECT_EQ(last_progress, qMakePair(qint64(3000), qint64(3000)));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), reply.body);
}

TEST_F(WinDownload, FailureAndStopEndWithOneFailedFinish)
{
    HttpReply missing;
    missing.status = 404;
    stub.On("/missing", missing);
    HttpReply slow;
    slow.body = QByteArray(70, 'y');
    slow.chunked = true;
    slow.chunk_pause_ms = 100;
    stub.On("/slow", slow);

    WinDownloadConnect failing(stub.Url("/missing"), path);
    Watch(failing);
    failing.Start();
    ASSERT_TRUE(WaitUntil([&] { return !finished.isEmpty(); }));
    EXPECT_EQ(finished, QList<bool>{false});
    EXPECT_FALSE(QFile::exists(path));

    finished.clear();
    WinDownloadConnect stopped(stub.Url("/slow"), path);
    Watch(stopped);
    stopped.Start();
    // The stub counts requests over the whole test: /missing was the first, so two means /slow has
    // arrived and Stop meets a transfer under way.
    ASSERT_TRUE(stub.WaitForRequests(2));
    stopped.Stop();
    ASSERT_TRUE(WaitUntil([&] { return !finished.isEmpty(); }));
    WaitUntil([] { return false; }, 300);
    EXPECT_EQ(finished, QList<bool>{false});
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(WinDownload, DestroyingARunningDownloadWaitsForItsWorker)
{
    HttpReply slow;
    slow.body = QByteArray(700, 'y');
    slow.chunked = true;
    slow.chunk_pause_ms = 20;
    stub.On("/slow", slow);
    {
        WinDownloadConnect download(stub.Url("/slow"), path);
        download.Start();
        ASSERT_TRUE(stub.WaitForRequests(1));
    }
    EXPECT_TRUE(WaitUntil([] { return DetachedWorkers::Instance().Running() == 0; }, 2000));
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(WinDownload, StopAndDestructionEndAStalledTransferAtOnce)
{
    // Headers never come: the progress report is never reached.
    HttpReply stalled;
    stalled.delay_ms = 20000;
    stub.On("/stalled", stalled);
    QElapsedTimer clock;
    {
        WinDownloadConnect stopped(stub.Url("/stalled"), path);
        Watch(stopped);
        stopped.Start();
        ASSERT_TRUE(stub.WaitForRequests(1));
        // The clock starts once the request has arrived, so it times Stop alone. The reply is held
        // back for 20000 ms, so a finish within 1500 ms can't come from the server.
        clock.start();
        stopped.Stop();
        ASSERT_TRUE(WaitUntil([&] { return !finished.isEmpty(); }, 3000));
        EXPECT_LT(clock.elapsed(), 1500);
        EXPECT_EQ(finished, QList<bool>{false});
    }
    EXPECT_FALSE(QFile::exists(path));
    {
        WinDownloadConnect destroyed(stub.Url("/stalled"), path);
        destroyed.Start();
        ASSERT_TRUE(stub.WaitForRequests(2));
        // Restarted as the last statement of the block, so the reading after it covers the
        // destructor.
        clock.restart();
    }
    EXPECT_LT(clock.elapsed(), 1500);
    EXPECT_TRUE(WaitUntil([] { return DetachedWorkers::Instance().Running() == 0; }, 1000));
}

TEST_F(WinDownload, ATricklingServerFailsAtTheDeadline)
{
    NetworkExchange::SetFileDeadline({300, 1000});
    HttpReply trickle;
    trickle.body = QByteArray(2000, 't');
    trickle.chunked = true;
    trickle.chunk_pause_ms = 40;
    stub.On("/trickle", trickle);
    WinDownloadConnect download(stub.Url("/trickle"), path);
    Watch(download);
    download.Start();
    const bool ended = WaitUntil([&] { return !finished.isEmpty(); }, 4000);
    // Set again before the ASSERT, which returns from the test on failure and would leave the
    // short deadline to later tests in this process.
    NetworkExchange::SetFileDeadline({120000, 4096});
    ASSERT_TRUE(ended);
    EXPECT_EQ(finished, QList<bool>{false});
    EXPECT_FALSE(QFile::exists(path));
}

}  // namespace
}  // namespace velqo
