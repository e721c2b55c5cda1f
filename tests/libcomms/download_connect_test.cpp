/*
 * Runs DownloadConnect against a local HTTP stub and checks the order of its signals, the requests
 * it sends and the file it leaves behind. A download asks with HEAD first and sends the GET only
 * if the HEAD succeeds and the target can be opened. Run() wires the signals to the fixture's
 * events, progress and redirect, starts the object and waits for its end. These records are shared
 * by all runs of a test, so events has to be cleared before a second run. The time limits of
 * NetworkExchange are static, and a test that lowers one has to set it back.
 */
#include "libcomms/download_connect.h"
#include "libcomms/network_exchange.h"

#include "tests/support/http_stub.h"
#include "tests/support/test_environment.h"
#include "tests/support/wait_until.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace velqo {
namespace {

using test::HttpReply;
using test::HttpStub;
using test::WaitUntil;

// The chunked form sends the body without announcing its size, which is what the progress tests
// depend on.
HttpReply Reply(int status, const QByteArray& body = QByteArray(), bool chunked = false)
{
    HttpReply reply;
    reply.status = status;
    reply.body = body;
    reply.chunked = chunked;
    return reply;
}

class DownloadTransfer : public ::testing::Test {
protected:
    void SetUp() override { folder = test::TestEnvironment::MakeFolder("download"); }

    // Runs the object to its end and records the order of its signals.
    void Run(DownloadConnect& download)
    {
        // All signals are connected before Start(), so an end reported from inside Start() is
        // recorded too. The connections last as long as the download object, so calling Run()
        // twice on one object would record each signal twice.
        QObject::connect(&download, &DownloadConnect::SigProgress,
                         [this](QString url, qint64 got, qint64 total) {
                             events << "progress";
                             progress.append({got, total});
                             EXPECT_EQ(url, download_url);
                         });
        QObject::connect(&download, &DownloadConnect::SigRedirect, [this](QString target) {
            events << "redirect";
            redirect = target;
        });
        QObject::connect(&download, &DownloadConnect::SigFinished, [this](bool ok, QString, QString) {
            events << (ok ? "finished:true" : "finished:false");
        });
        download.Start();
        // Waits for exactly one entry that contains "finished", whether true or false. An entry
        // left over from an earlier run would satisfy this at once, before the new download has
        // ended.
        ASSERT_TRUE(WaitUntil([&] { return events.filter("finished").size() == 1; }));
    }

    QByteArrayList Methods() const
    {
        QByteArrayList methods;
        for (const auto& request : stub.Requests())
            methods << request.method;
        // The methods stand in the order in which the stub lists its requests, so a test can
        // compare the whole sequence.
        return methods;
    }

    QString folder;
    HttpStub stub;
    // Uses stub in its initialiser, so stub must stay declared above it.
    QString download_url = stub.Url("/page.png");
    QString path() const { return folder + "/page.png"; }
    QStringList events;
    QList<QPair<qint64, qint64>> progress;
    QString redirect;
};

TEST_F(DownloadTransfer, ProgressUsesTheHeadSizeWhenTheGetAnnouncesNone)
{
    const QByteArray body(64, 'x');
    HttpReply head = Reply(200, body);  // a HEAD answer: Content-Length only
    stub.On("HEAD", "/page.png", head);
    // The GET reply carries no size, so the total of 64 in every progress step can only come from
    // the HEAD reply.
    stub.On("GET", "/page.png", Reply(200, body, /*chunked=*/true));
    DownloadConnect download(download_url, path());
    Run(download);

    EXPECT_EQ(events.last(), "finished:true");
    ASSERT_FALSE(progress.isEmpty());
    for (const auto& step : progress)
        EXPECT_EQ(step.second, 64);
    EXPECT_EQ(progress.last().first, 64);
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), body);
    EXPECT_EQ(Methods(), (QByteArrayList{"HEAD", "GET"}));
}

TEST_F(DownloadTransfer, NoSizeAnywhereGivesNoProgressButSuccess)
{
    // Without a method the reply serves HEAD and GET alike, so neither announces a size. With no
    // total to report, no progress signal is expected, and the single event is the successful end.
    stub.On("/page.png", Reply(200, "fourteen bytes", /*chunked=*/true));
    DownloadConnect download(download_url, path());
    Run(download);

    EXPECT_EQ(events, QStringList{"finished:true"});
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "fourteen bytes");
}

