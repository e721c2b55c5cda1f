// The signalling stand-in's sessions that outlive a connection, against a
// real Mosquitto broker: links that fail silently (a relay that drops what
// passes), what arrives meanwhile handed over once, and the reports of the
// machine's address changes.
#include "platform/sigsdk/address_watch.h"
#include "platform/sigsdk/client_ids.h"
#include "platform/sigsdk/mqtt_link.h"
#include "platform/sigsdk/way_tuning.h"
#include "platform/sigsdk/seen_messages.h"
#include "platform/sigsdk/signal_errors.h"
#include "platform/sigsdk/signal_instance.h"
#include "platform/sigsdk/signal_topics.h"
#include "tests/support/link_cutter.h"
#include "tests/support/mosquitto_broker.h"
#include "tests/support/raw_mqtt_client.h"
#include "tests/support/signal_recorder.h"

#include <gtest/gtest.h>

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

namespace velqo::test {
namespace {

using sigsdk::SignalInstance;
using std::chrono::milliseconds;
using std::chrono::steady_clock;
namespace topics = sigsdk::topics;

const std::string kKeptLesson = "kept-lesson";
const std::string kChannelMsgId = "ChannelMsg";
const std::string kPeerMsgId = "P2PMsg";

struct KeptMember {
    SignalRecorder events;
    std::unique_ptr<SignalInstance> sdk;
    std::string account;

    void LogIn()
    {
        const std::string key = "key-" + account;
        sdk->Login("app", 3, account.data(), account.size(), key.data(), key.size(),
                   topics::UidOfAccount(account), "", 0, std::chrono::seconds(10), 3);
    }
    bool Join()
    {
        LogIn();
        if (!events.WaitFor("login", 8000))
            return false;
        sdk->ChannelJoin(kKeptLesson.data(), kKeptLesson.size());
        return events.WaitFor("user-list", 8000);
    }
    void Say(const std::string& text)
    {
        sdk->MessageChannelSend(kKeptLesson.data(), kKeptLesson.size(), text.data(), text.size(),
                                kChannelMsgId.data(), kChannelMsgId.size());
    }
    void Tell(const std::string& to, const std::string& text)
    {
        sdk->MessageInstantSend(to.data(), to.size(), 0, text.data(), text.size(), kPeerMsgId.data(),
                                kPeerMsgId.size());
    }
    std::vector<std::string> Heard() const
    {
        std::vector<std::string> texts;
        for (const SignalEvent& event : events.Events("channel"))
            texts.push_back(event.text);
        return texts;
    }
    bool Heard(const std::string& text, int timeout_ms = 8000)
    {
        return events.WaitFor([&](const SignalEvent& e) { return e.kind == "channel" && e.text == text; },
                              timeout_ms);
    }
};

class SignalSessionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        broker_ = new MosquittoBroker;
        ASSERT_TRUE(broker_->Start()) << broker_->Error();
        ASSERT_TRUE(broker_->Provision(
            kKeptLesson,
            {{"2001", "key-2001"}, {"2002", "key-2002"}, {"2003", "key-2003"}, {"2004", "key-2004"}}))
            << broker_->Error();
    }
    static void TearDownTestSuite()
    {
        delete broker_;
        broker_ = nullptr;
    }

    // A member whose links go to port (the broker's, or a relay's), with
    // the product's keep-alive (the least libmosquitto takes) and a short
    // grace, so that a silent link ends in seconds.
    std::unique_ptr<KeptMember> Make(const std::string& account, int port,
                                     milliseconds grace = milliseconds(600))
    {
        auto member = std::make_unique<KeptMember>();
        sigsdk::SignalOptions options;
        options.port = port;
        options.reconnect_grace = grace;
        options.peer_text_lifetime_s = 1;
        member->sdk = std::make_unique<SignalInstance>("app", options);
        member->sdk->SetCallback(&member->events);
        member->account = account;
        return member;
    }

    static MosquittoBroker* broker_;
};

MosquittoBroker* SignalSessionTest::broker_ = nullptr;

