/*
 * Tests the TCP channel from ClientProxy down to the socket, against a local TcpStub, with
 * RecordingHandler noting the events. A connect attempt that runs to its end gives one OnConnected
 * report, with status 0 for success and 2 for refusal or time-out; received text comes in through
 * HandleData and a close by the peer through OnDisconnected. Connection() reports before it
 * returns, while ConnectionAsync(), reading and queued sends need the event loop, so the tests run
 * it with WaitUntil and Settle. A handler must outlive the proxy that points to it. The last tests
 * call the callback codes and text helpers directly.
 */
#include "libbedrock/api/session_records.h"
#include "libcomms/client_network_configurator.h"
#include "libcomms/client_proxy.h"
#include "libcomms/client_proxy_handler.h"
#include "libcomms/receive_task.h"
#include "libcomms/sender.h"
#include "libcomms/socket_client.h"

#include "tests/support/tcp_stub.h"
#include "tests/support/wait_until.h"

#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velqo {
namespace {

using test::Settle;
using test::TcpStub;
using test::WaitUntil;
using Numbers = std::pair<uint64_t, uint64_t>;

class RecordingHandler : public ClientProxyHandlerImpl {
public:
    void OnConnected(uint64_t status, uint64_t detail) override { connected.emplace_back(status, detail); }
    void OnDisconnected(uint64_t status, uint64_t detail) override
    {
        disconnected.emplace_back(status, detail);
    }
    void OnLoggedIn(uint64_t status, uint64_t detail) override { logged_in.emplace_back(status, detail); }
    void OnLoggedOut(uint64_t status, uint64_t detail) override { logged_out.emplace_back(status, detail); }
    void HandleData(std::string data) override { received.push_back(std::move(data)); }

    // Total of all recorded events; comparing it with an expected number shows that nothing else
    // was reported.
    int Calls() const
    {
        return static_cast<int>(connected.size() + disconnected.size() + logged_in.size() +
                                logged_out.size() + received.size());
    }

    std::vector<Numbers> connected, disconnected, logged_in, logged_out;
    std::vector<std::string> received;
};

// A loopback listener whose accept queue is full, so a further connect is
// neither accepted nor refused: the client waits until its time-out.
class StalledListener {
public:
    // The port is left at zero, so bind picks a free one and getsockname writes it back into
    // address for the fillers. With a backlog of 0 Linux queues one connection; three fillers are
    // more than enough, and they are non-blocking because those beyond the queue would otherwise
    // hang in connect. The short sleep lets their handshakes reach the queue.
    StalledListener()
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length);
        ::listen(listener_, 0);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        for (int i = 0; i < 3; ++i) {
            const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
            fillers_.push_back(filler);
        }
        QThread::msleep(50);
    }
    ~StalledListener()
    {
        for (int filler : fillers_)
            ::close(filler);
        ::close(listener_);
    }
    quint16 Port() const { return port_; }

private:
    int listener_ = -1;
    quint16 port_ = 0;
    std::vector<int> fillers_;
};

class ServerChannel : public ::testing::Test {
protected:
    ServerChannel() : proxy(std::make_unique<ClientProxy>(&handler)) {}

    void Point(quint16 port)
    {
        ClientNetworkConfigurator configurator("127.0.0.1", port);
        proxy->SetNetworkConfigurator(configurator);
    }

    // Connects to the stub and waits until the stub holds the connection.
    void ConnectToStub()
    {
        Point(stub.Port());
        proxy->Connection();
        // Compares the whole list, so a test that has already recorded a connect result must clear
        // connected before calling this.
        ASSERT_EQ(handler.connected, std::vector<Numbers>{Numbers(0, 0)});
        // The client can count as connected before the stub has accepted, and Write or
        // CloseClients on the stub need the accepted connection.
        ASSERT_TRUE(stub.WaitForConnections(1));
    }

    // Lets pending events arrive, for checks that nothing more happens.
    TcpStub stub;
    RecordingHandler handler;
    // Declared after handler and stub, so it is destroyed first, while the handler it points to
    // still exists.
    std::unique_ptr<ClientProxy> proxy;
};

TEST_F(ServerChannel, ConnectReportsSuccessBeforeReturningAndKeepsAnExistingConnection)
{
    ConnectToStub();
    proxy->Connection();
    Settle(100);
    EXPECT_EQ(handler.connected.size(), 1u);
    EXPECT_EQ(stub.ConnectionCount(), 1);
    EXPECT_EQ(handler.Calls(), 1);
}