TEST_F(DownloadTransfer, RedirectStatusesAreReportedResolvedAndLeaveNoFile)
{
    struct Case {
        int status;
        QByteArray location;
        QString expected;  // empty: not a redirect
    };
    // Relative targets are resolved against /page.png: "other.png" replaces the last part and
    // gives /other.png, "../up.png" cannot climb above the root and gives /up.png, and the space
    // in "page 2.png" becomes %20. An absolute address stays as it is. Status 304 is in the 3xx
    // range but is no redirect, so its Location is ignored and the download ends well.
    const QList<Case> cases = {
        {302, "/moved/page 2.png", stub.Url("/moved/page%202.png")},
        {301, "other.png", stub.Url("/other.png")},
        {303, "http://127.0.0.1:1/abs.png", "http://127.0.0.1:1/abs.png"},
        {307, "../up.png", stub.Url("/up.png")},
        {308, "/p8.png", stub.Url("/p8.png")},
        {304, "/not-followed.png", QString()},
    };
    stub.On("HEAD", "/page.png", Reply(200));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        events.clear();
        redirect.clear();
        HttpReply get = Reply(c.status);
        get.headers.append({"Location", c.location});
        stub.On("GET", "/page.png", get);
        DownloadConnect download(download_url, path());
        Run(download);
        if (c.expected.isEmpty()) {
            EXPECT_EQ(events, QStringList{"finished:true"});
        } else {
            // The redirect is reported first, and the download then ends as failed, because the
            // object leaves it to its user to fetch the new address.
            EXPECT_EQ(events, (QStringList{"redirect", "finished:false"}));
            EXPECT_EQ(redirect, c.expected);
            EXPECT_FALSE(QFile::exists(path()));
        }
    }
}

TEST_F(DownloadTransfer, RefusedHeadEndsWithoutGetAndLeavesTheFileAlone)
{
    {
        // The inner block closes the file, so "kept" is on disk before the download starts.
        QFile old(path());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("kept");
    }
    stub.On("HEAD", "/page.png", Reply(405));
    stub.On("GET", "/page.png", Reply(200, "new"));
    DownloadConnect download(download_url, path());
    Run(download);

    EXPECT_EQ(events, QStringList{"finished:false"});
    // After a refused HEAD the GET is not sent, although the stub would answer it, and the target
    // is not opened for writing. That is why the old content survives.
    EXPECT_EQ(Methods(), QByteArrayList{"HEAD"});
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "kept");
}

TEST_F(DownloadTransfer, FailedGetAndUnwritableTargetLeaveNoFile)
{
    stub.On("HEAD", "/page.png", Reply(200));
    stub.On("GET", "/page.png", Reply(500, "server error text"));
    DownloadConnect failing(download_url, path());
    Run(failing);
    EXPECT_EQ(events.last(), "finished:false");
    // The text of the 500 reply must not stay behind as if it were the page.
    EXPECT_FALSE(QFile::exists(path()));

    events.clear();
    const int before = stub.Requests().size();
    DownloadConnect unwritable(download_url, folder + "/no such folder/page.png");
    Run(unwritable);
    EXPECT_EQ(events, QStringList{"finished:false"});
    // The target is opened after the HEAD and before the GET, so a missing folder costs one
    // request and no transfer.
    EXPECT_EQ(stub.Requests().size(), before + 1);  // the HEAD, no GET
}