// The receiver's link goes silent: both sides find it within their
// keep-alive, the receiver's session ends for the network, and what the
// lesson says meanwhile waits on the broker for its next login, delivered
// once and in order. A peer text older than its lifetime is stale by then
// and never comes.
TEST_F(SignalSessionTest, WhatArrivesWhileALinkIsSilentComesOnceWithTheNextLogin)
{
    LinkCutter cutter(broker_->Port());
    ASSERT_NE(cutter.Port(), 0);
    auto sender = Make("2001", broker_->Port());
    auto receiver = Make("2002", cutter.Port());
    ASSERT_TRUE(sender->Join()) << sender->events.Dump();
    ASSERT_TRUE(receiver->Join()) << receiver->events.Dump();
    sender->Say("before");
    ASSERT_TRUE(receiver->Heard("before"));

    cutter.SetMode(LinkCutter::Mode::kCut);
    const auto cut = steady_clock::now();
    // Keep-alive 5 s: the broker gives the link up after 7.5 s, the member
    // after at most 10 s, then its grace; both within 15 s.
    ASSERT_TRUE(sender->events.WaitFor("user-left", 20000)) << sender->events.Dump();
    EXPECT_LT(steady_clock::now() - cut, milliseconds(15000));
    ASSERT_TRUE(receiver->events.WaitFor("logout", 20000)) << receiver->events.Dump();
    EXPECT_EQ(receiver->events.Events("logout")[0].code, sigsdk::kSignalLogoutNetworkLost);
    EXPECT_LT(steady_clock::now() - cut, milliseconds(15000));

    sender->Tell("2002", "00");
    for (const char* text : {"away 1", "away 2", "away 3"})
        sender->Say(text);
    ASSERT_TRUE(sender->events.WaitForCount("sent", 5)) << sender->events.Dump();
    // Past the peer text's lifetime of 1 s.
    std::this_thread::sleep_for(milliseconds(2500));

    cutter.SetMode(LinkCutter::Mode::kPass);
    receiver->events.Clear();
    ASSERT_TRUE(receiver->Join()) << receiver->events.Dump();
    ASSERT_TRUE(sender->events.WaitFor("user-joined"));
    sender->Say("after");
    ASSERT_TRUE(receiver->Heard("after")) << receiver->events.Dump();
    EXPECT_EQ(receiver->Heard(), (std::vector<std::string>{"away 1", "away 2", "away 3", "after"}))
        << receiver->events.Dump();
    EXPECT_EQ(receiver->events.Count("instant"), 0u) << receiver->events.Dump();
    EXPECT_EQ(sender->events.Count("send-failed"), 0u);
}

// The broker restarts while a member's link is down: what the lesson said
// before the restart and after it waits in the member's kept session and
// comes with its next login, in order. The member's links had connected
// once only, so their sessions were new ones: the broker saves those too.
TEST_F(SignalSessionTest, WhatIsKeptForAnAbsentMemberOutlivesABrokerRestart)
{
    LinkCutter cutter(broker_->Port());
    ASSERT_NE(cutter.Port(), 0);
    // The sender's grace outlasts the restart: it stays logged in.
    auto sender = Make("2003", broker_->Port(), milliseconds(10000));
    auto receiver = Make("2004", cutter.Port());
    ASSERT_TRUE(sender->Join()) << sender->events.Dump();
    ASSERT_TRUE(receiver->Join()) << receiver->events.Dump();
    cutter.SetMode(LinkCutter::Mode::kCut);
    ASSERT_TRUE(sender->events.WaitFor("user-left", 20000)) << sender->events.Dump();
    ASSERT_TRUE(receiver->events.WaitFor("logout", 20000)) << receiver->events.Dump();

    sender->Say("before the restart");
    ASSERT_TRUE(sender->events.WaitForCount("sent", 1)) << sender->events.Dump();
    broker_->Stop();
    ASSERT_TRUE(broker_->Start()) << broker_->Error();
    sender->Say("after the restart");
    ASSERT_TRUE(sender->events.WaitForCount("sent", 2, 15000)) << sender->events.Dump();

    cutter.SetMode(LinkCutter::Mode::kPass);
    receiver->events.Clear();
    ASSERT_TRUE(receiver->Join()) << receiver->events.Dump();
    ASSERT_TRUE(receiver->Heard("after the restart")) << receiver->events.Dump();
    EXPECT_EQ(receiver->Heard(), (std::vector<std::string>{"before the restart", "after the restart"}))
        << receiver->events.Dump();
    EXPECT_EQ(sender->events.Count("send-failed"), 0u) << sender->events.Dump();
}

