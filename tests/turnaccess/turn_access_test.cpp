// The relay's configuration and its time-limited credentials, against a real
// coturn relay on loopback.
#include "tests/support/turn_probe.h"
#include "tests/support/turn_relay.h"
#include "tools/turnaccess/turn_credentials.h"
#include "tools/turnaccess/turn_files.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QNetworkInterface>
#include <QTemporaryDir>
#include <QUdpSocket>

#include <memory>
#include <vector>

namespace velqo::test {
namespace {

using turnaccess::TurnCredentials;

const std::string kSecret = "s3cret-for-the-relay";

int64_t Now()
{
    return QDateTime::currentSecsSinceEpoch();
}

// A relay of each test's own: the allocations one test holds are no other
// test's concern (a later socket given the same port would be taken for
// the same client).
class TurnRelayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        turnaccess::TurnSettings settings;
        settings.listen_address = "127.0.0.1";
        settings.port = 0;
        settings.secret = kSecret;
        settings.allow_loopback_peers = true;
        ASSERT_TRUE(relay_.Start(settings)) << relay_.Error();
    }
    TurnRelay relay_;
};

// Every relayed link of every lesson holds a relay port for its lifetime: a
// deployment's relay must not run out after a few lessons.
TEST_F(TurnRelayTest, TheRelayServesTheLinksOfManyLessonsAtOnce)
{
    const TurnProbe probe("127.0.0.1", relay_.Port());
    constexpr int kLinks = 120;
    // One socket a link, all open at once, as the links of running lessons.
    std::vector<std::unique_ptr<QUdpSocket>> links;
    std::vector<TurnCredentials> credentials;
    for (int i = 0; i < kLinks; ++i) {
        links.push_back(std::make_unique<QUdpSocket>());
        credentials.push_back(
            TurnCredentials::Issue(kSecret, std::to_string(2000 + i), Now(), std::chrono::hours(1)));
        ASSERT_EQ(probe.Allocate(*links.back(), credentials.back().username, credentials.back().password), 0)
            << "allocation " << i + 1 << " of " << kLinks << "\n"
            << relay_.Log();
    }
    // Ended, the links give their ports back.
    for (int i = 0; i < kLinks; ++i)
        EXPECT_TRUE(probe.Release(*links[i], credentials[i].username, credentials[i].password))
            << "link " << i + 1;
}

TEST_F(TurnRelayTest, TheRelayTakesIssuedCredentialsUntilTheyExpire)
{
    const TurnProbe probe("127.0.0.1", relay_.Port());
    struct Case {
        const char* what;
        TurnCredentials credentials;
        int answer;
    };
    TurnCredentials tampered = TurnCredentials::Issue(kSecret, "1001", Now(), std::chrono::hours(1));
    tampered.username = std::to_string(tampered.expires + 86400) + ":1001";  // a longer life, unsigned
    const Case cases[] = {
        {"fresh", TurnCredentials::Issue(kSecret, "1001", Now(), std::chrono::minutes(10)), 0},
        {"expired", TurnCredentials::Issue(kSecret, "1001", Now() - 60, std::chrono::seconds(30)), 401},
        {"another secret", TurnCredentials::Issue("other", "1001", Now(), std::chrono::minutes(10)), 401},
        {"an expiry moved on", tampered, 401},
    };
    // A socket each, all open: none is given the port of another.
    std::vector<std::unique_ptr<QUdpSocket>> sockets;
    for (const Case& c : cases) {
        sockets.push_back(std::make_unique<QUdpSocket>());
        EXPECT_EQ(probe.Allocate(*sockets.back(), c.credentials.username, c.credentials.password), c.answer)
            << c.what;
    }
}

