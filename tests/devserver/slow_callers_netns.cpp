// Callers that are not our client, from a home of a network lab: slow
// senders and idle sockets by the hundred stop nobody, neither on the HTTP
// side nor on the heartbeat channel; failed logins of one address slow that
// address down, not the others; the relay never forwards to its own host.

#include "tools/devserver/dev_store.h"
#include "tools/devserver/heartbeat_server.h"
#include "tools/devserver/lesson_attendance.h"

#include "libbedrock/api/login_records.h"
#include "libcomms/network_exchange.h"
#include "libcomms/struct_json_writer.h"
#include "tests/devserver/lab_callers.h"
#include "tests/support/dev_server_admission.h"
#include "tests/support/dev_server_process.h"
#include "tests/support/network_lab_test.h"
#include "tests/support/turn_probe.h"
#include "tests/support/turn_relay.h"
#include "tools/turnaccess/turn_credentials.h"
#include "tests/support/test_environment.h"
#include "tests/support/wait_until.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUdpSocket>
#include <QUrl>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace velqo::test {
namespace {

using DevServerSlowCallers = LabTest;

// 256 connections from one home send their request (head or body) a byte
// every few seconds, as a slow attacker does; a caller from the other home
// is answered all the while. The home's surplus connections are closed at
// once and the slow ones within the time a request may take.
TEST_F(DevServerSlowCallers, HoldNoThreadAndAreCutOff)
{
    ASSERT_NO_FATAL_FAILURE(StartServer());
    std::vector<int> slow;
    ASSERT_TRUE(lab_.Inside(NetworkLab::kHomeA, [&] {
        for (int i = 0; i < 256; ++i) {
            const int fd = Connect(kServer, server_.Port());
            if (fd < 0)
                return;
            slow.push_back(fd);
            // Half of them stop inside the head, half inside the body.
            SendUnfinishedLogin(fd, i % 2 == 0);
        }
    }));
    ASSERT_EQ(slow.size(), 256u);

    std::string token;
    ASSERT_TRUE(lab_.Inside(NetworkLab::kHomeB, [&] { token = LogInAt(server_.BaseUrl(), 1); }));
    EXPECT_FALSE(token.empty()) << server_.Log().toStdString();
    // One address holds 32 connections at most.
    EXPECT_TRUE(WaitUntil([&] { return OpenOnes(slow) <= 32; }, 5000)) << OpenOnes(slow) << " still open";

    // The rest keep trickling a byte each until the server lets them go.
    const auto trickled = [&] {
        for (const int fd : slow) {
            if (!ClosedByServer(fd))
                SendText(fd, "x");
        }
        return OpenOnes(slow) == 0;
    };
    bool all_closed = false;
    for (int round = 0; round < 12 && !all_closed; ++round)
        all_closed = WaitUntil(trickled, 3000) || trickled();
    EXPECT_TRUE(all_closed) << OpenOnes(slow) << " slow callers still held";
    ASSERT_TRUE(lab_.Inside(NetworkLab::kHomeB, [&] { token = LogInAt(server_.BaseUrl(), 1); }));
    EXPECT_FALSE(token.empty());
    CloseAll(slow);
}

using DevServerLoginGuessing = LabTest;

// A login exchange on the calling thread (so from its network): the reply.
QJsonObject PostLogin(const QString& base_url, const std::string& phone, const std::string& password)
{
    const LoginRequest request = PhoneLoginRequest(phone, password, "teacher");
    const auto outcome = NetworkExchange::PostJson(
        QUrl(base_url + "/api/user/login"), QByteArray::fromStdString(StructJsonWriter().Serialize(request)));
    return QJsonDocument::fromJson(outcome.body).object();
}

bool TellsToWait(const QJsonObject& reply)
{
    return reply.value("message").toString().contains(QStringLiteral("秒后再试"));
}

// Wrong logins from one home close that home's address for a while: the
// right password from there must wait, from the other home it is taken.
TEST_F(DevServerLoginGuessing, FailuresOfOneAddressSlowThatAddress)
{
    ASSERT_NO_FATAL_FAILURE(StartServer());
    int guesses = 0;
    QJsonObject waiting;
    ASSERT_TRUE(lab_.Inside(NetworkLab::kHomeA, [&] {
        // Each guess at an account of its own: no account reaches its
        // allowance, the address does.
        for (; guesses < 40; ++guesses) {
            const QJsonObject refused =
                PostLogin(server_.BaseUrl(), "1300000" + std::to_string(1000 + guesses), "x");
            if (TellsToWait(refused))
                break;
            EXPECT_EQ(refused.value("code").toInt(), 116) << guesses;
        }
        waiting = PostLogin(server_.BaseUrl(), "13800000001", "teacher123");
    }));
    EXPECT_EQ(guesses, 21) << "the address's free failures, and the one that closed it";
    EXPECT_TRUE(waiting.value("hasError").toBool());
    EXPECT_TRUE(TellsToWait(waiting)) << waiting.value("message").toString().toStdString();
    QJsonObject other_home;
    ASSERT_TRUE(lab_.Inside(NetworkLab::kHomeB,
                            [&] { other_home = PostLogin(server_.BaseUrl(), "13800000001", "teacher123"); }));
    EXPECT_FALSE(other_home.value("hasError").toBool())
        << other_home.value("message").toString().toStdString();
}

using DevServerRelay = LabTest;

// The relay forwards for the members, never to itself: its own address and
// the external one it announces are refused as peers, even inside a range
// allowed to it; other public addresses are not.
TEST_F(DevServerRelay, NeverForwardsToItsOwnAddresses)
{
    constexpr char kSecret[] = "lab-relay-secret";
    const auto credentials = turnaccess::TurnCredentials::Issue(
        kSecret, "1001", QDateTime::currentSecsSinceEpoch(), std::chrono::minutes(5));
    // With the deployment's switch it may (relay-to-relay paths need it).
    for (const bool own_allowed : {false, true}) {
        SCOPED_TRACE(own_allowed ? "own addresses allowed" : "as written by default");
        TurnRelay relay;
        turnaccess::TurnSettings settings;
        settings.listen_address = kServer;
        settings.port = 3478;
        settings.secret = kSecret;
        settings.external_address = "192.0.2.77";
        settings.allowed_peer_ranges = {"192.0.2.0/24"};
        settings.allow_own_peers = own_allowed;
        bool started = false;
        ASSERT_TRUE(lab_.Inside(NetworkLab::kPublic, [&] { started = relay.Start(settings); }));
        ASSERT_TRUE(started) << relay.Error();
        const int own = own_allowed ? 0 : 403;
        const struct {
            const char* peer;
            int answer;
        } cases[] = {{kServer, own}, {"192.0.2.77", own}, {"192.0.2.50", 0}, {"203.0.113.2", 0}};
        ASSERT_TRUE(lab_.Inside(NetworkLab::kHomeA, [&] {
            const TurnProbe probe(kServer, settings.port);
            QUdpSocket socket;
            ASSERT_EQ(probe.Allocate(socket, credentials.username, credentials.password), 0) << relay.Log();
            for (const auto& c : cases)
                EXPECT_EQ(probe.Permit(socket, c.peer, credentials.username, credentials.password), c.answer)
                    << c.peer;
            probe.Release(socket, credentials.username, credentials.password);
        }));
    }
}

// A heartbeat channel of the test's own on the public address, with short
// limits, and one member session.
class HeartbeatLab : public LabTest {
protected:
    static constexpr char kMemberToken[] = "member-session";
    static constexpr char kOtherToken[] = "member-other-session";