// A program that ended without logging out leaves its sessions on the
// broker. The next program's first login starts empty ones: what the old
// ones held (a line, a peer text) is not handed over.
TEST_F(SignalSessionTest, AFirstLoginStartsEmptySessionsOverStaleOnes)
{
    auto sender = Make("2003", broker_->Port());
    ASSERT_TRUE(sender->Join()) << sender->events.Dump();
    {
        RawMqttClient stale_channel(broker_->Port(), "2004", "key-2004",
                                    sigsdk::ClientIds::Channel("2004", 0), 600);
        RawMqttClient stale_session(broker_->Port(), "2004", "key-2004", sigsdk::ClientIds::Session("2004"),
                                    600);
        ASSERT_EQ(stale_channel.Connect(), 0);
        ASSERT_EQ(stale_session.Connect(), 0);
        ASSERT_EQ(stale_channel.Subscribe(topics::ChannelMessageFilter(kKeptLesson)), std::vector<int>{1});
        ASSERT_EQ(stale_session.Subscribe(topics::PeerFilter("2004")), std::vector<int>{1});
    }
    sender->Say("for the old session");
    sender->Tell("2004", "old peer text");
    ASSERT_TRUE(sender->events.WaitForCount("sent", 2)) << sender->events.Dump();

    auto receiver = Make("2004", broker_->Port());
    ASSERT_TRUE(receiver->Join()) << receiver->events.Dump();
    sender->Say("for the new session");
    ASSERT_TRUE(receiver->Heard("for the new session")) << receiver->events.Dump();
    EXPECT_EQ(receiver->Heard(), std::vector<std::string>{"for the new session"}) << receiver->events.Dump();
    EXPECT_EQ(receiver->events.Count("instant"), 0u) << receiver->events.Dump();
}

// The sender's link turns deaf: its message reaches the broker and the
// receiver, but the acknowledgement never comes back, so the send fails
// when the session ends. Sent again byte for byte after the next login, it
// carries the first one's transport id and the receiver keeps it once;
// the sender is told it was sent.
TEST_F(SignalSessionTest, AMessageSentAgainAfterAnUnansweredFailureArrivesOnce)
{
    LinkCutter cutter(broker_->Port());
    ASSERT_NE(cutter.Port(), 0);
    auto sender = Make("2001", cutter.Port());
    auto receiver = Make("2002", broker_->Port());
    ASSERT_TRUE(sender->Join()) << sender->events.Dump();
    ASSERT_TRUE(receiver->Join()) << receiver->events.Dump();

    cutter.SetMode(LinkCutter::Mode::kDeaf);
    sender->Say("unanswered");
    ASSERT_TRUE(receiver->Heard("unanswered"));
    ASSERT_TRUE(sender->events.WaitFor("send-failed", 20000)) << sender->events.Dump();
    EXPECT_EQ(sender->events.Events("send-failed")[0].code, sigsdk::kSignalConnectionClosed);
    ASSERT_TRUE(sender->events.WaitFor("logout", 5000));

    cutter.SetMode(LinkCutter::Mode::kPass);
    sender->events.Clear();
    ASSERT_TRUE(sender->Join()) << sender->events.Dump();
    sender->Say("unanswered");
    sender->Say("next");
    ASSERT_TRUE(receiver->Heard("next")) << receiver->events.Dump();
    ASSERT_TRUE(sender->events.WaitForCount("sent", 2)) << sender->events.Dump();
    EXPECT_EQ(receiver->Heard(), (std::vector<std::string>{"unanswered", "next"})) << receiver->events.Dump();
}

