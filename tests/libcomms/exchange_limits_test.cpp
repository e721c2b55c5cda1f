// What bounds an exchange of the engine: the reply limit, the overall
// deadline, redirect loops, streaming of downloads and shutdown.
#include "libcomms/detached_workers.h"
#include "libcomms/http_client_qt_impl.h"
#include "libcomms/http_method_connects.h"
#include "libcomms/network_exchange.h"

#include "tests/libcomms/comms_test_support.h"
#include "tests/support/http_stub.h"
#include "tests/support/test_environment.h"
#include "tests/support/wait_until.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <string>

namespace velqo {
namespace {

using test::HttpReply;
using test::HttpStub;
using test::JsonObjectOf;
using test::WaitUntil;

// A chunked body comes without a size announced beforehand, so a limit on it can act only on the
// bytes that have arrived.
HttpReply Body(const QByteArray& body, bool chunked = false)
{
    HttpReply reply;
    reply.body = body;
    reply.chunked = chunked;
    return reply;
}

// A body that comes 7 bytes every pause_ms: never silent for long, so only
// an overall deadline ends it early.
HttpReply Trickle(int bytes, int pause_ms)
{
    // The body is chunked, and its length sets the time it takes: 2000 bytes at 40 ms are 286
    // pieces, or more than 11 s.
    HttpReply reply = Body(QByteArray(bytes, 't'), true);
    reply.chunk_pause_ms = pause_ms;
    return reply;
}

class ExchangeLimits : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The limits are static and outlive the fixture. TearDown() also runs after a failed
        // assertion, so a test may lower them without restoring them itself. Setting 0 is meant to
        // bring back the default that TheDefaultLimitIs64MiB reads.
        NetworkExchange::SetReplyLimit(0);
        NetworkExchange::SetApiDeadline({120000, 0});
        NetworkExchange::SetFileDeadline({120000, 4096});
    }

    std::string Url(const char* path) { return stub.Url(path).toStdString(); }

    std::string Get(const char* path)
    {
        // Get() blocks until the exchange has ended, so its outcome, reply or error JSON, can be
        // read at once.
        engine.Get(Url(path).c_str());
        return Text();
    }

    std::string Post(const char* path)
    {
        engine.PostJson(Url(path).c_str(), "{}", 2);
        return Text();
    }

    std::string Text()
    {
        const std::vector<char>& body = engine.LastResponse()->body();
        return std::string(body.begin(), body.end());
    }

    // A missing or non-numeric code also reads as 0.
    static int Code(const std::string& body) { return JsonObjectOf(body).value("code").toInt(); }

    HttpStub stub;
    HttpClientQtImpl engine;
};