    void SetUp() override
    {
        LabTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        store_.Open(
            (TestEnvironment::MakeFolder(QStringLiteral("heartbeat-lab")) + "/store.sqlite").toStdString());
        AddMember("member-uuid", 9, kMemberToken);
        // An account keeps one channel: the second member is another account.
        AddMember("other-uuid", 10, kOtherToken);
        HeartbeatLimits limits;
        limits.first_beat = std::chrono::seconds(1);
        limits.silence = std::chrono::seconds(3);
        server_ = std::make_unique<HeartbeatServer>(store_, false, &attendance_, limits);
        ASSERT_TRUE(lab_.Inside(NetworkLab::kPublic, [&] { port_ = server_->Bind(0, kServer); }));
        ASSERT_GT(port_, 0);
        ASSERT_TRUE(server_->Start());
    }

    void TearDown() override
    {
        if (server_)
            server_->Stop();
    }

    void AddMember(const std::string& uuid, uint32_t uid, const char* token)
    {
        AccountRow member;
        member.uuid = uuid;
        member.phone = "138000000" + std::to_string(uid);
        member.agora_uid = uid;
        store_.AddAccount(member);
        store_.AddSession(token, member.uuid, "PC", "device", 0);
    }

    // A member's connection from place with a session, its first heartbeat
    // answered.
    int Member(NetworkLab::Place place, const char* token, std::string* answer)
    {
        int fd = -1;
        EXPECT_TRUE(lab_.Inside(place, [&] { fd = Connect(kServer, port_); }));
        if (fd < 0)
            return fd;
        SendText(fd, Beat(token));
        *answer = ReadSome(fd, 3000);
        return fd;
    }