// What the broker hands a member is delivered once per sender and
// transport id, whoever sends it; a message without an id (a client that
// gives none) is always delivered.
TEST_F(SignalSessionTest, EachSendersTransportIdIsDeliveredOnce)
{
    auto receiver = Make("2002", broker_->Port());
    ASSERT_TRUE(receiver->Join()) << receiver->events.Dump();
    RawMqttClient third(broker_->Port(), "2003", "key-2003");
    RawMqttClient fourth(broker_->Port(), "2004", "key-2004");
    ASSERT_EQ(third.Connect(), 0);
    ASSERT_EQ(fourth.Connect(), 0);
    struct Publication {
        RawMqttClient* client;
        std::string account;
        std::string transport_id;
        std::string text;
    };
    // An id longer than any sender's of ours counts as none: kept, it would
    // only fill the receiver's memory of ids.
    const std::string overlong(65, 'x');
    // clang-format off
    const std::vector<Publication> publications = {
        {&third,  "2003", "t-1", "first"},
        {&third,  "2003", "t-1", "first handed over again"},
        {&third,  "2003", "t-2", "second"},
        {&fourth, "2004", "t-1", "another sender's t-1"},
        {&third,  "2003", "",    "without id"},
        {&third,  "2003", "",    "without id"},
        {&third,  "2003", overlong, "overlong id"},
        {&third,  "2003", overlong, "overlong id"},
        {&third,  "2003", "t-3", "last"},
    };
    // clang-format on
    for (const Publication& publication : publications)
        ASSERT_EQ(publication.client->Publish(topics::ChannelMessage(kKeptLesson, publication.account),
                                              publication.text, false, publication.transport_id),
                  0)
            << publication.text;
    ASSERT_TRUE(receiver->Heard("last"));
    EXPECT_EQ(receiver->Heard(),
              (std::vector<std::string>{"first", "second", "another sender's t-1", "without id", "without id",
                                        "overlong id", "overlong id", "last"}));
}

// While a queue stands on the way, every link handed that way (those that
// connect meanwhile too) resends a lost message after twice the wait each
// time: the same short wait fires while the message only waits in the
// queue. Once it drained, after the same wait again. A link on another way
// keeps its own state, and a stopped link's socket is no longer touched.
TEST_F(SignalSessionTest, LinksResendAfterTheSameWaitOnlyWhileNoQueueStandsOnTheirWay)
{
    struct Listener : sigsdk::LinkListener {
        std::atomic<bool> connected{false};
        void OnLinkConnected(int reason) override { connected = reason == 0; }
        void OnLinkLost(int) override {}
        void OnLinkMessage(const std::string&, std::string, bool, const sigsdk::MessageTags&) override {}
        void OnLinkPublished(int, int) override {}
        void OnLinkSubscribed(int, std::vector<int>) override {}
    };
    struct Link {
        Listener listener;
        std::unique_ptr<sigsdk::MqttLink> link;
        bool Connect(const std::string& account, int port, std::shared_ptr<sigsdk::WayTuning> way)
        {
            sigsdk::LinkSettings settings;
            settings.port = port;
            settings.client_id = sigsdk::ClientIds::Session(account);
            settings.user = account;
            settings.password = "key-" + account;
            settings.way = std::move(way);
            link = std::make_unique<sigsdk::MqttLink>(settings, &listener);
            const auto until = steady_clock::now() + std::chrono::seconds(8);
            while (link->Start() && !listener.connected && steady_clock::now() < until)
                std::this_thread::sleep_for(milliseconds(10));
            return listener.connected;
        }
        int Linear() const { return LinearOf(link->Socket()); }
        static int LinearOf(int fd)
        {
            int linear = -1;
            socklen_t size = sizeof linear;
            ::getsockopt(fd, IPPROTO_TCP, TCP_THIN_LINEAR_TIMEOUTS, &linear, &size);
            return linear;
        }
    };
    auto way = std::make_shared<sigsdk::WayTuning>();
    auto other_way = std::make_shared<sigsdk::WayTuning>();
    Link before, during, elsewhere;
    ASSERT_TRUE(before.Connect("2003", broker_->Port(), way));
    ASSERT_TRUE(elsewhere.Connect("2002", broker_->Port(), other_way));
    EXPECT_EQ(before.Linear(), 1);
    way->SetQueued(true);
    EXPECT_EQ(before.Linear(), 0);
    EXPECT_EQ(elsewhere.Linear(), 1);
    ASSERT_TRUE(during.Connect("2004", broker_->Port(), way));
    EXPECT_EQ(during.Linear(), 0);
    way->SetQueued(false);
    EXPECT_EQ(before.Linear(), 1);
    EXPECT_EQ(during.Linear(), 1);

    // The numbers the stopped link's sockets had go to sockets of others.
    before.link->Stop(false);
    std::vector<int> others;
    for (int i = 0; i < 4; ++i)
        others.push_back(::socket(AF_INET, SOCK_STREAM, 0));
    way->SetQueued(true);
    way->SetQueued(false);
    for (int fd : others) {
        EXPECT_EQ(Link::LinearOf(fd), 0) << fd;
        ::close(fd);
    }
}

