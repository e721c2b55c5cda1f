// A lesson whose call may only go through a coturn relay: devserver hands
// each member entering the lesson relay credentials of its own, the client
// passes them to its call engine, and the engine's links use them. With a
// relay that takes them the pictures cross; with one that refuses them the
// engine says so instead of failing quietly.
#include "tests/lesson/lesson_room.h"

#include "tools/devserver/seed_data.h"

#include "tests/support/ice_host_address.h"
#include "tests/support/test_environment.h"
#include "tests/support/turn_relay.h"
#include "tests/support/wait_until.h"

#include <QDateTime>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <string>

namespace velqo::test {
namespace {

constexpr char kRelaySecret[] = "lesson-relay-secret";

class LessonRelay : public ::testing::Test {
protected:
    // The relay with its secret; devserver issues with server_secret; both
    // clients may use relayed paths only.
    void SetUp() override
    {
        if (!HasIceHostAddress())
            GTEST_SKIP() << kNoIceHostAddress;
    }

    void StartRelay(const QString& server_secret)
    {
        turnaccess::TurnSettings settings;
        settings.listen_address = "127.0.0.1";
        settings.port = 0;
        settings.secret = kRelaySecret;
        settings.allow_loopback_peers = true;
        settings.log_requests = true;
        ASSERT_TRUE(relay_.Start(settings)) << relay_.Error();
        room_.AddServerArguments({QStringLiteral("--turn-secret"), server_secret});
        // The relay's address comes from the configuration, its credentials
        // with each admission.
        // libnice reaches a relay on loopback from the machine's own address
        // over TCP only (the engine takes UDP unless told).
        const QString ice = QStringLiteral("turn://127.0.0.1:%1?transport=tcp relay").arg(relay_.Port());
        for (LessonClient* client : {&room_.Teacher(), &room_.Student()})
            client->SetEnvironment(QStringLiteral("MIROLAN_RTC_ICE"), ice);
    }

    static uint32_t Uid(int role) { return SeedData::AccountOf(role).agora_uid; }

    static bool ConsoleShows(const LessonClient& client, const QString& text, int timeout_ms = 30000)
    {
        return WaitUntil([&] { return client.ConsoleOutput().contains(text); }, timeout_ms);
    }

    // The expiries of the relay credentials of uid that the relay took (in
    // its log: "user <expiry:uid>: incoming packet ALLOCATE processed,
    // success"); with taken false, those it was asked with at all.
    std::vector<int64_t> RelayUserExpiries(uint32_t uid, bool taken = true) const
    {
        const QRegularExpression user(
            QStringLiteral("<(\\d+):%1>%2")
                .arg(uid)
                .arg(taken ? QStringLiteral(": incoming packet ALLOCATE processed, success") : QString()));
        std::vector<int64_t> expiries;
        auto it = user.globalMatch(QString::fromStdString(relay_.Log(0)));
        while (it.hasNext())
            expiries.push_back(it.next().captured(1).toLongLong());
        return expiries;
    }

    TurnRelay relay_;
    LessonRoom room_{TestEnvironment::MakeFolder(QStringLiteral("lesson"))};
};

TEST_F(LessonRelay, EachMembersAdmissionCredentialsCarryTheCallThroughTheRelay)
{
    ASSERT_NO_FATAL_FAILURE(StartRelay(QString::fromLatin1(kRelaySecret)));
    QString error;
    ASSERT_TRUE(room_.Open(&error)) << error.toStdString();
    ASSERT_TRUE(room_.SetCameras(true, &error)) << error.toStdString();
    LessonClient& teacher = room_.Teacher();
    LessonClient& student = room_.Student();

    // Relayed paths only: the pictures crossing went through the relay.
    EXPECT_TRUE(ConsoleShows(student, QStringLiteral("OnFirstRemoteVideoFrame => uid:%1").arg(Uid(0))))
        << student.ConsoleOutput().toStdString() << "\nrelay: " << relay_.Log();
    EXPECT_TRUE(ConsoleShows(teacher, QStringLiteral("OnFirstRemoteVideoFrame => uid:%1").arg(Uid(1))))
        << teacher.ConsoleOutput().toStdString() << "\nrelay: " << relay_.Log();

    // Each asked the relay under the name of its own admission, which
    // lasts a lesson and not much longer.
    const int64_t now = QDateTime::currentSecsSinceEpoch();
    for (int role : {0, 1}) {
        SCOPED_TRACE(role);
        const std::vector<int64_t> expiries = RelayUserExpiries(Uid(role));
        ASSERT_FALSE(expiries.empty()) << relay_.Log(0);
        for (int64_t expiry : expiries) {
            EXPECT_GT(expiry, now + 3 * 3600);
            EXPECT_LE(expiry, now + 4 * 3600);
        }
    }
    for (LessonClient* client : {&teacher, &student})
        EXPECT_FALSE(client->ConsoleOutput().contains(QStringLiteral("OnWarning => warn:1202")))
            << client->Name().toStdString();
}

TEST_F(LessonRelay, CredentialsTheRelayRefusesAreReportedNotUsedQuietly)
{
    // devserver issues with another secret than the relay's.
    ASSERT_NO_FATAL_FAILURE(StartRelay(QStringLiteral("a-stale-deployment-secret")));
    QString error;
    ASSERT_TRUE(room_.Open(&error)) << error.toStdString();
    ASSERT_TRUE(room_.SetCameras(true, &error)) << error.toStdString();
    for (LessonClient* client : {&room_.Teacher(), &room_.Student()}) {
        SCOPED_TRACE(client->Name().toStdString());
        EXPECT_TRUE(ConsoleShows(*client, QStringLiteral("OnWarning => warn:1202")))
            << client->ConsoleOutput().toStdString() << "\nrelay: " << relay_.Log();
        EXPECT_FALSE(client->ConsoleOutput().contains(QStringLiteral("OnFirstRemoteVideoFrame")))
            << "nothing crosses without the relay";
    }
    EXPECT_FALSE(RelayUserExpiries(Uid(0), false).empty()) << "the relay was asked";
    EXPECT_TRUE(RelayUserExpiries(Uid(0)).empty()) << "and refused";
}

}  // namespace
}  // namespace velqo::test
