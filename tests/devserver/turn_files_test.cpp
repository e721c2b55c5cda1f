// devserver writes a TURN relay's files for a deployment; coturn started
// from them takes the credentials made with the same secret and no others,
// and keeps its quotas of allocations.
// Serving with the relay's secret, devserver hands each member entering a
// lesson credentials of its own that the relay takes.
#include "tests/devserver/devserver_calls.h"
#include "tests/support/dev_server_process.h"
#include "tests/support/turn_relay.h"
#include "tests/support/turn_probe.h"
#include "tests/support/wait_until.h"
#include "tools/turnaccess/turn_credentials.h"
#include "tools/turnaccess/turn_files.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QProcess>
#include <QTemporaryDir>
#include <QUdpSocket>

#include <memory>
#include <vector>

namespace velqo::test {
namespace {

TEST(DevServerTurn, WritesARelaysFilesThatTakeOnlyItsCredentials)
{
    QTemporaryDir temporary(QStringLiteral("/tmp/mirolan-written-turn-XXXXXX"));
    ASSERT_TRUE(temporary.isValid());
    const QString folder = temporary.path();
    EXPECT_NE(QProcess::execute(DevServerProcess::Program(), {QStringLiteral("--write-turn"), folder}), 0)
        << "a relay without a secret";
    // Free for TCP too: the relay listens on both, and with the TCP port
    // taken it never answered.
    const int port = TurnRelay::FreePort();
    ASSERT_NE(port, 0);
    ASSERT_EQ(QProcess::execute(DevServerProcess::Program(),
                                {QStringLiteral("--write-turn"), folder, QStringLiteral("--turn-secret"),
                                 QStringLiteral("deployment-secret"), QStringLiteral("--turn-listen"),
                                 QStringLiteral("127.0.0.1:%1").arg(port)}),
              0);
    QProcess relay;
    relay.start(QStringLiteral("/usr/bin/turnserver"),
                {"-c", QString::fromStdString(turnaccess::TurnFiles(folder.toStdString()).ConfigPath())});
    ASSERT_TRUE(relay.waitForStarted());
    const TurnProbe probe("127.0.0.1", port);
    // A loaded machine starts the relay in seconds, not tenths.
    bool answered = false;
    for (int attempt = 0; attempt < 150 && !answered; ++attempt)
        answered = probe.Answers(100);
    ASSERT_TRUE(answered);
    const int64_t now = QDateTime::currentSecsSinceEpoch();
    const auto good =
        turnaccess::TurnCredentials::Issue("deployment-secret", "1001", now, std::chrono::minutes(5));
    const auto other = turnaccess::TurnCredentials::Issue("guessed", "1001", now, std::chrono::minutes(5));
    EXPECT_EQ(probe.Allocate(good.username, good.password), 0);
    EXPECT_EQ(probe.Allocate(other.username, other.password), 401);
    relay.terminate();
    relay.waitForFinished(5000);
}

// A relay of the test's own on loopback, on a free port.
turnaccess::TurnSettings OnLoopback(const char* secret)
{
    turnaccess::TurnSettings settings;
    settings.listen_address = "127.0.0.1";
    settings.port = 0;
    settings.secret = secret;
    return settings;
}

// One credential holds a few allocations at once, all members together a
// bounded number; an allocation given back makes room again.
TEST(DevServerTurn, TheRelayKeepsItsQuotas)
{
    constexpr char kSecret[] = "quota-secret";
    TurnRelay relay;
    turnaccess::TurnSettings settings = OnLoopback(kSecret);
    settings.user_quota = 2;
    settings.total_quota = 3;
    ASSERT_TRUE(relay.Start(settings)) << relay.Error();
    const TurnProbe probe("127.0.0.1", relay.Port());
    const int64_t now = QDateTime::currentSecsSinceEpoch();
    const auto first = turnaccess::TurnCredentials::Issue(kSecret, "1001", now, std::chrono::minutes(5));
    const auto second = turnaccess::TurnCredentials::Issue(kSecret, "1002", now, std::chrono::minutes(5));
    std::vector<std::unique_ptr<QUdpSocket>> held;
    const auto allocate = [&](const turnaccess::TurnCredentials& credentials) {
        held.push_back(std::make_unique<QUdpSocket>());
        return probe.Allocate(*held.back(), credentials.username, credentials.password);
    };
    EXPECT_EQ(allocate(first), 0);
    EXPECT_EQ(allocate(first), 0);
    EXPECT_EQ(allocate(first), 486) << "over the credential's quota\n" << relay.Log();
    EXPECT_EQ(allocate(second), 0);
    EXPECT_NE(allocate(second), 0) << "over the relay's total";
    ASSERT_TRUE(probe.Release(*held[0], first.username, first.password));
    // The relay frees the place once it has let the allocation go.
    EXPECT_TRUE(WaitUntil([&] { return allocate(second) == 0; }, 10000)) << relay.Log();
}

EnterCourseRoomResponse::Data Enter(const DevServerProcess& server, int role)
{
    const auto reply = EnterAt(server, role);
    EXPECT_FALSE(reply.hasError);
    return reply.data;
}

TEST(DevServerTurn, AnAdmissionCarriesTimeLimitedCredentialsTheRelayTakes)
{
    constexpr char kSecret[] = "lesson-relay-secret";
    TurnRelay relay;
    const turnaccess::TurnSettings settings = OnLoopback(kSecret);
    ASSERT_TRUE(relay.Start(settings)) << relay.Error();
    DevServerProcess server;
    ASSERT_TRUE(server.Start({QStringLiteral("--turn-secret"), QString::fromLatin1(kSecret)}))
        << server.Log().toStdString();
    const auto teacher = Enter(server, kRoleTeacher);
    const auto student = Enter(server, kRoleStudent);
    const int64_t now = QDateTime::currentSecsSinceEpoch();
    for (const auto* entered : {&teacher, &student}) {
        ASSERT_FALSE(entered->turnUsername.empty());
        const int64_t expires = std::stoll(entered->turnUsername.substr(0, entered->turnUsername.find(':')));
        EXPECT_GT(expires, now + 3600) << "lasts a lesson";
        EXPECT_LT(expires, now + 24 * 3600) << "but not for days";
        EXPECT_TRUE(
            turnaccess::TurnCredentials::Valid(kSecret, entered->turnUsername, entered->turnPassword, now));
        EXPECT_EQ(TurnProbe("127.0.0.1", relay.Port()).Allocate(entered->turnUsername, entered->turnPassword),
                  0)
            << relay.Log();
    }
    EXPECT_NE(teacher.turnUsername, student.turnUsername) << "each member its own";

    DevServerProcess plain;
    ASSERT_TRUE(plain.Start()) << plain.Log().toStdString();
    const auto without = Enter(plain, kRoleTeacher);
    EXPECT_TRUE(without.turnUsername.empty() && without.turnPassword.empty());
}

}  // namespace
}  // namespace velqo::test