// The broker starts anew and holds nobody's session: a member back first
// says something before the other is subscribed again. It waits, as within
// the grace, until the member the channel had is back, and arrives.
TEST_F(SignalSessionTest, WhatIsSaidRightAfterABrokerRestartWaitsForTheMembersItHad)
{
    auto first = Make("2001", broker_->Port(), milliseconds(2000));
    auto second = Make("2002", broker_->Port(), milliseconds(2000));
    ASSERT_TRUE(first->Join()) << first->events.Dump();
    ASSERT_TRUE(second->Join()) << second->events.Dump();
    broker_->Stop();
    for (KeptMember* member : {first.get(), second.get()})
        ASSERT_TRUE(member->events.WaitFor("logout", 10000)) << member->events.Dump();
    ASSERT_TRUE(broker_->Start()) << broker_->Error();
    first->events.Clear();
    second->events.Clear();
    ASSERT_TRUE(first->Join()) << first->events.Dump();
    first->Say("back first");
    std::this_thread::sleep_for(milliseconds(300));
    ASSERT_TRUE(second->Join()) << second->events.Dump();
    EXPECT_TRUE(second->Heard("back first")) << first->events.Dump() << "--\n" << second->events.Dump();
    EXPECT_TRUE(first->events.WaitFor("sent"));
}

// A member's earlier connection may end after its new one said it is in
// the lesson (one that died unseen is found only at its keep-alive, a
// leave queued on a narrow way comes late): the emptied presence it leaves
// on the broker must not hide the member from those who join after.
TEST_F(SignalSessionTest, AMemberWhosePresenceALateLeaveEmptiedIsListedForWhoJoinsAfter)
{
    auto a = Make("2001", broker_->Port());
    auto b = Make("2002", broker_->Port());
    ASSERT_TRUE(a->Join());
    ASSERT_TRUE(b->Join());
    ASSERT_TRUE(a->events.WaitFor("user-joined"));
    RawMqttClient earlier(broker_->Port(), "2002", "key-2002");
    ASSERT_EQ(earlier.Connect(), 0);
    ASSERT_EQ(earlier.Publish(topics::ChannelPresence(kKeptLesson, "2002"), "", true), 0);
    ASSERT_TRUE(a->events.WaitFor("user-left"));
    // Back for those in the lesson, and listed for who joins after.
    EXPECT_TRUE(a->events.WaitForCount("user-joined", 2)) << a->events.Dump();
    auto c = Make("2003", broker_->Port());
    ASSERT_TRUE(c->Join());
    EXPECT_EQ(c->events.Events("user-list")[0].text, "2001,2002,2003");
}

TEST(SeenMessages, ForgetsTheOldestIdsPastItsBound)
{
    sigsdk::SeenMessages seen(2);
    EXPECT_TRUE(seen.FirstTime("1", "a"));
    EXPECT_FALSE(seen.FirstTime("1", "a"));
    EXPECT_TRUE(seen.FirstTime("2", "a"));
    EXPECT_TRUE(seen.FirstTime("1", "b"));
    EXPECT_TRUE(seen.FirstTime("1", "c"));
    EXPECT_EQ(seen.Size(), 3u);
    // ("1", "a") was that sender's oldest: forgotten; the others are kept.
    EXPECT_TRUE(seen.FirstTime("1", "a"));
    EXPECT_FALSE(seen.FirstTime("1", "c"));
    EXPECT_FALSE(seen.FirstTime("2", "a"));
}