TEST_F(DownloadTransfer, StopMidDownloadRemovesThePartialFile)
{
    HttpReply slow = Reply(200, QByteArray(70, 'y'), /*chunked=*/true);
    slow.chunk_pause_ms = 150;
    // The HEAD announces 70 bytes, so progress is reported although the chunked GET gives no size.
    stub.On("HEAD", "/page.png", Reply(200, QByteArray(70, 'y')));
    stub.On("GET", "/page.png", slow);
    DownloadConnect download(download_url, path());
    QObject::connect(&download, &DownloadConnect::SigProgress, &download, [&](QString, qint64 got, qint64) {
        // Acts only on a partial state, for example 7 of 70 bytes. The file already exists under
        // its final name at this point, so Stop() has something to remove. Stop() is called from
        // inside a signal of the object, which must still end with exactly one finished signal.
        if (got > 0 && got < 70) {
            EXPECT_TRUE(QFile::exists(path()));
            download.Stop();
        }
    });
    Run(download);

    EXPECT_EQ(events.filter("finished"), QStringList{"finished:false"});
    EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(DownloadTransfer, SavePathsThatLeaveTheirFolderAreRefusedWithoutRequest)
{
    // Each target breaks the path rules in one way: climbing with "..", an empty part, a
    // backslash, a drive-like colon, a "." part, an embedded null character and an empty path.
    const QStringList unsafe = {folder + "/courseware/../../escape.png",
                                folder + "//etc/passwd",
                                folder + "/a\\b.png",
                                folder + "/C:x.png",
                                folder + "/./x.png",
                                folder + "/page.png" + QChar(0) + "x",
                                QString()};
    // The stub would answer with success, so a failure below comes from the path and not from the
    // server.
    stub.On("/page.png", Reply(200, "data"));
    for (const QString& target : unsafe) {
        SCOPED_TRACE(target.toStdString());
        events.clear();
        DownloadConnect download(download_url, target);
        Run(download);
        EXPECT_EQ(events, QStringList{"finished:false"});
    }
    EXPECT_TRUE(stub.Requests().isEmpty());
}

TEST_F(DownloadTransfer, OnlyHttpAddressesAreFetched)
{
    const QString source = folder + "/local.png";
    {
        // The file really exists, so a file: address would yield data if that scheme were
        // accepted.
        QFile local(source);
        ASSERT_TRUE(local.open(QIODevice::WriteOnly));
        local.write("local bytes");
    }
    const QStringList addresses = {QUrl::fromLocalFile(source).toString(), "data:text/plain,inline",
                                   "qrc:/page.png", "ftp://127.0.0.1/page.png", QString()};
    for (const QString& address : addresses) {
        SCOPED_TRACE(address.toStdString());
        events.clear();
        DownloadConnect download(address, path());
        Run(download);
        EXPECT_EQ(events, QStringList{"finished:false"});
        EXPECT_FALSE(QFile::exists(path()));
    }
}

TEST_F(DownloadTransfer, StalledServerEndsWithFailureAfterTheTransferTimeOut)
{
    // Allows 300 ms of silence. The stub stays silent for 4000 ms, so the 2500 ms bounds below
    // hold only if the time-out ends the transfer.
    NetworkExchange::SetTransferTimeout(300);
    HttpReply stalled_head = Reply(200);
    stalled_head.delay_ms = 4000;
    stub.On("HEAD", "/page.png", stalled_head);
    HttpReply stalled_get = Reply(200, QByteArray(70, 'y'), /*chunked=*/true);
    stalled_get.chunk_pause_ms = 4000;
    stub.On("GET", "/other.png", stalled_get);
    // This HEAD answers without delay, so the second run spends its time stalled in the GET.
    stub.On("HEAD", "/other.png", Reply(200));
    QElapsedTimer clock;
    clock.start();
    DownloadConnect head(download_url, path());
    Run(head);
    const qint64 head_ms = clock.restart();
    events.clear();
    // Run() compares the address in each progress signal with download_url, so the member is
    // changed rather than passing another address to the object alone.
    download_url = stub.Url("/other.png");
    DownloadConnect get(download_url, path());
    Run(get);
    const qint64 get_ms = clock.elapsed();
    // Reached even when Run() fails, because its ASSERT returns from Run() only. Without this line
    // later tests would keep the 300 ms limit.
    NetworkExchange::SetTransferTimeout(30000);

    EXPECT_LT(head_ms, 2500);
    EXPECT_LT(get_ms, 2500);
    EXPECT_EQ(events.last(), "finished:false");
    EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(DownloadTransfer, TricklingServerFailsAtTheDeadline)
{
    // Grants 300 ms plus one second for each 1000 bytes moved. The stub sends 7 bytes every 40 ms,
    // about 175 bytes a second, so the allowance runs out after roughly 0.4 s with some 60 bytes
    // moved. The whole body would take more than 11 s.
    NetworkExchange::SetFileDeadline({300, 1000});
    stub.On("HEAD", "/page.png", Reply(200));
    HttpReply trickle = Reply(200, QByteArray(2000, 't'), /*chunked=*/true);
    trickle.chunk_pause_ms = 40;
    stub.On("GET", "/page.png", trickle);
    QElapsedTimer clock;
    clock.start();
    DownloadConnect download(download_url, path());
    Run(download);
    const qint64 elapsed = clock.elapsed();
    NetworkExchange::SetFileDeadline({120000, 4096});

    EXPECT_LT(elapsed, 3000);
    EXPECT_EQ(events.last(), "finished:false");
    EXPECT_FALSE(QFile::exists(path()));
}

}  // namespace
}  // namespace velqo
