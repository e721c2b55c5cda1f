// The signalling engine over the signalling stand-in and a real broker.
#include "mediacall/agora_chat_engine.h"
#include "mediacall/chat_engine_proxy.h"
#include "platform/rtcsdk/rtc_broker_address.h"
#include "tests/mediacall/chat_recorder.h"
#include "tests/support/mosquitto_broker.h"
#include "tests/support/test_environment.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cstdlib>
#include <memory>

namespace velqo::test {
namespace {

// All three accounts are provisioned for kLesson but only 1234 for kSideLesson, which is what lets
// a test provoke a refused send from 77.
const std::string kLesson = "course-3f2a";
const std::string kSideLesson = "course-side";

// One broker process serves the whole suite, while each test creates its own engines and
// recorders. Accounts are therefore reused from test to test.
class ChatEngineTest : public ::testing::Test {
protected:
    // The order matters: the broker has to run before it can be provisioned, and its address has
    // to be in the environment before the first engine is created.
    static void SetUpTestSuite()
    {
        broker_ = new MosquittoBroker;
        ASSERT_TRUE(broker_->Start()) << broker_->Error();
        // Each pair is an account name and its key. The name is the uid in decimal, as the logins
        // below rely on.
        ASSERT_TRUE(broker_->Provision(kLesson, {{"1234", "sk-1234"}, {"0", "sk-0"}, {"77", "sk-77"}}))
            << broker_->Error();
        ASSERT_TRUE(broker_->Provision(kSideLesson, {{"1234", "sk-1234"}})) << broker_->Error();
        // The engines find the broker the way the program does.
        ::setenv("MIROLAN_RTC_BROKER", broker_->Address().c_str(), 1);
    }
    // The variable is removed so that suites run later in this process do not look for a broker
    // that has stopped.
    static void TearDownTestSuite()
    {
        ::unsetenv("MIROLAN_RTC_BROKER");
        delete broker_;
    }

    // A logged-in engine (its instance lives to the end of the process, as
    // in the program).
    std::unique_ptr<AgoraChatEngine> LoggedIn(ChatRecorder& events, unsigned uid, const std::string& key)
    {
        // The engine gets a plain pointer to the recorder. Callers declare the recorder first, so
        // the engine is destroyed before it.
        auto engine = std::make_unique<AgoraChatEngine>(&events);
        // True means only that the request was taken. The outcome comes later as a "login" event,
        // and a refusal satisfies the wait below as well, so callers that care must check the
        // line.
        EXPECT_TRUE(engine->Login(key, uid, 0));
        EXPECT_TRUE(events.WaitForCount("login", 1));
        return engine;
    }

