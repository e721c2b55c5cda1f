// The heartbeat channel against devserver's heartbeat server on loopback:
// the type of each heartbeat across a drop of the server and its return,
// retries while the server is away, intervals, the user interface never
// waiting for the network, and the logged-in-elsewhere answer end to end.

#include "mirolan/app/socket_reply.h"
#include "mirolan/session/client_proxy_event_handler.h"
#include "mirolan/session/protobuf_socket_server.h"
#include "mirolan/session/user_manager.h"

#include "tests/mirolan/backend/backend_test_support.h"

#include "libcomms/client_network_configurator.h"
#include "libcomms/client_proxy.h"
#include "libcomms/role_type.h"
#include "libuiparts/message_widget.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/tcp_stub.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace velqo::test {
namespace {

// The three values differ, so Interval() alone tells whether a channel runs at the heartbeat pace
// or the retry pace.
const HeartbeatTimings kFast{100, 50, 2000};

struct Beat {
    int type;
    QString mark;
    QString session;
};

// The heartbeats a server logged, oldest first.
std::vector<Beat> Beats(const DevServerProcess& server)
{
    // Tied to the server's log format: "HEARTBEAT type=2 userMark=abc session=known" becomes {2,
    // "abc", "known"}. The mark may be empty, the session word may not. Being static, the
    // expression is compiled once although the function is polled.
    static const QRegularExpression line(
        QStringLiteral("HEARTBEAT type=(-?\\d+) userMark=(\\S*) session=(\\w+)"));
    std::vector<Beat> beats;
    // The whole log is read again on each call, so a result is a snapshot; two calls may differ by
    // the beats that came in between.
    auto matches = line.globalMatch(server.Log());
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        beats.push_back({match.captured(1).toInt(), match.captured(2), match.captured(3)});
    }
    return beats;
}

std::vector<int> Types(const std::vector<Beat>& beats)
{
    std::vector<int> types;
    for (const Beat& beat : beats)
        types.push_back(beat.type);
    return types;
}

// A channel of the test's own to a loopback port.
std::unique_ptr<ClientProxyEventHandler> OpenChannel(quint16 port, HeartbeatTimings timings = kFast)
{
    ClientHeartbeatRequest request;
    request.userMark = "13800000001teacher";
    request.token = "t";
    auto handler = std::make_unique<ClientProxyEventHandler>(request, timings);
    // Handler and proxy refer to each other, so the proxy is built on the handler and then given
    // back to it. Both this and the network address have to be in place before Connect.
    auto* proxy = new ClientProxy(handler.get());
    handler->SetClientProxy(proxy);
    ClientNetworkConfigurator configurator("127.0.0.1", port);
    proxy->SetNetworkConfigurator(configurator);
    // Connect does not wait for the connection, so callers have to wait for IsConnected(), the
    // timer or a logged beat.
    handler->Connect();
    return handler;
}