TEST_F(ExchangeLimits, RepliesOverTheLimitAreRequestErrors)
{
    // The limit is inclusive: 100 bytes pass and 101 fail. Both sizes are served with and without
    // an announced length, since an oversized reply must be caught in either form.
    NetworkExchange::SetReplyLimit(100);
    const QByteArray at_limit(100, 'a');
    const QByteArray over_limit(101, 'b');
    stub.On("/at", Body(at_limit));
    stub.On("/over", Body(over_limit));
    stub.On("/at-chunked", Body(at_limit, true));
    stub.On("/over-chunked", Body(over_limit, true));

    EXPECT_EQ(Get("/at"), at_limit.toStdString());
    EXPECT_EQ(Get("/at-chunked"), at_limit.toStdString());
    EXPECT_EQ(Post("/at"), at_limit.toStdString());
    for (const char* path : {"/over", "/over-chunked"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(Code(Get(path)), 600) << Text();
        EXPECT_EQ(Code(Post(path)), 600) << Text();
    }
}

TEST_F(ExchangeLimits, TheDefaultLimitIs64MiB)
{
    EXPECT_EQ(NetworkExchange::ReplyLimit(), 64LL * 1024 * 1024);
    // One byte over the limit. The message below is cut to 200 characters, so a failure does not
    // print the whole body.
    stub.On("/huge", Body(QByteArray(64 * 1024 * 1024 + 1, 'h')));
    EXPECT_EQ(Code(Get("/huge")), 600) << Text().substr(0, 200);
}

TEST_F(ExchangeLimits, ATricklingServerEndsInATimeOut)
{
    // With a rate of 0 the bytes that arrive buy no extra time, so each exchange ends after about
    // 300 ms. Both together must stay under 3000 ms, far less than the 11 s of one full body.
    NetworkExchange::SetApiDeadline({300, 0});
    stub.On("/trickle", Trickle(2000, 40));
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(Code(Get("/trickle")), 602) << Text();
    EXPECT_EQ(Code(Post("/trickle")), 602) << Text();
    EXPECT_LT(clock.elapsed(), 3000);
    // The idle time-out alone never strikes: data keeps coming.
    EXPECT_EQ(NetworkExchange::TransferTimeout(), 30000);
}

TEST_F(ExchangeLimits, ATricklingDownloadFailsAndLeavesNoFile)
{
    // Allows 300 ms plus 1 ms for each byte, while the stub delivers only about 175 bytes a
    // second, so the deadline is soon overtaken.
    NetworkExchange::SetFileDeadline({300, 1000});
    stub.On("/trickle", Trickle(2000, 40));
    const QString folder = test::TestEnvironment::MakeFolder("trickle");
    const std::string target = (folder + "/page.png").toStdString();
    QElapsedTimer clock;
    clock.start();
    engine.DownloadToFile(Url("/trickle").c_str(), target.c_str());
    EXPECT_LT(clock.elapsed(), 4000);
    const QJsonObject result = JsonObjectOf(Text());
    EXPECT_EQ(result.value("code").toInt(), 508) << Text();
    EXPECT_EQ(result.value("message").toString(), "download error") << Text();
    // Looks at the whole folder and not just at the target, so a partial file under another name
    // would be noticed too.
    EXPECT_TRUE(QDir(folder).isEmpty());
}

TEST_F(ExchangeLimits, DeadlinesGrowWithTheBytesMoved)
{
    // The allowance is the fixed part in ms plus the time the moved bytes take at the given rate
    // in bytes per second. For 4096 * 60 bytes at 4096 that is 120000 + 60000 = 180000, and for
    // 1500 bytes at 1000 it is 300 + 1500 = 1800. A rate of 0 adds nothing. In the last case 2^62
    // * 1000 would not fit in 64 bits, so the cap must apply.
    const struct {
        TransferDeadline deadline;
        qint64 moved;
        qint64 allowed_ms;
    } cases[] = {
        {{120000, 0}, 1LL << 30, 120000},         // fixed
        {{120000, 4096}, 0, 120000},              // nothing moved yet
        {{120000, 4096}, 4096 * 60, 180000},      // a minute more
        {{300, 1000}, 1500, 1800},                // fractions of a second count
        {{0, 1}, 1LL << 62, 1000000000000000LL},  // capped, no overflow
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.deadline.AllowedMs(c.moved), c.allowed_ms) << c.moved;
}

TEST_F(ExchangeLimits, RedirectLoopsAreRequestErrors)
{
    HttpReply loop;
    // One loop points at itself; the other goes from /ping to /pong and back, with an absolute
    // address one way and a relative one the other.
    loop.redirect_to = stub.Url("/loop").toUtf8();
    loop.body = "loop page";
    stub.On("/loop", loop);
    HttpReply ping;
    ping.status = 301;
    ping.headers = {{"Location", stub.Url("/pong").toUtf8()}};
    stub.On("/ping", ping);
    HttpReply pong;
    pong.status = 302;
    pong.headers = {{"Location", "/ping"}};
    stub.On("/pong", pong);

    for (const char* path : {"/loop", "/ping"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(Code(Get(path)), 600) << Text();
        EXPECT_TRUE(JsonObjectOf(Text()).value("hasError").toBool());
    }
}

// The largest file this process has open in folder now, by its open file
// descriptors: a file being saved has no name there until it is complete.
qint64 LargestOpenFileIn(const QString& folder)
{
    qint64 largest = 0;
    for (const QFileInfo& fd : QDir("/proc/self/fd").entryInfoList(QDir::Files | QDir::System)) {
        // Each entry is a link to the open file. The added slash keeps out a neighbouring folder
        // whose name merely starts the same way. The size is that of the file behind the link,
        // which can be read even when that file has no name in the folder.
        if (fd.symLinkTarget().startsWith(folder + "/"))
            largest = std::max(largest, fd.size());
    }
    return largest;
}

TEST_F(ExchangeLimits, DownloadsAreWrittenAsTheyArrive)
{
    // Far past the reply limit: downloads are never held in memory.
    NetworkExchange::SetReplyLimit(50);
    const QByteArray body(280, 'd');
    HttpReply paced = Body(body, true);
    // 40 pieces at 10 ms take about 400 ms, which gives the 5 ms timer many chances to look.
    paced.chunk_pause_ms = 10;  // 40 pieces
    stub.On("/paced", paced);
    const QString folder = test::TestEnvironment::MakeFolder("streamed");
    const QString target = folder + "/page.png";

    // Looks at the folder while the blocking download runs.
    qint64 largest_partial = 0;
    bool target_seen_early = false;
    QTimer look;
    // The timer fires during DownloadToFile() because the blocking call keeps the event loop of
    // this thread running.
    QObject::connect(&look, &QTimer::timeout, [&] {
        target_seen_early = target_seen_early || QFile::exists(target);
        const qint64 open = LargestOpenFileIn(folder);
        // A size equal to the whole body is ignored, so only a truly partial file counts as proof
        // of streaming.
        if (open < body.size())
            largest_partial = std::max(largest_partial, open);
    });
    look.start(5);
    engine.DownloadToFile(Url("/paced").c_str(), target.toUtf8().constData());
    look.stop();

    EXPECT_EQ(Code(Text()), 0) << Text();
    EXPECT_GT(largest_partial, 0);    // on disk before the end
    EXPECT_FALSE(target_seen_early);  // and put in place only when complete
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), body);
    // Hidden files are counted as well, so nothing temporary may remain beside the page.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// A callback that holds its worker until released.
class HoldingCallback : public HttpConnCallback {
public:
    // Keeps a reference only, so the flag must live until the worker has left handle().
    explicit HoldingCallback(std::atomic<bool>& release) : release_(release) {}
    void handle(const std::string&) override
    {
        // Polls every 5 ms, so the worker moves on shortly after the flag is set.
        while (!release_)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

private:
    std::atomic<bool>& release_;
};

TEST_F(ExchangeLimits, AShutdownThatTimesOutLeavesNetworkingUsable)
{
    stub.On("/api", Body("fine"));
    std::atomic<bool> release{false};
    {
        // The connect object goes out of scope at the end of this block while its worker may still
        // be running.
        HttpGetConnect get(Url("/api"));
        get.setRespCallback(new HoldingCallback(release));
        get.connect_async();
    }
    // Makes sure the worker has sent its request. It cannot finish before release is set, so
    // Shutdown(100) has to run out of time and return false.
    ASSERT_TRUE(stub.WaitForRequests(1));
    EXPECT_FALSE(DetachedWorkers::Instance().Shutdown(100));

    // A shutdown that gave up must leave networking working, so a new blocking exchange still gets
    // its reply.
    HttpGetConnect again(Url("/api"));
    again.connect();
    EXPECT_EQ(again.getResponse(), "fine");

    release = true;
    // The worker reads release by reference, so it must have ended before this test returns and
    // the flag goes away.
    EXPECT_TRUE(WaitUntil([] { return DetachedWorkers::Instance().Running() == 0; }));
}

}  // namespace
}  // namespace velqo