    static MosquittoBroker* broker_;
};

MosquittoBroker* ChatEngineTest::broker_ = nullptr;

// Tries an ordinary uid and 0, which has to work as an account rather than mean "none".
TEST_F(ChatEngineTest, LogsInUnderTheDecimalUidWithTheKey)
{
    // A fresh recorder per round makes the count of 1 refer to this round's login.
    for (unsigned uid : {1234u, 0u}) {
        ChatRecorder events;
        auto engine = LoggedIn(events, uid, "sk-" + std::to_string(uid));
        EXPECT_EQ(events.Lines("login"), std::vector<std::string>{"login 0|" + std::to_string(uid)});
        EXPECT_TRUE(engine->Logout());
        // Waiting here also keeps the recorder alive until the logout event has reached it.
        ASSERT_TRUE(events.WaitForCount("logout", 1));
        EXPECT_EQ(events.Lines("logout")[0], "logout 0");
    }
    ChatRecorder refused;
    auto engine = LoggedIn(refused, 1234, "sk-wrong");
    // A wrong key gives code 135 and uid 0, not the uid that was asked for.
    EXPECT_EQ(refused.Lines("login"), std::vector<std::string>{"login 135|0"});
}

// Follows two users, 1234 as a and 77 as b, through one conversation. The steps build on each
// other: later counts include events from earlier steps, so inserting a message changes the
// numbers further down.
TEST_F(ChatEngineTest, ChannelsMessagesAndTheirOutcomes)
{
    ChatRecorder a_events, b_events;
    auto a = LoggedIn(a_events, 1234, "sk-1234");
    auto b = LoggedIn(b_events, 77, "sk-77");
    // Leaving after two joins leaves the second channel.
    EXPECT_TRUE(a->JoinChat(kSideLesson));
    EXPECT_TRUE(a->JoinChat(kLesson));
    // Both joins must be confirmed before b enters. Otherwise b's member list could lack 1234, and
    // a could miss the notice that 77 joined.
    ASSERT_TRUE(a_events.WaitForCount("joined", 2));
    EXPECT_TRUE(b->JoinChat(kLesson));
    ASSERT_TRUE(b_events.WaitForCount("user-list", 1));
    // Only the member list was waited for, so this index relies on the join being reported before
    // the list.
    EXPECT_EQ(b_events.Lines("joined")[0], "joined 0|" + kLesson);
    // The list includes the user who has just joined, not only those already there.
    EXPECT_EQ(b_events.Lines("user-list")[0], "user-list 1234|1234 77|77");
    ASSERT_TRUE(a_events.WaitForCount("user-joined", 1));
    EXPECT_EQ(a_events.Lines("user-joined")[0], "user-joined 77|77");

    // The channel given is used, not the joined one; both sends report
    // under the kind's id.
    EXPECT_TRUE(b->SendChannelMessage(kLesson, "one"));
    EXPECT_TRUE(b->SendChannelMessage(kLesson, "two"));
    ASSERT_TRUE(b_events.WaitForCount("send", 2));
    EXPECT_EQ(b_events.Lines("send"), (std::vector<std::string>{"send 0|ChannelMsg", "send 0|ChannelMsg"}));
    ASSERT_TRUE(a_events.WaitForCount("channel", 2));
    // Index 1 is the second message, so this also checks that messages arrive in the order sent.
    EXPECT_EQ(a_events.Lines("channel")[1], "channel " + kLesson + "|77|77|two");
    EXPECT_TRUE(a->SendChannelMessage(kSideLesson, "side"));
    // Only a is in this channel, so the message seen here is its own: a sender receives what it
    // sends to a channel.
    ASSERT_TRUE(a_events.WaitForCount("channel " + kSideLesson, 1));
    EXPECT_TRUE(b->SendChannelMessage(kSideLesson, "not a member"));
    // The call itself returned true; the refusal comes as an event. User 77 has neither joined
    // kSideLesson nor been provisioned for it.
    ASSERT_TRUE(b_events.WaitForCount("send 135", 1));
    EXPECT_EQ(b_events.Lines("send 135")[0], "send 135|ChannelMsg");

    EXPECT_TRUE(a->SendInstanceMessage("77", "00"));
    ASSERT_TRUE(b_events.WaitForCount("instant", 1));
    EXPECT_EQ(b_events.Lines("instant")[0], "instant 1234|1234|00");
    // A message to one user reports under "P2PMsg", so it cannot be mistaken for a channel send.
    ASSERT_TRUE(a_events.WaitForCount("send 0|P2PMsg", 1));

    EXPECT_TRUE(a->LeaveChat());
    ASSERT_TRUE(a_events.WaitForCount("left", 1));
    EXPECT_EQ(a_events.Lines("left")[0], "left 0|" + kLesson);
    ASSERT_TRUE(b_events.WaitForCount("user-left", 1));
    EXPECT_EQ(b_events.Lines("user-left")[0], "user-left 1234|1234");
    // Still in the other channel.
    EXPECT_TRUE(a->SendChannelMessage(kSideLesson, "still here"));
    // The count is 2 because "side" was already recorded for this channel.
    ASSERT_TRUE(a_events.WaitForCount("channel " + kSideLesson, 2));
    // The status answer is not relayed.
    EXPECT_TRUE(a->QueryIsOnline("77"));
    // An absence cannot be waited for. The logout is requested after the status query, and its
    // event gives the point at which to check that no answer was passed on.
    EXPECT_TRUE(a->Logout());
    ASSERT_TRUE(a_events.WaitForCount("logout", 1));
    EXPECT_TRUE(a_events.Lines("user-status").empty());
}

// The first release returns true and the second false, as nothing is attached any more. Releasing
// does not end the session: a logout is still accepted, but there is no event to wait for.
TEST_F(ChatEngineTest, ReleaseDetachesTheRelayOnce)
{
    ChatRecorder events;
    auto engine = LoggedIn(events, 1234, "sk-1234");
    EXPECT_TRUE(engine->ReleaseManager());
    EXPECT_FALSE(engine->ReleaseManager());
    // Requests still go to the SDK; their events reach no one.
    EXPECT_TRUE(engine->Logout());
}

// Passing null as the instance stands for an SDK that could not be created. Each request must then
// return false instead of using the pointer, while setting the log path still succeeds.
TEST(ChatEngineWithoutInstance, EveryOperationFailsButSetLogPath)
{
    ChatRecorder events;
    AgoraChatEngine engine(&events, nullptr);
    EXPECT_TRUE(engine.SetLogPath(L"/logs/"));
    EXPECT_FALSE(engine.ReleaseManager());
    EXPECT_FALSE(engine.Login("k", 1, 0));
    EXPECT_FALSE(engine.Logout());
    EXPECT_FALSE(engine.JoinChat("c"));
    EXPECT_FALSE(engine.LeaveChat());
    EXPECT_FALSE(engine.QueryIsOnline("1"));
    EXPECT_FALSE(engine.SendInstanceMessage("1", "m"));
    EXPECT_FALSE(engine.SendChannelMessage("c", "m"));
}

TEST(RtcBrokerAddress, EnvironmentThenConfigurationThenDefault)
{
    RtcBrokerAddress parsed;
    struct Case {
        std::string text;
        bool ok;
        std::string host;
        int port;
    };
    // The port is required, and 0 and 65536 are refused as just out of range. Brackets set an IPv6
    // host apart from its port and are stripped, so "[::1]:1883" gives "::1". Trailing or embedded
    // letters spoil the port, as in "18x3".
    for (const Case& c : std::vector<Case>{{"10.0.0.5:1884", true, "10.0.0.5", 1884},
                                           {"[::1]:1883", true, "::1", 1883},
                                           {"host:0", false, "", 0},
                                           {"host:65536", false, "", 0},
                                           {"host:", false, "", 0},
                                           {":1883", false, "", 0},
                                           {"host", false, "", 0},
                                           {"host:18x3", false, "", 0}}) {
        RtcBrokerAddress address;
        EXPECT_EQ(ParseRtcBrokerAddress(c.text, &address), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(address.host, c.host);
            EXPECT_EQ(address.port, c.port);
        }
    }
    const QString folder = TestEnvironment::MakeFolder(QStringLiteral("rtc"));
    const std::string path = (folder + QStringLiteral("/mirolan.cfg")).toStdString();
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("application :\n{\n  rtc :\n  {\n    broker = \"192.0.2.1:1999\";\n  };\n};\n");
    file.close();
    // The variable belongs to the whole process and the suite above sets it too, so its value is
    // put back at the end. It is copied because later setenv calls may invalidate the pointer from
    // getenv.
    const char* saved = std::getenv("MIROLAN_RTC_BROKER");
    const std::string saved_value = saved ? saved : "";
    ::unsetenv("MIROLAN_RTC_BROKER");
    EXPECT_EQ(FindRtcBrokerAddress(path).host, "192.0.2.1");
    EXPECT_EQ(FindRtcBrokerAddress(path).port, 1999);
    // A missing file is not an error; it leads to the default.
    EXPECT_EQ(FindRtcBrokerAddress(path + ".missing").port, 1883);
    EXPECT_EQ(FindRtcBrokerAddress(path + ".missing").host, "127.0.0.1");
    ::setenv("MIROLAN_RTC_BROKER", "127.0.0.1:2883", 1);
    EXPECT_EQ(FindRtcBrokerAddress(path).port, 2883);
    ::setenv("MIROLAN_RTC_BROKER", "garbage", 1);  // an unusable value is passed over
    // The result is 1999 from the file, not 1883: a bad variable falls back one step, not straight
    // to the default.
    EXPECT_EQ(FindRtcBrokerAddress(path).port, 1999);
    // The pointer, not the copied text, tells an unset variable from an empty one, so each is
    // restored as it was.
    if (saved)
        ::setenv("MIROLAN_RTC_BROKER", saved_value.c_str(), 1);
    else
        ::unsetenv("MIROLAN_RTC_BROKER");
}

// TLS needs both its port and the CA file; the environment's broker takes
// its CA from the environment only.
TEST(RtcBrokerAddress, TlsWhenThePortAndTheCaAreBothConfigured)
{
    const QString folder = TestEnvironment::MakeFolder(QStringLiteral("rtc-tls"));
    const std::string path = (folder + QStringLiteral("/mirolan.cfg")).toStdString();
    struct Case {
        const char* settings;
        int port;
        std::string ca_file;
    };
    // Port 1999 with no CA is the plain broker, used whenever the TLS pair is incomplete or its
    // port is out of range, as with 70000. A relative CA name is resolved against the folder of
    // the configuration file, while an absolute one is kept as written.
    const Case cases[] = {
        {"broker_tls_port = 8883; broker_ca = \"ca.pem\";", 8883, folder.toStdString() + "/ca.pem"},
        {"broker_tls_port = 8883; broker_ca = \"/etc/ca.pem\";", 8883, "/etc/ca.pem"},
        {"broker_tls_port = 8883;", 1999, ""},
        {"broker_ca = \"ca.pem\";", 1999, ""},
        {"broker_tls_port = 70000; broker_ca = \"ca.pem\";", 1999, ""},
    };
    const char* saved = std::getenv("MIROLAN_RTC_BROKER");
    const std::string saved_value = saved ? saved : "";
    ::unsetenv("MIROLAN_RTC_BROKER");
    ::unsetenv("MIROLAN_RTC_BROKER_CA");
    // Every case rewrites the same path, so the lookup must read the file each time and not
    // remember an earlier result.
    for (const Case& c : cases) {
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray("application :\n{\n  rtc :\n  {\n    broker = \"192.0.2.1:1999\";\n    ") +
                   c.settings + "\n  };\n};\n");
        // Closing flushes the text to disk before the lookup opens the file by its path.
        file.close();
        const RtcBrokerAddress address = FindRtcBrokerAddress(path);
        EXPECT_EQ(address.host, "192.0.2.1") << c.settings;
        EXPECT_EQ(address.port, c.port) << c.settings;
        EXPECT_EQ(address.tls_ca_file, c.ca_file) << c.settings;
    }
    ::setenv("MIROLAN_RTC_BROKER", "broker.example:8883", 1);
    // The file still names ca.pem from the last case, yet the result is empty. Port 8883 alone
    // does not bring in a CA either.
    EXPECT_EQ(FindRtcBrokerAddress(path).tls_ca_file, "");
    ::setenv("MIROLAN_RTC_BROKER_CA", "/srv/ca.pem", 1);
    EXPECT_EQ(FindRtcBrokerAddress(path).port, 8883);
    EXPECT_EQ(FindRtcBrokerAddress(path).tls_ca_file, "/srv/ca.pem");
    ::unsetenv("MIROLAN_RTC_BROKER_CA");
    if (saved)
        ::setenv("MIROLAN_RTC_BROKER", saved_value.c_str(), 1);
    else
        ::unsetenv("MIROLAN_RTC_BROKER");
}

// Covers the one-line text form first, then the configuration file, then the environment's
// precedence over the file.
TEST(RtcIceServers, LinksWhenServersAreNamedAndRelayOnlyWithARelay)
{
    struct Case {
        const char* text;
        bool ok;
        size_t turns;
        bool relay_only;
    };
    // "relay" is accepted only along with a turn server: after two of them it gives relay_only
    // with a count of 2, but with stun alone the whole text is refused. A scheme without a host,
    // an unknown scheme and an empty text are refused too.
    for (const Case& c :
         {Case{"stun://192.0.2.1:3478", true, 0, false},
          Case{"stun://s:3478 turn://u:p@t:3478 turn://u:p@t2:3478 relay", true, 2, true},
          Case{"relay stun://s:3478", false, 0, false}, Case{"turn://t:3478 relay", true, 1, true},
          Case{"turn://", false, 0, false}, Case{"http://x", false, 0, false}, Case{"", false, 0, false}}) {
        RtcIceServers servers;
        EXPECT_EQ(ParseRtcIceServers(c.text, &servers), c.ok) << c.text;
        EXPECT_EQ(servers.links, c.ok) << c.text;
        EXPECT_EQ(servers.turn.size(), c.turns) << c.text;
        EXPECT_EQ(servers.relay_only, c.relay_only) << c.text;
    }
    const QString folder = TestEnvironment::MakeFolder(QStringLiteral("rtc-ice"));
    const std::string path = (folder + QStringLiteral("/mirolan.cfg")).toStdString();
    struct FileCase {
        const char* settings;
        bool links;
        size_t turns;
        bool relay_only;
    };
    const char* saved = std::getenv("MIROLAN_RTC_ICE");
    const std::string saved_value = saved ? saved : "";
    ::unsetenv("MIROLAN_RTC_ICE");
    // Links are turned on explicitly or by naming any server, and turn may be one string or a
    // list. Unlike in the text form, relay_only without a turn server is not an error here; it
    // simply has no effect.
    for (const FileCase& c :
         {FileCase{"", false, 0, false}, FileCase{"links = true;", true, 0, false},
          FileCase{"stun = \"stun://s:3478\";", true, 0, false},
          FileCase{"turn = \"turn://u:p@t:3478\"; relay_only = true;", true, 1, true},
          FileCase{"turn = [\"turn://u:p@t:3478\", \"turn://u:p@t2:3478\"];", true, 2, false},
          FileCase{"relay_only = true;", false, 0, false}}) {
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray("application :\n{\n  rtc :\n  {\n    ") + c.settings + "\n  };\n};\n");
        file.close();
        const RtcIceServers servers = FindRtcIceServers(path);
        EXPECT_EQ(servers.links, c.links) << c.settings;
        EXPECT_EQ(servers.turn.size(), c.turns) << c.settings;
        EXPECT_EQ(servers.relay_only, c.relay_only) << c.settings;
    }
    ::setenv("MIROLAN_RTC_ICE", "turn://u:p@t:3478 relay", 1);
    // The file last written has relay_only without a server, which yields false, so true can come
    // only from the environment.
    EXPECT_TRUE(FindRtcIceServers(path).relay_only);
    if (saved)
        ::setenv("MIROLAN_RTC_ICE", saved_value.c_str(), 1);
    else
        ::unsetenv("MIROLAN_RTC_ICE");
}

