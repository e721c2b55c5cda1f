/*
 * Exercises the request objects (GET, POST, upload, download) end to end: each sends to a local
 * stub and answers through getResponse() and, if set, a callback it owns. connect() runs on the
 * caller's thread and delivers before it returns; connect_async() hands a copy and the callback
 * share to a worker from DetachedWorkers, so the caller's object may go at once. The central rule
 * is ownership: a callback is handled once per send and deleted once, when its last holder is
 * gone. CountingCallback records this in counters that must outlive the workers, so the
 * asynchronous tests wait before they end.
 */
#include "libcomms/detached_workers.h"
#include "libcomms/http_connect_base.h"
#include "libcomms/http_method_connects.h"
#include "libcomms/network_exchange.h"

#include "tests/libcomms/comms_test_support.h"
#include "tests/support/http_stub.h"
#include "tests/support/test_environment.h"
#include "tests/support/wait_until.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <string>
#include <system_error>
#include <thread>

namespace velqo {
namespace {

using test::CountingCallback;
using test::HttpReply;
using test::HttpStub;
using test::JsonObjectOf;
using test::WaitUntil;

class RequestObjects : public ::testing::Test {
protected:
    void SetUp() override
    {
        HttpReply reply;
        reply.body = R"({"hasError":false,"code":0,"message":"ok"})";
        stub.On("/api", reply);
    }

    // Waits for every worker to finish (the counts settle after delivery).
    static bool WorkersDone()
    {
        return WaitUntil([] { return DetachedWorkers::Instance().Running() == 0; });
    }

    std::string Url(const char* path) { return stub.Url(path).toStdString(); }