// A loopback listener whose accept queue is full: a connection attempt is
// neither accepted nor refused.
class StalledListener {
public:
    StalledListener()
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed address leaves the port at 0, which makes the system pick a free one;
        // getsockname reads it back after the bind.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length);
        ::listen(listener_, 0);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        // Nothing accepts these connections. On Linux a backlog of 0 still lets one connection
        // wait, so three attempts fill the queue and the tested channel's attempt gets no answer.
        for (int i = 0; i < 3; ++i) {
            // Non-blocking, because an attempt that finds the queue full would otherwise hang this
            // constructor.
            const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
            fillers_.push_back(filler);
        }
        // The condition never holds, so this is a plain pause of 50 ms in which the fillers reach
        // the queue.
        WaitUntil([] { return false; }, 50);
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

// Keeps a loopback port for the test while no server listens on it: bound
// with SO_REUSEADDR but not listening, so connection attempts are refused,
// no other program's connection takes the port as its own, and devserver
// (which binds the same way) can listen on it at any moment.
class PortHolder {
public:
    PortHolder()
    {
        // Close-on-exec keeps a server process started by the test from inheriting the socket and
        // holding the port beyond this object's life.
        socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Has to be set before the bind to have an effect on it.
        const int reuse = 1;
        ::setsockopt(socket_, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The port stays 0 if either call fails, which the tests check before using it.
        if (::bind(socket_, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
            ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port_ = ntohs(address.sin_port);
    }
    ~PortHolder() { ::close(socket_); }
    // A copy would close the same descriptor a second time.
    PortHolder(const PortHolder&) = delete;
    PortHolder& operator=(const PortHolder&) = delete;

    // 0 when no port could be had.
    quint16 Port() const { return port_; }

private:
    int socket_ = -1;
    quint16 port_ = 0;
};

// Counts only the signals whose first argument is the logged-in-elsewhere state; other states are
// passed over.
int Elsewhere(const QSignalSpy& states)
{
    return static_cast<int>(std::count_if(states.begin(), states.end(), [](const QList<QVariant>& state) {
        return state.at(0).toUInt() == SocketReply::kLoggedInElsewhere;
    }));
}

class HeartbeatChannelTest : public BackendTest {
protected:
    void TearDown() override
    {
        // The next channel goes to the binary's server at the product's
        // pace; this one stops with every backend test.
        UserManager* session = UserManager::GetInstance();
        // UserManager is a singleton that outlives the test, so the fast timings and any server of
        // the test's own have to be undone here.
        session->SetHeartbeatTimings(HeartbeatTimings());
        session->SetHeartbeatServer(std::make_unique<ProtobufSocketServer>(Server().HeartbeatPort()));
        BackendTest::TearDown();
    }
};

TEST_F(HeartbeatChannelTest, TypesRunTwoThenOnesThenThreeAfterTheServerDropsAndReturns)
{
    // The port stays the test's while the server is away.
    const PortHolder held;
    const quint16 port = held.Port();
    ASSERT_NE(port, 0);
    DevServerProcess server;
    ASSERT_TRUE(server.Start({"--heartbeat-port", QString::number(port)})) << server.Log().toStdString();
    LogInAs(kRoleTeacher);
    UserManager* session = UserManager::GetInstance();
    // Server and timings are set before the heartbeat starts, so that the first channel already
    // uses them.
    session->SetHeartbeatServer(std::make_unique<ProtobufSocketServer>(port));
    session->SetHeartbeatTimings(kFast);
    session->StartHeartBeat();
    // Three beats before the drop put at least 2, 1, 1 in the log, which the position check on
    // type 3 relies on.
    ASSERT_TRUE(WaitUntil([&] { return Beats(server).size() >= 3; }));
    ClientProxyEventHandler* handler = session->GetHeartbeatHandler();
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->Interval(), kFast.beat_ms);

    ASSERT_TRUE(server.Stop());
    // Waiting for the retry pace as well makes sure the channel has noticed the loss before the
    // server returns.
    ASSERT_TRUE(WaitUntil([&] { return !handler->IsConnected() && handler->Interval() == kFast.retry_ms; }));
    ASSERT_TRUE(server.Start({"--heartbeat-port", QString::number(port)})) << server.Log().toStdString();
    // The beats before the drop cannot satisfy this, as they contain no 3. It takes the 3 and two
    // ordinary beats after it, as in 2, 1, 1, 3, 1, 1.
    ASSERT_TRUE(WaitUntil([&] {
        const std::vector<int> types = Types(Beats(server));
        return types.size() >= 3 && types.back() == 1 && types[types.size() - 2] == 1 &&
               std::count(types.begin(), types.end(), 3) == 1;
    }));

    // Read once more, so all checks below work on one list. The log spans both runs of the server,
    // which is why the first 2 and the later 3 appear together.
    const std::vector<Beat> beats = Beats(server);
    const std::vector<int> types = Types(beats);
    EXPECT_EQ(types.front(), 2);
    const auto three = std::find(types.begin(), types.end(), 3);
    ASSERT_NE(three, types.end());
    EXPECT_GE(three - types.begin(), 2);
    // Everything except the one 2 and the one 3 must be a 1: six beats in all make four ones.
    EXPECT_EQ(std::count(types.begin() + 1, types.end(), 1), static_cast<long>(types.size()) - 2);
    const QString mark = QString::fromStdString(Seeded(kRoleTeacher).account) + "teacher";
    for (const Beat& beat : beats)
        EXPECT_EQ(beat.mark, mark);
    // Back at the heartbeat pace after the reconnection.
    EXPECT_EQ(handler->Interval(), kFast.beat_ms);
}

TEST_F(HeartbeatChannelTest, TheBinarysServerKnowsTheSessionsToken)
{
    LogInAs(kRoleStudent);
    UserManager* session = UserManager::GetInstance();
    session->SetHeartbeatTimings(kFast);
    session->StartHeartBeat();
    const QString mark = QString::fromStdString(Seeded(kRoleStudent).account) + "student";
    ASSERT_TRUE(WaitUntil([&] {
        // Only a beat of type 1 counts, so the token has to be known on a beat after the opening
        // one. The mark keeps out beats of other accounts.
        for (const Beat& beat : Beats(Server())) {
            if (beat.mark == mark && beat.type == 1 && beat.session == "known")
                return true;
        }
        return false;
    }));
}

// A new channel (a login again) replaces the earlier one, which waits for
// the event loop to be deleted: until then it must not beat or reconnect.
TEST_F(HeartbeatChannelTest, ARestartedChannelStopsTheEarlierOne)
{
    LogInAs(kRoleTeacher);
    UserManager* session = UserManager::GetInstance();
    session->SetHeartbeatTimings(kFast);
    session->OnStartHeartBeat();
    ASSERT_TRUE(WaitUntil([&] { return session->GetHeartbeatHandler()->IsConnected(); }));
    // A QPointer turns null when its object is deleted, so it can be asked later whether the
    // earlier channel is gone.
    const QPointer<ClientProxyEventHandler> earlier = session->GetHeartbeatHandler();
    session->OnStartHeartBeat();
    ASSERT_NE(session->GetHeartbeatHandler(), earlier.data());
    ASSERT_TRUE(WaitUntil([&] { return session->GetHeartbeatHandler()->IsConnected(); }));
    // Several beat intervals on.
    WaitUntil([] { return false; }, 5 * kFast.beat_ms);
    // Either outcome is right: already deleted, or still waiting for deletion with its timer off.
    EXPECT_TRUE(!earlier || !earlier->TimerActive());
    EXPECT_TRUE(session->GetHeartbeatHandler()->TimerActive());
}

TEST_F(HeartbeatChannelTest, AServerAwayFromTheStartIsRetriedAndFirstHearsTypeThree)
{
    const PortHolder held;
    const quint16 port = held.Port();
    ASSERT_NE(port, 0);
    auto handler = OpenChannel(port);
    // The held port refuses the first attempt. From then on the channel counts as reconnecting, so
    // its next beat is a 3 although no 2 was ever sent.
    ASSERT_TRUE(WaitUntil([&] { return handler->TimerActive() && handler->Type() == 3; }));
    EXPECT_EQ(handler->Interval(), kFast.retry_ms);
    EXPECT_FALSE(handler->IsConnected());

    DevServerProcess server;
    ASSERT_TRUE(server.Start({"--heartbeat-port", QString::number(port)})) << server.Log().toStdString();
    ASSERT_TRUE(WaitUntil([&] { return Beats(server).size() >= 3; }));
    // The first beat the server hears must be the 3; an opening 2 from the failed attempt must not
    // turn up later.
    EXPECT_EQ(Types(Beats(server)).front(), 3);
    EXPECT_TRUE(handler->IsConnected());
    EXPECT_EQ(handler->Interval(), kFast.beat_ms);
}

TEST_F(HeartbeatChannelTest, AReconnectionAtTheFirstAttemptReturnsToTheHeartbeatPace)
{
    TcpStub stub;
    auto handler = OpenChannel(stub.Port());
    ASSERT_TRUE(WaitUntil([&] { return handler->IsConnected() && handler->Interval() == kFast.beat_ms; }));
    // The opening message alone is 54 bytes, so 120 bytes mean that ordinary beats have followed
    // it.
    ASSERT_TRUE(stub.WaitForReceived(40 * 3));
    // Only the connections are closed and the stub keeps listening, so the very first attempt to
    // reconnect succeeds. No failed retry comes between, and the pace must still return from retry
    // to heartbeat.
    stub.CloseClients();
    // The count includes the first connection, so 2 means one reconnection.
    ASSERT_TRUE(stub.WaitForConnections(2));
    ASSERT_TRUE(WaitUntil([&] { return handler->IsConnected() && handler->Interval() == kFast.beat_ms; }));
    // Some beats later it still keeps the pace.
    WaitUntil([] { return false; }, 5 * kFast.beat_ms);
    EXPECT_EQ(handler->Interval(), kFast.beat_ms);
    const QString received = QString::fromUtf8(stub.Received());
    EXPECT_TRUE(received.startsWith(R"({"type":2,"userMark":"13800000001teacher","token":"t"})"))
        << received.toStdString();
    // One 3 for the one reconnection, and the 2 is not repeated.
    EXPECT_EQ(received.count(R"({"type":3,)"), 1);
    EXPECT_EQ(received.count(R"({"type":2,)"), 1);
}

TEST_F(HeartbeatChannelTest, ConnectingNeverHoldsUpTheUserInterfaceThread)
{
    StalledListener stalled;
    HeartbeatTimings timings = kFast;
    // Long enough to tell a blocking connect from one in the background: blocking would use up the
    // 600 ms before OpenChannel returned.
    timings.connect_ms = 600;
    QElapsedTimer clock;
    clock.start();
    auto handler = OpenChannel(stalled.Port(), timings);
    EXPECT_LT(clock.elapsed(), 200);
    bool ticked = false;
    // Fires only if the event loop gets to run while the attempt is pending.
    QTimer::singleShot(10, [&] { ticked = true; });
    ASSERT_TRUE(WaitUntil([&] { return ticked; }, 500));
    EXPECT_LT(clock.elapsed(), 500);
    // The attempt runs its time, then fails into the retry pace.
    ASSERT_TRUE(WaitUntil([&] { return handler->TimerActive(); }, 3000));
    // The limit lies 50 ms below the 600 to allow for timer inaccuracy. Reaching it shows that the
    // attempt was left its full time and was not refused early.
    EXPECT_GE(clock.elapsed(), 550);
    EXPECT_EQ(handler->Interval(), timings.retry_ms);
}

TEST_F(HeartbeatChannelTest, LoggedInElsewhereGivesOneNoticeAndOneRestartHoweverManyRepliesSayIt)
{
    DevServerProcess server;
    ASSERT_TRUE(server.Start({"--heartbeat-elsewhere"})) << server.Log().toStdString();
    QSignalSpy states(UserManager::GetInstance(), &UserManager::SigHeartBeatState);
    SocketReply reply(nullptr);
    int restarts = 0;
    reply.SetRestart([&] { ++restarts; });
    QObject::connect(UserManager::GetInstance(), &UserManager::SigHeartBeatState, &reply,
                     &SocketReply::OnSocketReply);
    QStringList texts;
    // Has to exist before the first reply arrives, because the notice is modal and would wait for
    // an answer. A dialog of another type adds an empty text and so fails the comparison below.
    ScopedModalAnswerer answerer([&](QObject* dialog) {
        auto* box = qobject_cast<MessageWidget*>(dialog);
        texts << (box ? box->GetTextWidget()->text() : QString());
        return QMessageBox::Yes;
    });
    auto handler = OpenChannel(server.HeartbeatPort());
    // This channel is the test's own and not the session's, so it goes on beating and collects the
    // same answer several times. One notice and one restart have to come out of all of them.
    ASSERT_TRUE(WaitUntil([&] { return Elsewhere(states) >= 4; }));
    EXPECT_EQ(texts, QStringList({QStringLiteral("账号在异地登录")}));
    EXPECT_EQ(restarts, 1);
}

TEST_F(HeartbeatChannelTest, TheSessionsHeartbeatStopsAtTheFirstLoggedInElsewhere)
{
    DevServerProcess server;
    ASSERT_TRUE(server.Start({"--heartbeat-elsewhere"})) << server.Log().toStdString();
    LogInAs(kRoleTeacher);
    UserManager* session = UserManager::GetInstance();
    session->SetHeartbeatServer(std::make_unique<ProtobufSocketServer>(server.HeartbeatPort()));
    session->SetHeartbeatTimings(kFast);
    SocketReply reply(nullptr);
    int restarts = 0;
    reply.SetRestart([&] { ++restarts; });
    QObject::connect(session, &UserManager::SigHeartBeatState, &reply, &SocketReply::OnSocketReply);
    // Starts as true, so the test also fails if no notice ever appears.
    bool beating_under_notice = true;
    ScopedModalAnswerer answerer([&](QObject*) {
        // Runs while the notice is open, so the timer must have been stopped before the dialog
        // came up and not after it was answered.
        beating_under_notice = session->GetHeartbeatHandler()->TimerActive();
        return QMessageBox::Yes;
    });
    EXPECT_FALSE(reply.Revoked());
    session->StartHeartBeat();
    ASSERT_TRUE(WaitUntil([&] { return restarts == 1; }));
    EXPECT_TRUE(reply.Revoked());
    EXPECT_FALSE(beating_under_notice);
    // Many beat intervals on, the revoked token has not been sent again.
    QTest::qWait(20 * kFast.beat_ms);
    // The single beat is the one that drew the answer.
    EXPECT_EQ(Beats(server).size(), 1u);
    EXPECT_EQ(restarts, 1);
}

}  // namespace
}  // namespace velqo::test