// Unlike the broker address, either part may be left out and port 0 is accepted, but a host name
// is refused because the host must be numeric. A bare "::1" is taken whole as a host, not split at
// its last colon into a host and port 1.
TEST(RtcMediaAddress, OnlyNumericHostsAndPortsInRangeAreTaken)
{
    struct Case {
        std::string text;
        bool ok;
        std::string host;
        int port;
    };
    for (const Case& c : std::vector<Case>{{"192.168.1.20", true, "192.168.1.20", 0},
                                           {"192.168.1.20:40000", true, "192.168.1.20", 40000},
                                           {":40000", true, "", 40000},
                                           {"[fe80::1]:5004", true, "fe80::1", 5004},
                                           {"::1", true, "::1", 0},
                                           {"10.0.0.1:0", true, "10.0.0.1", 0},
                                           {"classroom.example:5004", false, "", 0},
                                           {"10.0.0.1:65536", false, "", 0},
                                           {"10.0.0.1:", false, "", 0},
                                           {"10.0.0.1:50x4", false, "", 0},
                                           {"", false, "", 0}}) {
        // The preset values show both sides of the contract: a refused text leaves the output
        // untouched, while an accepted one sets both fields. For ":40000" the host must become
        // empty, not stay "unchanged".
        RtcMediaAddress address{"unchanged", 7};
        EXPECT_EQ(ParseRtcMediaAddress(c.text, &address), c.ok) << c.text;
        EXPECT_EQ(address.host, c.ok ? c.host : "unchanged") << c.text;
        EXPECT_EQ(address.port, c.ok ? c.port : 7) << c.text;
    }
    const QString folder = TestEnvironment::MakeFolder(QStringLiteral("rtc-media"));
    const std::string path = (folder + QStringLiteral("/mirolan.cfg")).toStdString();
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("application :\n{\n  rtc :\n  {\n    media = \"192.0.2.7:41000\";\n  };\n};\n");
    file.close();
    const char* saved = std::getenv("MIROLAN_RTC_MEDIA");
    const std::string saved_value = saved ? saved : "";
    ::unsetenv("MIROLAN_RTC_MEDIA");
    EXPECT_EQ(FindRtcMediaAddress(path).host, "192.0.2.7");
    EXPECT_EQ(FindRtcMediaAddress(path).port, 41000);
    // With neither variable nor file, the result is an empty host and port 0, the same values the
    // parser gives for parts left out.
    EXPECT_EQ(FindRtcMediaAddress(path + ".missing").host, "");
    EXPECT_EQ(FindRtcMediaAddress(path + ".missing").port, 0);
    ::setenv("MIROLAN_RTC_MEDIA", ":42000", 1);
    // The environment wins over the file's 41000.
    EXPECT_EQ(FindRtcMediaAddress(path).port, 42000);
    if (saved)
        ::setenv("MIROLAN_RTC_MEDIA", saved_value.c_str(), 1);
    else
        ::unsetenv("MIROLAN_RTC_MEDIA");
}

}  // namespace
}  // namespace velqo::test