// One member sending ids without end must not make another member's repeat
// look new: each sender's ids are remembered apart.
TEST(SeenMessages, OneSendersManyIdsLeaveAnothersRemembered)
{
    sigsdk::SeenMessages seen;
    ASSERT_TRUE(seen.FirstTime("2002", "hello-1"));
    for (size_t i = 0; i < sigsdk::SeenMessages::kDefaultCapacity * 4 + 16; ++i)
        seen.FirstTime("2666", "junk-" + std::to_string(i));
    EXPECT_FALSE(seen.FirstTime("2002", "hello-1"));
    EXPECT_LE(seen.Size(), sigsdk::SeenMessages::kDefaultCapacity + 1);
}

// Senders are bounded too: the one heard from longest ago goes first.
TEST(SeenMessages, TheSenderHeardFromLongestAgoIsForgottenPastTheSenderBound)
{
    sigsdk::SeenMessages seen(8, 2);
    EXPECT_TRUE(seen.FirstTime("1", "a"));
    EXPECT_TRUE(seen.FirstTime("2", "a"));
    EXPECT_FALSE(seen.FirstTime("1", "a"));  // "1" heard from again: "2" is the oldest now
    EXPECT_TRUE(seen.FirstTime("3", "a"));
    EXPECT_EQ(seen.Senders(), 2u);
    EXPECT_FALSE(seen.FirstTime("1", "a"));
    EXPECT_FALSE(seen.FirstTime("3", "a"));
    EXPECT_TRUE(seen.FirstTime("2", "a"));
}

// One netlink report, as the kernel writes it.
struct Report {
    nlmsghdr header;
    union {
        ifaddrmsg address;
        rtmsg route;
    } body;
};

Report AddressReport(uint16_t type, unsigned char scope)
{
    Report report{};
    report.header.nlmsg_len = NLMSG_LENGTH(sizeof(ifaddrmsg));
    report.header.nlmsg_type = type;
    report.body.address.ifa_family = AF_INET;
    report.body.address.ifa_scope = scope;
    return report;
}

Report RouteReport(uint16_t type, unsigned char dst_len, unsigned char table)
{
    Report report{};
    report.header.nlmsg_len = NLMSG_LENGTH(sizeof(rtmsg));
    report.header.nlmsg_type = type;
    report.body.route.rtm_family = AF_INET;
    report.body.route.rtm_dst_len = dst_len;
    report.body.route.rtm_table = table;
    report.body.route.rtm_type = RTN_UNICAST;
    return report;
}

TEST(AddressWatch, GlobalAddressesAndDefaultRoutesAreChangesOthersAreNot)
{
    struct Case {
        const char* what;
        Report report;
        bool change;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"global address added",       AddressReport(RTM_NEWADDR, RT_SCOPE_UNIVERSE), true},
        {"global address removed",     AddressReport(RTM_DELADDR, RT_SCOPE_UNIVERSE), true},
        {"link-local address",         AddressReport(RTM_NEWADDR, RT_SCOPE_LINK),     false},
        {"loopback address",           AddressReport(RTM_NEWADDR, RT_SCOPE_HOST),     false},
        {"default route added",        RouteReport(RTM_NEWROUTE, 0, RT_TABLE_MAIN),   true},
        {"default route removed",      RouteReport(RTM_DELROUTE, 0, RT_TABLE_MAIN),   true},
        {"route to a subnet",          RouteReport(RTM_NEWROUTE, 24, RT_TABLE_MAIN),  false},
        {"local table route",          RouteReport(RTM_NEWROUTE, 0, RT_TABLE_LOCAL),  false},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(sigsdk::AddressWatch::IsChange(&c.report, c.report.header.nlmsg_len), c.change) << c.what;

    Report truncated = AddressReport(RTM_NEWADDR, RT_SCOPE_UNIVERSE);
    EXPECT_FALSE(sigsdk::AddressWatch::IsChange(&truncated, sizeof(nlmsghdr))) << "shorter than it says";
    truncated.header.nlmsg_len = NLMSG_LENGTH(1);
    EXPECT_FALSE(sigsdk::AddressWatch::IsChange(&truncated, truncated.header.nlmsg_len)) << "no body";
}

}  // namespace
}  // namespace velqo::test