    static std::string Beat(const char* token)
    {
        return std::string("{\"type\":1,\"userMark\":\"m\",\"token\":\"") + token + "\"}";
    }

    DevStore store_;
    LessonAttendance attendance_;
    std::unique_ptr<HeartbeatServer> server_;
    int port_ = -1;
};

// 64 idle connections from one home: all but the home's few are closed at
// once, those few when their first heartbeat does not come; a member from
// either home is answered meanwhile, and keeps its channel while it beats.
TEST_F(HeartbeatLab, IdleConnectionsShutOutNoMember)
{
    std::vector<int> idle;
    ASSERT_TRUE(lab_.Inside(NetworkLab::kHomeA, [&] {
        for (int i = 0; i < 64; ++i)
            idle.push_back(Connect(kServer, port_));
    }));
    ASSERT_EQ(std::count(idle.begin(), idle.end(), -1), 0);
    EXPECT_TRUE(WaitUntil([&] { return OpenOnes(idle) <= 4; }, 3000)) << OpenOnes(idle) << " open";

    std::string answer;
    const int from_b = Member(NetworkLab::kHomeB, kMemberToken, &answer);
    EXPECT_EQ(answer, R"({"reply":1})");
    const int from_a = Member(NetworkLab::kHomeA, kOtherToken, &answer);
    EXPECT_EQ(answer, R"({"reply":1})");
    EXPECT_TRUE(WaitUntil([&] { return OpenOnes(idle) == 0; }, 5000)) << OpenOnes(idle) << " open";

    // Beating keeps the member's channel past the silence limit; silent, it
    // goes.
    for (int beat = 0; beat < 5; ++beat) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        ASSERT_TRUE(SendText(from_b, Beat(kMemberToken)));
        EXPECT_EQ(ReadSome(from_b, 3000), R"({"reply":1})") << beat;
    }
    EXPECT_FALSE(ClosedByServer(from_b)) << "a beating member stays";
    EXPECT_TRUE(WaitUntil([&] { return ClosedByServer(from_a); }, 5000)) << "a silent member goes";
    // A session keeps one channel: its client's new connection replaces the
    // one it left behind.
    const int again = Member(NetworkLab::kHomeB, kMemberToken, &answer);
    EXPECT_EQ(answer, R"({"reply":1})");
    EXPECT_TRUE(WaitUntil([&] { return ClosedByServer(from_b); }, 3000));
    CloseAll(idle);
    for (const int fd : {from_a, from_b, again})
        ::close(fd);
}

}  // namespace
}  // namespace velqo::test