TEST_F(ServerChannel, RefusalIsReportedWellBeforeTheTimeOutAndTheSocketStaysUsable)
{
    Point(TcpStub::UnusedPort());
    QElapsedTimer clock;
    clock.start();
    proxy->Connection();
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_EQ(handler.connected, std::vector<Numbers>{Numbers(2, 0)});

    // After the failed attempt the same proxy must still be able to connect.
    handler.connected.clear();
    ConnectToStub();
}

TEST_F(ServerChannel, UnansweredConnectTimesOutAndTheSocketStaysUsable)
{
    StalledListener stalled;
    proxy->SetConnectTimeout(300);
    Point(stalled.Port());
    QElapsedTimer clock;
    clock.start();
    proxy->Connection();
    // The lower bound proves that the attempt really waited for its 300 ms, with some slack for
    // the timer, and was not refused early.
    EXPECT_GE(clock.elapsed(), 250);
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_EQ(handler.connected, std::vector<Numbers>{Numbers(2, 0)});

    handler.connected.clear();
    ConnectToStub();
}

TEST_F(ServerChannel, AsynchronousConnectGivesTheSameEventsFromTheEventLoop)
{
    StalledListener stalled;
    const struct {
        const char* name;
        quint16 port;
        uint64_t status;
    } cases[] = {
        {"listening", stub.Port(), 0},
        {"refused", TcpStub::UnusedPort(), 2},
        {"unanswered", stalled.Port(), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingHandler events;
        ClientProxy channel(&events);
        channel.SetConnectTimeout(300);
        ClientNetworkConfigurator configurator("127.0.0.1", c.port);
        channel.SetNetworkConfigurator(configurator);
        QElapsedTimer clock;
        clock.start();
        channel.ConnectionAsync();
        // Returning well within the 300 ms time-out shows that the call does not wait for the
        // result, and no event may arrive before the event loop runs.
        EXPECT_LT(clock.elapsed(), 200);
        EXPECT_EQ(events.Calls(), 0);
        ASSERT_TRUE(WaitUntil([&] { return !events.connected.empty(); }, 3000));
        Settle(500);  // past the time-out: no second report
        EXPECT_EQ(events.connected, std::vector<Numbers>{Numbers(c.status, 0)});
        EXPECT_EQ(events.Calls(), 1);
    }
}

TEST_F(ServerChannel, NewAttemptReplacesOneUnderWayWithoutReportingIt)
{
    StalledListener stalled;
    proxy->SetConnectTimeout(300);
    Point(stalled.Port());
    proxy->ConnectionAsync();
    // ConnectToStub expects exactly one report, so the dropped attempt must stay silent; the 500
    // ms afterwards run past the time-out it had.
    ConnectToStub();
    Settle(500);
    EXPECT_EQ(handler.connected, std::vector<Numbers>{Numbers(0, 0)});
}

TEST_F(ServerChannel, ChunksAreHandedOnAsTheyArriveAndCutAtTheFirstNul)
{
    ConnectToStub();
    stub.Write(R"({"a":1})");
    stub.Write(R"({"b":2})");
    // msleep, unlike Settle, does not run the event loop, so the client cannot read the first
    // write by itself.
    QThread::msleep(50);  // both writes are in before the client reads
    ASSERT_TRUE(WaitUntil([&] { return !handler.received.empty(); }));
    Settle(50);
    EXPECT_EQ(handler.received, std::vector<std::string>{R"({"a":1}{"b":2})"});

    handler.received.clear();
    // The explicit length keeps the NUL inside the array; all 7 bytes are sent, but "def" after
    // the NUL is lost to the handler.
    stub.Write(QByteArray("abc\0def", 7));
    ASSERT_TRUE(WaitUntil([&] { return !handler.received.empty(); }));
    Settle(50);
    EXPECT_EQ(handler.received, std::vector<std::string>{"abc"});
}

TEST_F(ServerChannel, AnEndlessStreamArrivesInBoundedChunksWithNothingLost)
{
    ConnectToStub();
    const int total = 5 * Sender::kReceiveChunkLimit + 123;
    stub.Write(QByteArray(total, 'x'));
    std::size_t bytes = 0;
    // The predicate runs again and again, so seen remembers how many chunks are already added to
    // bytes and none is counted twice.
    std::size_t seen = 0;
    ASSERT_TRUE(WaitUntil([&] {
        for (; seen < handler.received.size(); ++seen) {
            EXPECT_LE(handler.received[seen].size(), static_cast<std::size_t>(Sender::kReceiveChunkLimit));
            bytes += handler.received[seen].size();
        }
        return bytes >= static_cast<std::size_t>(total);
    }));
    EXPECT_EQ(bytes, static_cast<std::size_t>(total));
    EXPECT_GT(handler.received.size(), 5u);
}

TEST_F(ServerChannel, PeerCloseReportsDisconnectedOnce)
{
    ConnectToStub();
    stub.CloseClients();
    ASSERT_TRUE(WaitUntil([&] { return !handler.disconnected.empty(); }));
    Settle(100);
    EXPECT_EQ(handler.disconnected, std::vector<Numbers>{Numbers(0, 0)});
}

TEST_F(ServerChannel, DestroyingAConnectedOrConnectingProxyCallsNoHandler)
{
    ConnectToStub();
    proxy.reset();
    Settle(100);
    // The one call is the earlier OnConnected; destruction itself reports no disconnect.
    EXPECT_EQ(handler.Calls(), 1);

    StalledListener stalled;
    RecordingHandler events;
    {
        ClientProxy channel(&events);
        channel.SetConnectTimeout(100);
        ClientNetworkConfigurator configurator("127.0.0.1", stalled.Port());
        channel.SetNetworkConfigurator(configurator);
        channel.ConnectionAsync();
    }
    // Runs past the 100 ms time-out, when a timer that survived the proxy would have fired.
    Settle(300);
    EXPECT_EQ(events.Calls(), 0);
}

TEST_F(ServerChannel, SendReturnsTheUtf8ByteCountAndWritesTheBytesAlone)
{
    EXPECT_EQ(proxy->Send(QStringLiteral("before")), 6);  // not connected: nothing written
    EXPECT_EQ(proxy->Send(QString()), 0);
    ConnectToStub();
    // The result counts UTF-8 bytes, not characters: 2 * 3 for the Chinese part plus 3 for the
    // rest is 9. The same kind of count comes back when not connected, so it does not tell whether
    // anything was written.
    EXPECT_EQ(proxy->Send(QString::fromUtf8(u8"心跳 ok")), 9);
    EXPECT_EQ(proxy->Send(QString()), 0);
    ASSERT_TRUE(stub.WaitForReceived(9));
    Settle(50);
    EXPECT_EQ(stub.Received(), QByteArray(u8"心跳 ok"));

    stub.CloseClients();
    ASSERT_TRUE(WaitUntil([&] { return !handler.disconnected.empty(); }));
    EXPECT_EQ(proxy->Send(QStringLiteral("after")), 5);
}

TEST_F(ServerChannel, SendAsyncQueuesTheBytesAndTheEventLoopWritesThem)
{
    EXPECT_EQ(proxy->SendAsync(QStringLiteral("before")), 6);  // not connected: nothing queued
    ConnectToStub();
    EXPECT_EQ(proxy->SendAsync(QString::fromUtf8(u8"心跳")), 6);
    EXPECT_EQ(proxy->SendAsync(QStringLiteral("|2")), 2);
    EXPECT_EQ(proxy->SendAsync(QString()), 0);
    // 6 + 2 bytes; the eight arrive in the order they were queued, without the text offered before
    // connecting.
    ASSERT_TRUE(stub.WaitForReceived(8));
    Settle(50);
    EXPECT_EQ(stub.Received(), QByteArray(u8"心跳|2"));

    stub.CloseClients();
    ASSERT_TRUE(WaitUntil([&] { return !handler.disconnected.empty(); }));
    EXPECT_EQ(proxy->SendAsync(QStringLiteral("after")), 5);
    Settle(50);
    EXPECT_EQ(stub.Received(), QByteArray(u8"心跳|2"));
}

TEST_F(ServerChannel, HeartbeatWritesIndentedJsonWithSortedKeys)
{
    ConnectToStub();
    ClientHeartbeatRequest request;
    request.type = 2;
    request.userMark = "m";
    request.token = "t";
    proxy->Heartbeat(request);
    const QByteArray expected = "{\n    \"token\": \"t\",\n    \"type\": 2,\n    \"userMark\": \"m\"\n}\n";
    ASSERT_TRUE(stub.WaitForReceived(expected.size()));
    Settle(50);
    EXPECT_EQ(stub.Received(), expected);
}

TEST(HeartbeatText, EscapesStringsAsJsonRequires)
{
    ClientHeartbeatRequest request;
    request.type = -1;
    // The value holds a quote and a backslash followed by the digit 0, which is not a NUL. Both
    // are escaped, as is the newline in token, while the Chinese characters stay raw UTF-8.
    request.userMark = u8"138\"0\\0老师";
    request.token = "a\nb";
    EXPECT_EQ(
        HeartbeatText(request),
        QByteArray(
            u8"{\n    \"token\": \"a\\nb\",\n    \"type\": -1,\n    \"userMark\": \"138\\\"0\\\\0老师\"\n}\n"));
}

TEST(ClientProxyHandlerImpl, ReadDataIsCutAtTheFirstNulAndBadLengthsGiveEmptyText)
{
    const struct {
        QByteArray chunk;
        int length;
        std::string expected;
    } cases[] = {
        {"plain", 5, "plain"},
        {QByteArray("ab\0cd", 5), 5, "ab"},
        {QByteArray("\0ab", 3), 3, ""},
        {"abcdef", 3, "abc"},  // the length counts, not a terminator
        {"abc", 0, ""},
        {"abc", -4, ""},
    };
    for (const auto& c : cases) {
        RecordingHandler handler;
        handler.ClientProxyHandlerImpl::OnReadData(c.chunk.constData(), c.length);
        EXPECT_EQ(handler.received, std::vector<std::string>{c.expected});
    }
    RecordingHandler handler;
    handler.ClientProxyHandlerImpl::OnReadData(nullptr, 4);
    // Bad input still makes one HandleData call, with empty text, instead of being dropped.
    EXPECT_EQ(handler.received, std::vector<std::string>{""});
}

TEST(ClientProxyHandlerImpl, DefaultEventsPrintOnlyDisconnectionAndLogout)
{
    ClientProxyHandlerImpl handler;
    testing::internal::CaptureStdout();
    handler.OnConnected(0, 0);
    handler.OnLoggedIn(0, 0);
    handler.OnDisconnected(0, 0);
    handler.OnLoggedOut(0, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "DISCONNECTION\nLOGGEDOUT\n");
}

TEST(FramedCallbacks, DispatchTheirCodesToTheHandler)
{
    RecordingHandler handler;
    ClientProxy proxy(&handler);
    // The proxy reports 1001 as a login with status and detail 0, so the 7 is not passed on; 9999
    // is ignored.
    proxy.OnCallback(1001, nullptr, nullptr, 7);
    proxy.OnCallback(9999, nullptr, nullptr, 0);
    proxy.OnCallback(1003, nullptr, nullptr, 0);
    EXPECT_EQ(handler.logged_in, std::vector<Numbers>{Numbers(0, 0)});
    EXPECT_EQ(handler.disconnected, std::vector<Numbers>{Numbers(0, 0)});
    EXPECT_EQ(handler.Calls(), 2);

    RecordingHandler task_handler;
    ReceiveTask* task = proxy.GetSocketClient()->GetReceiveTask();
    task->set_handler(&task_handler);
    int32_t status = -3;
    // In ReceiveTask 1001 means connected. The pointer is read as a whole int32_t and -3 is
    // sign-extended to uint64_t, which the expected value gets by the same cast.
    task->OnCallback(1001, nullptr, reinterpret_cast<unsigned short*>(&status), 0);
    unsigned short word = 0;
    // For 1002 the status is the address of word itself, not its contents, and the detail is the
    // last argument, 12.
    task->OnCallback(1002, nullptr, &word, 12);
    task->OnCallback(1003, nullptr, nullptr, 0);
    task->OnCallback(9999, nullptr, nullptr, 0);
    task->OnCallback(1004, nullptr, nullptr, 0);
    EXPECT_EQ(task_handler.connected, std::vector<Numbers>{Numbers(static_cast<uint64_t>(-3), 0)});
    EXPECT_EQ(task_handler.logged_in, std::vector<Numbers>{Numbers(reinterpret_cast<uintptr_t>(&word), 12)});
    EXPECT_EQ(task_handler.logged_out.size(), 1u);
    EXPECT_EQ(task_handler.disconnected.size(), 1u);
    EXPECT_EQ(task_handler.Calls(), 4);

    ClientProxy without_handler;
    without_handler.OnCallback(1001, nullptr, nullptr, 0);  // dropped, no crash
}

TEST(FramedCallbacks, CommandTableHoldsThirteenCodesWithout3005)
{
    ReceiveTask task;
    // Comparing whole maps means that an added, missing or changed entry fails. The pairs follow
    // no formula, since 19001 goes to 3006 but 19002 to 3004.
    const std::map<int32_t, int32_t> expected = {
        {10101, 1002}, {10102, 2002}, {10103, 2003}, {10104, 2004}, {10105, 2005},
        {19014, 3001}, {19015, 3002}, {19016, 3003}, {19002, 3004}, {19001, 3006},
        {19013, 3007}, {19012, 3008}, {19017, 3009},
    };
    EXPECT_EQ(task.command_codes(), expected);
}

}  // namespace
}  // namespace velqo