    HttpStub stub;
    // Each CountingCallback made with these counters writes to them until it is deleted, possibly
    // from a worker thread; a test that ended earlier would leave it a dangling reference.
    CountingCallback::Counters counts;
};

TEST_F(RequestObjects, BlockingSendDeliversBeforeReturningAndDeletesAtDestruction)
{
    {
        HttpGetConnect get(Url("/api?token=t"));
        get.setRespCallback(new CountingCallback(counts));
        get.connect();
        EXPECT_EQ(counts.handled, 1);
        EXPECT_EQ(counts.deleted, 0);
        EXPECT_EQ(counts.LastBody(), R"({"hasError":false,"code":0,"message":"ok"})");
        EXPECT_EQ(get.getResponse(), counts.LastBody());
        get.connect();  // a second blocking send delivers again
        EXPECT_EQ(counts.handled, 2);
        EXPECT_EQ(counts.handle_thread, std::this_thread::get_id());
    }
    EXPECT_EQ(counts.deleted, 1);
    EXPECT_TRUE(counts.deleted_after_handle);
}

TEST_F(RequestObjects, AsyncSendOutlivesTheCallersObject)
{
    {
        HttpPostConnect post(Url("/api"), R"({"token":"t"})");
        post.setRespCallback(new CountingCallback(counts));
        post.connect_async();
        EXPECT_TRUE(post.GetAsync());
    }
    // Deletion is the last thing that happens to a callback, so once it is counted the other
    // counters are final.
    ASSERT_TRUE(WaitUntil([&] { return counts.deleted == 1; }));
    EXPECT_TRUE(WorkersDone());
    EXPECT_EQ(counts.made, 1);
    EXPECT_EQ(counts.handled, 1);
    EXPECT_EQ(counts.deleted, 1);
    EXPECT_TRUE(counts.deleted_after_handle);
    EXPECT_NE(counts.handle_thread, std::this_thread::get_id());
    EXPECT_EQ(counts.LastBody(), R"({"hasError":false,"code":0,"message":"ok"})");
    EXPECT_EQ(stub.Requests().last().body, R"({"token":"t"})");
}

TEST_F(RequestObjects, ManyAsyncSendsEachDeliverOnce)
{
    constexpr int kSends = 20;
    for (int i = 0; i < kSends; ++i) {
        HttpGetConnect get(Url("/api?n=") + std::to_string(i));
        get.setRespCallback(new CountingCallback(counts));
        get.connect_async();
    }
    // Waiting for the deletions rather than for the handled count ensures that all 20 sends are
    // over; a second delivery would then show as handled above 20.
    ASSERT_TRUE(WaitUntil([&] { return counts.deleted == kSends; }, 20000));
    EXPECT_TRUE(WorkersDone());
    EXPECT_EQ(counts.handled, kSends);
    EXPECT_TRUE(counts.deleted_after_handle);
}

TEST_F(RequestObjects, AsyncSendWithoutCallbackStillRuns)
{
    {
        HttpGetConnect get(Url("/api?silent=1"));
        get.connect_async();
    }
    // With no callback to count, the request reaching the stub is the sign that the worker did its
    // job.
    EXPECT_TRUE(stub.WaitForRequests(1));
    EXPECT_TRUE(WorkersDone());
}

TEST_F(RequestObjects, CopiesShareButNeverDuplicateOwnership)
{
    {
        HttpGetConnect original(Url("/api"));
        original.setRespCallback(new CountingCallback(counts));
        HttpGetConnect copy(original);
        HttpGetConnect assigned;
        CountingCallback::Counters other_counts;
        assigned.setRespCallback(new CountingCallback(other_counts));
        // other_counts goes out of scope before assigned does, so the callback that writes to it
        // has to be deleted by this assignment.
        assigned = original;  // drops the only share of its own callback
        EXPECT_EQ(other_counts.deleted, 1);
        EXPECT_EQ(copy.getRespCallBack(), original.getRespCallBack());
        EXPECT_EQ(copy.getRequestType(), kRequestGet);
        copy.connect();
        original.connect();
        EXPECT_EQ(counts.handled, 2);
        EXPECT_EQ(counts.deleted, 0);
    }
    EXPECT_EQ(counts.deleted, 1);

    // The caller's object hands its share to the worker; a copy made before
    // keeps the callback alive until it goes too, but never deletes twice.
    CountingCallback::Counters async_counts;
    {
        HttpGetConnect original(Url("/api"));
        original.setRespCallback(new CountingCallback(async_counts));
        HttpGetConnect copy(original);
        original.connect_async();
        original.connect();  // no longer a holder: delivers nothing
        ASSERT_TRUE(WaitUntil([&] { return async_counts.handled == 1; }));
        EXPECT_TRUE(WorkersDone());
    }
    EXPECT_EQ(async_counts.handled, 1);
    EXPECT_EQ(async_counts.deleted, 1);
}

TEST_F(RequestObjects, NoWorkerThreadStillAnswersTheCallbackOnce)
{
    // Stands in for a system that cannot start another thread; connect_async() then has to answer
    // by itself.
    DetachedWorkers::Instance().SetLauncherForTesting([](std::function<void()>) -> std::thread {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    });
    {
        HttpGetConnect get(Url("/api"));
        get.setRespCallback(new CountingCallback(counts));
        get.connect_async();
    }
    // The worker registry is shared by the tests, so the throwing launcher must be gone before the
    // next one runs.
    DetachedWorkers::Instance().SetLauncherForTesting(nullptr);
    // Checked without waiting: the callback has been handled and deleted by the time the scope
    // above ends, with an error body and no request sent.
    EXPECT_EQ(counts.handled, 1);
    EXPECT_EQ(counts.deleted, 1);
    const QJsonObject body = JsonObjectOf(counts.LastBody());
    EXPECT_EQ(body.value("code").toInt(), 600);
    EXPECT_EQ(body.value("message").toString(), "request error");
    EXPECT_TRUE(stub.Requests().isEmpty());
}

TEST_F(RequestObjects, ShutdownAbortsRunningWorkers)
{
    HttpReply stalled;
    stalled.delay_ms = 20000;
    stub.On("/stalled", stalled);
    {
        HttpGetConnect get(Url("/stalled"));
        get.setRespCallback(new CountingCallback(counts));
        get.connect_async();
    }
    // Shutdown has to meet a transfer under way, so the test first waits until the stub has the
    // request.
    ASSERT_TRUE(stub.WaitForRequests(1));
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(DetachedWorkers::Instance().Shutdown(5000));
    // The reply would come only after 20 s and Shutdown may take up to 5 s; ending within 3 s
    // shows that the transfer was aborted and not waited for.
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_EQ(DetachedWorkers::Instance().Running(), 0);
    // An aborted request still answers its callback, as a request error, and both counters are
    // final when Shutdown returns.
    EXPECT_EQ(counts.handled, 1);
    EXPECT_EQ(counts.deleted, 1);
    EXPECT_EQ(JsonObjectOf(counts.LastBody()).value("code").toInt(), 600);

    // Sends work again after a completed shutdown.
    HttpGetConnect again(Url("/api"));
    again.connect();
    EXPECT_EQ(again.getResponse(), R"({"hasError":false,"code":0,"message":"ok"})");
}

TEST_F(RequestObjects, ArgumentsFollowTheAddRules)
{
    const QString folder = test::TestEnvironment::MakeFolder("args");
    QFile file(folder + "/log.zip");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("zip");
    file.close();

    HttpUploadFileConnect upload(Url("/api"), file.fileName().toStdWString());
    EXPECT_EQ(upload.getRequestType(), kRequestUploadFile);
    upload.addArg("token", "first");
    upload.addArg("", "ignored");
    upload.addArg(std::make_pair(std::string("token"), std::string("last")));
    upload.addArg(HttpUploadFileConnect::Args{{"courseUuid", "c"}, {"", "x"}});
    // An empty key is ignored, alone or inside a map, and a later value for a key replaces the
    // earlier one, so token ends as "last". courseUuid comes first although it was added later,
    // and the upload sends the arguments in that order with the file's bytes as the final part.
    EXPECT_EQ(upload.getArgs(), (HttpUploadFileConnect::Args{{"courseUuid", "c"}, {"token", "last"}}));
    upload.connect();
    const QList<test::MultipartPart> parts = stub.Requests().last().Parts();
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(parts[0].body, "c");
    EXPECT_EQ(parts[1].body, "last");
    EXPECT_EQ(parts[2].body, "zip");
}

TEST_F(RequestObjects, KindsAndFreshObjects)
{
    EXPECT_EQ(HttpGetConnect().getRequestType(), kRequestNone);
    EXPECT_EQ(HttpGetConnect("u").getRequestType(), kRequestGet);
    EXPECT_EQ(HttpPostConnect("u", "{}").getRequestType(), kRequestPost);
    EXPECT_EQ(HttpDownloadFileConnect("u", L"/tmp/x", "abc").getRequestType(), kRequestNone);
    HttpPostConnect fresh;
    EXPECT_EQ(fresh.getResponse(), "");
    EXPECT_EQ(fresh.getRespCallBack(), nullptr);
    fresh.connect();  // no URL: an error body, no crash
    EXPECT_EQ(JsonObjectOf(fresh.getResponse()).value("code").toInt(), 600);
}

TEST_F(RequestObjects, DownloadUsesTheDigestOnlyWhenGiven)
{
    const QString folder = test::TestEnvironment::MakeFolder("dl");
    HttpReply content;
    content.body = "bytes";
    stub.On("/file", content);
    const std::wstring path = (folder + "/f.bin").toStdWString();
    {
        // A wrong digest fails; without one the same bytes are accepted.
        HttpDownloadFileConnect verified(Url("/file"), path, "00000000000000000000000000000000");
        verified.connect();
        // A digest mismatch has its own code, 508, apart from the 600 of a request error; the
        // request itself succeeded.
        EXPECT_EQ(JsonObjectOf(verified.getResponse()).value("code").toInt(), 508);
        HttpDownloadFileConnect plain(Url("/file"), path, "");
        plain.connect();
        EXPECT_EQ(JsonObjectOf(plain.getResponse()).value("code").toInt(), 0);
    }
    // A path that is not valid wide text is reported, not thrown.
    HttpDownloadFileConnect bad(Url("/file"), std::wstring(1, static_cast<wchar_t>(0xD800)), "");
    bad.setRespCallback(new CountingCallback(counts));
    bad.connect();
    EXPECT_EQ(JsonObjectOf(counts.LastBody()).value("code").toInt(), 600);
}

// An API class that overrides process: the asynchronous copy is of the method
// class, so the worker runs the method class's own process.
class OverridingGet : public HttpGetConnect {
public:
    using HttpGetConnect::HttpGetConnect;
    // Static because the send runs on a copy and not on the object the test holds, and atomic
    // because a worker may write it while the test reads.
    static inline std::atomic<int> overridden_runs{0};

protected:
    void process() override { ++overridden_runs; }
};

TEST_F(RequestObjects, AsyncCopyRunsTheMethodClassProcess)
{
    {
        OverridingGet get(Url("/api"));
        get.setRespCallback(new CountingCallback(counts));
        get.connect_async();
    }
    ASSERT_TRUE(WaitUntil([&] { return counts.deleted == 1; }));
    EXPECT_EQ(OverridingGet::overridden_runs, 0);
    EXPECT_EQ(counts.LastBody(), R"({"hasError":false,"code":0,"message":"ok"})");
    EXPECT_TRUE(WorkersDone());
}

}  // namespace
}  // namespace velqo

namespace velqo {
namespace {

TEST(LegacyRequestBase, EachEngineHasOneOwner)
{
    HttpConnectBase base;
    EXPECT_EQ(base.GetHttpClient(), nullptr);
    EXPECT_EQ(base.GetConfigurator(), nullptr);
    EXPECT_EQ(base.GetUrl(), L"");
    base.SetRequestMethod(HttpConnectBase::kPost);
    base.Connection();
    HttpClientProxy* first = base.GetHttpClient();
    ASSERT_NE(first, nullptr);
    base.Connection();  // replaces, never leaks or shares
    ASSERT_NE(base.GetHttpClient(), nullptr);

    HttpConnectBase copy(base);
    // The copy takes the settings, here the method, but not the engine; sharing the pointer would
    // break the rule of one owner.
    EXPECT_EQ(copy.GetHttpClient(), nullptr);
    EXPECT_EQ(copy.GetRequestMethod(), HttpConnectBase::kPost);
    HttpConnectBase assigned;
    assigned.Connection();
    assigned = base;
    // assigned already had an engine of its own; assignment must not swap it for the one that base
    // owns.
    EXPECT_NE(assigned.GetHttpClient(), base.GetHttpClient());
}

}  // namespace
}  // namespace velqo