// A relay with a private network behind it must not carry members' traffic
// into it: private, shared and link-local peers are refused unless a range
// of them is allowed; public ones (the documentation ranges of tests among
// them) are served. No packet goes to any peer: only permissions are asked.
TEST(TurnPeers, PrivatePeersAreRefusedUnlessTheirRangeIsAllowed)
{
    TurnRelay relay;
    turnaccess::TurnSettings settings;
    settings.listen_address = "127.0.0.1";
    settings.port = 0;
    settings.secret = kSecret;
    settings.allowed_peer_ranges = {"10.9.0.0/16"};
    ASSERT_TRUE(relay.Start(settings)) << relay.Error();
    const TurnProbe probe("127.0.0.1", relay.Port());
    const TurnCredentials credentials = TurnCredentials::Issue(kSecret, "1001", Now(), std::chrono::hours(1));
    QUdpSocket socket;
    ASSERT_EQ(probe.Allocate(socket, credentials.username, credentials.password), 0) << relay.Log();
    const struct {
        const char* peer;
        int answer;
    } cases[] = {
        {"10.2.0.2", 403},     {"10.255.255.255", 403}, {"172.16.0.1", 403},    {"172.31.255.254", 403},
        {"192.168.1.20", 403}, {"100.64.0.1", 403},     {"100.127.255.1", 403}, {"169.254.10.10", 403},
        {"127.0.0.1", 403},    {"10.9.3.4", 0},         {"192.0.2.1", 0},       {"198.51.100.2", 0},
        {"203.0.113.2", 0},    {"172.32.0.1", 0},       {"100.128.0.1", 0},     {"11.0.0.1", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(probe.Permit(socket, c.peer, credentials.username, credentials.password), c.answer)
            << c.peer;
    probe.Release(socket, credentials.username, credentials.password);
}

// The relay listens on one address, but its host has others (another
// interface, the address the world reaches it on): a member must reach
// none of them through it, unless the deployment says otherwise.
TEST(TurnPeers, EveryAddressOfTheRelaysHostIsRefusedUnlessOwnPeersAreAllowed)
{
    std::vector<std::string> others;
    for (const QHostAddress& address : QNetworkInterface::allAddresses())
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
            others.push_back(address.toString().toStdString());
    if (others.empty())
        GTEST_SKIP() << "this host has no address but loopback";
    for (const bool allowed : {false, true}) {
        TurnRelay relay;
        turnaccess::TurnSettings settings;
        settings.listen_address = "127.0.0.1";
        settings.port = 0;
        settings.secret = kSecret;
        settings.external_address = "203.0.113.77";
        settings.allow_own_peers = allowed;
        // The host's private addresses are refused as private ones anyway:
        // allowed here, only the host's own rule may refuse them.
        settings.allowed_peer_ranges = {"10.0.0.0/8", "172.16.0.0/12", "192.168.0.0/16"};
        ASSERT_TRUE(relay.Start(settings)) << relay.Error();
        const TurnProbe probe("127.0.0.1", relay.Port());
        const TurnCredentials credentials =
            TurnCredentials::Issue(kSecret, "1001", Now(), std::chrono::hours(1));
        QUdpSocket socket;
        ASSERT_EQ(probe.Allocate(socket, credentials.username, credentials.password), 0) << relay.Log();
        std::vector<std::string> peers = others;
        peers.push_back(settings.external_address);
        for (const std::string& peer : peers)
            EXPECT_EQ(probe.Permit(socket, peer, credentials.username, credentials.password),
                      allowed ? 0 : 403)
                << peer << (allowed ? " with own peers allowed" : "");
        probe.Release(socket, credentials.username, credentials.password);
    }
}

// The members learn their outside address from a STUN service of its own
// port: it answers binding requests and allocates nothing.
TEST(TurnStun, TheStunServiceBesideTheRelayAnswersBindingsOnly)
{
    TurnRelay relay;
    turnaccess::TurnSettings settings;
    settings.listen_address = "127.0.0.1";
    settings.port = 0;
    settings.stun_port = TurnRelay::FreePort();
    ASSERT_NE(settings.stun_port, 0);
    settings.secret = kSecret;
    ASSERT_TRUE(relay.Start(settings)) << relay.Error();
    const TurnProbe stun("127.0.0.1", settings.stun_port);
    bool answered = false;
    for (int attempt = 0; attempt < 50 && !answered; ++attempt)
        answered = stun.Answers(100);
    ASSERT_TRUE(answered);
    const TurnCredentials credentials = TurnCredentials::Issue(kSecret, "1001", Now(), std::chrono::hours(1));
    EXPECT_NE(stun.Allocate(credentials.username, credentials.password, 1000), 0);
}

TEST(TurnFiles, RangesAreTakenInEachFormAndNonsenseIsRefused)
{
    const struct {
        const char* text;
        const char* written;  // empty: refused
    } cases[] = {
        {"10.9.0.0/16", "10.9.0.0-10.9.255.255"},
        {"192.168.4.7/32", "192.168.4.7-192.168.4.7"},
        {"10.0.0.0-10.0.0.255", "10.0.0.0-10.0.0.255"},
        {"203.0.113.5", "203.0.113.5"},
        {"fd00::/8", "fd00::-fdff:ffff:ffff:ffff:ffff:ffff:ffff:ffff"},
        {"10.0.0.1-::1", ""},
        {"10.0.0.0/33", ""},
        {"lan", ""},
        {"", ""},
        {"1-2-3", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(turnaccess::TurnFiles::NormalRange(c.text), c.written) << c.text;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    turnaccess::TurnSettings settings;
    settings.secret = kSecret;
    settings.allowed_peer_ranges = {"lan"};
    std::string error;
    EXPECT_FALSE(turnaccess::TurnFiles(folder.path().toStdString()).Write(settings, &error));
    EXPECT_NE(error.find("lan"), std::string::npos) << error;
}

TEST(TurnCredentials, AreCheckedAsTheRelayChecksThem)
{
    const int64_t now = 1800000000;
    const TurnCredentials issued = TurnCredentials::Issue(kSecret, "1001", now, std::chrono::minutes(10));
    EXPECT_EQ(issued.username, "1800000600:1001");
    EXPECT_EQ(issued.expires, 1800000600);
    struct Case {
        const char* what;
        std::string username;
        std::string password;
        int64_t at;
        bool valid;
    };
    const Case cases[] = {
        {"as issued", issued.username, issued.password, now, true},
        {"a second before the expiry", issued.username, issued.password, issued.expires - 1, true},
        {"at the expiry", issued.username, issued.password, issued.expires, false},
        {"another member", "1800000600:1002", issued.password, now, false},
        {"no expiry", "1001", issued.password, now, false},
        {"a word for the expiry", "soon:1001", issued.password, now, false},
        {"an empty password", issued.username, "", now, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TurnCredentials::Valid(kSecret, c.username, c.password, c.at), c.valid) << c.what;
}

TEST(TurnFiles, IncompleteSettingsAreRefusedAndTheSecretStaysPrivate)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const turnaccess::TurnFiles files(folder.path().toStdString() + "/relay");
    turnaccess::TurnSettings settings;
    std::string error;
    EXPECT_FALSE(files.Write(settings, &error));
    EXPECT_NE(error.find("secret"), std::string::npos) << error;
    settings.secret = kSecret;
    settings.min_relay_port = 50000;
    settings.max_relay_port = 49000;
    EXPECT_FALSE(files.Write(settings, &error));
    settings.max_relay_port = 50010;
    ASSERT_TRUE(files.Write(settings, &error)) << error;
    const QFile::Permissions permissions = QFile::permissions(QString::fromStdString(files.ConfigPath()));
    EXPECT_FALSE(permissions & (QFile::ReadGroup | QFile::ReadOther));
}

}  // namespace
}  // namespace velqo::test
