// The engine's exchanges on one thread share one network access manager:
// connections are kept alive between them, and a server that drops such a
// connection changes nothing a caller sees.
#include "libcomms/detached_workers.h"
#include "libcomms/http_client_qt_impl.h"
#include "libcomms/thread_network.h"

#include "tests/libcomms/comms_test_support.h"
#include "tests/support/http_stub.h"
#include "tests/support/test_environment.h"
#include "tests/support/wait_until.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>

namespace velqo {
namespace {

using test::HttpReply;
using test::HttpStub;
using test::KeptAlive;
using test::WaitUntil;

std::string BodyOf(HttpClientBase& engine)
{
    const std::vector<char>& body = engine.LastResponse()->body();
    return std::string(body.begin(), body.end());
}

class ConnectionReuse : public ::testing::Test {
protected:
    void SetUp() override
    {
        HttpReply ok;
        ok.body = R"({"hasError":false,"code":0})";
        stub.On("/api", ok);
        HttpReply moved;
        moved.redirect_to = "/api";
        stub.On("/moved", moved);
        HttpReply file;
        file.body = "file bytes";
        stub.On("/file", file);
        HttpReply login_cookie = ok;
        login_cookie.headers = {{"Set-Cookie", "session=s1; Path=/"}};
        stub.On("/login", login_cookie);
        folder = test::TestEnvironment::MakeFolder("reuse");
    }

    std::string Url(const char* path) { return stub.Url(path).toStdString(); }

    // Every kind of exchange once, each through a fresh engine as request
    // objects make them; the bodies in order.
    std::vector<std::string> Script()
    {
        std::vector<std::string> bodies;
        auto run = [&bodies](const std::function<void(HttpClientQtImpl&)>& exchange) {
            HttpClientQtImpl engine;
            exchange(engine);
            bodies.push_back(BodyOf(engine));
        };
        run([&](HttpClientQtImpl& e) { e.Get(Url("/api").c_str()); });
        run([&](HttpClientQtImpl& e) { e.PostJson(Url("/login").c_str(), "{}", 2); });
        run([&](HttpClientQtImpl& e) { e.Get(Url("/missing").c_str()); });
        run([&](HttpClientQtImpl& e) { e.Get(Url("/moved").c_str()); });
        run([&](HttpClientQtImpl& e) { e.PostJson(Url("/api").c_str(), R"({"a":1})", 7); });
        const std::string target = (folder + "/f.bin").toStdString();
        QFile::remove(QString::fromStdString(target));
        run([&](HttpClientQtImpl& e) { e.DownloadToFile(Url("/file").c_str(), target.c_str()); });
        return bodies;
    }

    HttpStub stub;
    QString folder;
};

TEST_F(ConnectionReuse, SequentialExchangesShareAConnection)
{
    for (int i = 0; i < 5; ++i)
        Script();
    EXPECT_GE(stub.Requests().size(), 35);
    // Following a redirect sometimes costs Qt its connection (and a second
    // GET); otherwise one connection serves them all.
    EXPECT_LE(stub.Connections(), 6);
}

TEST_F(ConnectionReuse, DroppedIdleConnectionsChangeNoResult)
{
    const std::vector<std::string> expected = Script();
    ASSERT_EQ(expected.size(), 6u);
    EXPECT_EQ(test::JsonObjectOf(expected[2]).value("code").toInt(), 600);
    for (KeptAlive mode : {KeptAlive::kCloseWhenIdle, KeptAlive::kDropNextRequest}) {
        SCOPED_TRACE(static_cast<int>(mode));
        stub.SetKeptAlive(mode);
        EXPECT_EQ(Script(), expected);
        // Again after a pause, when the client has seen the close.
        WaitUntil([] { return false; }, 50);
        EXPECT_EQ(Script(), expected);
        // An upload cannot be sent twice: it goes on a connection of its own.
        HttpClientQtImpl upload;
        std::map<std::string, std::string> args{{"token", "t"}};
        upload.UploadFile(Url("/api").c_str(), (folder + "/f.bin").toUtf8().constData(), args);
        EXPECT_EQ(BodyOf(upload), R"({"hasError":false,"code":0})");
    }
    EXPECT_GT(stub.Connections(), 20);  // the server really closed them
}

TEST_F(ConnectionReuse, NoCookieCarriesOverToLaterExchanges)
{
    Script();
    for (const test::CapturedRequest& request : stub.Requests())
        EXPECT_FALSE(request.headers.contains("cookie")) << request.path.constData();
}

TEST_F(ConnectionReuse, EachWorkerHasItsOwnManagerGoneWithIt)
{
    QNetworkAccessManager* mine = ThreadNetwork::Manager();
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(ThreadNetwork::Manager(), mine);

    std::atomic<QNetworkAccessManager*> theirs{nullptr};
    std::atomic<bool> gone_on_worker{false};
    std::atomic<bool> answered{false};
    DetachedWorkers::Instance().Start([&] {
        HttpClientQtImpl engine;
        engine.Get(Url("/api").c_str());
        answered = BodyOf(engine) == R"({"hasError":false,"code":0})";
        QNetworkAccessManager* manager = ThreadNetwork::Manager();
        const std::thread::id worker = std::this_thread::get_id();
        QObject::connect(manager, &QObject::destroyed, [&gone_on_worker, worker] {
            gone_on_worker = std::this_thread::get_id() == worker;
        });
        theirs = manager;
    });
    ASSERT_TRUE(WaitUntil([] { return DetachedWorkers::Instance().Running() == 0; }));
    EXPECT_TRUE(answered);
    EXPECT_NE(theirs.load(), mine);
    EXPECT_TRUE(gone_on_worker);
    EXPECT_EQ(ThreadNetwork::Manager(), mine);  // the application thread keeps its own
}

TEST_F(ConnectionReuse, ReleaseMakesANewManagerOnNextUse)
{
    HttpClientQtImpl engine;
    engine.Get(Url("/api").c_str());
    const int connections = stub.Connections();
    ThreadNetwork::Release();
    EXPECT_FALSE(ThreadNetwork::HasManager());
    engine.Get(Url("/api").c_str());
    EXPECT_TRUE(ThreadNetwork::HasManager());
    EXPECT_EQ(BodyOf(engine), R"({"hasError":false,"code":0})");
    EXPECT_EQ(stub.Connections(), connections + 1);  // the old connection went with the old manager
}

TEST_F(ConnectionReuse, TheApplicationThreadsManagerGoesBeforeTheApplication)
{
    QProcess child;
    child.start(NETWORK_TEARDOWN_CHILD, {stub.Url("/api")});
    ASSERT_TRUE(child.waitForFinished(10000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().constData();
    EXPECT_EQ(child.readAllStandardOutput().trimmed(), "status 200");
}

}  // namespace
}  // namespace velqo
