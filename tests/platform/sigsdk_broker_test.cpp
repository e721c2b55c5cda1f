// The signalling stand-in against a real Mosquitto broker with the access
// rules the backend provisions.
#include "platform/sigsdk/signal_errors.h"
#include "platform/sigsdk/signal_instance.h"
#include "platform/sigsdk/signal_topics.h"
#include "tests/support/signal_recorder.h"
#include "tests/support/mosquitto_broker.h"
#include "tests/support/raw_mqtt_client.h"
#include "tests/support/tcp_stub.h"
#include "tools/brokeraccess/broker_admin.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

namespace velqo::test {
namespace {

using sigsdk::SignalInstance;
namespace topics = sigsdk::topics;

// The slash would add a level to an MQTT topic if it went in raw, and the space and the non-ASCII
// character must come back unchanged in the channel name of received events.
const std::string kLesson = "lesson/课 1";  // a name that needs escaping
const std::string kOtherLesson = "lesson-2";
// Channel and peer sends use different ids so that a "sent" event, which carries the id and not
// the message, shows which kind of send it answers.
const std::string kMsgId = "ChannelMsg";
const std::string kPeerId = "P2PMsg";

// Every byte value, so nothing on the way may treat the text as text.
std::string AllBytes(size_t size)
{
    // The multiplier 7 is odd, so i * 7 steps through the byte values without a short cycle. The i
    // / 251 term stops the pattern from repeating every 256 bytes: i = 0 gives 0, but i = 256
    // gives 1792 + 1 = 1793, which is 1 after the mask. A block that is lost or swapped therefore
    // changes the result.
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return bytes;
}

// The order of the fields matters. Members are destroyed in reverse, so sdk goes before events,
// and a callback that fires while the instance shuts down still finds its recorder alive.
struct Member {
    SignalRecorder events;
    std::unique_ptr<SignalInstance> sdk;
    std::string account;
};

// One broker serves the whole suite, so what a test leaves there (retained messages, a disabled
// account, a stopped process) reaches the tests after it. Tests build members through Make,
// LoggedIn or Joined, each of which goes one step further than the one before, then send and wait
// for recorded events.
class SignalBrokerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        broker_ = new MosquittoBroker;
        ASSERT_TRUE(broker_->Start()) << broker_->Error();
        // The keys follow the pattern "key-" plus the account, which LoggedIn relies on. 1001,
        // 1002 and 1004 belong to kLesson, while 1003 is known in kOtherLesson and serves as the
        // outsider.
        ASSERT_TRUE(
            broker_->Provision(kLesson, {{"1001", "key-1001"}, {"1002", "key-1002"}, {"1004", "key-1004"}}))
            << broker_->Error();
        ASSERT_TRUE(broker_->Provision(kOtherLesson, {{"1003", "key-1003"}})) << broker_->Error();
    }
    static void TearDownTestSuite()
    {
        delete broker_;
        broker_ = nullptr;
    }
    void SetUp() override
    {
        // A test that stops the broker can leave early through a failed ASSERT. Starting it again
        // here keeps that failure from spreading to the next test. The accounts need no second
        // provisioning after a restart.
        if (!broker_->Running()) {
            ASSERT_TRUE(broker_->Start()) << broker_->Error();
        }
    }

    // Builds a member that is not logged in yet. The port and the grace are taken at this moment,
    // so a test that wants another grace must set grace_ before it makes its members.
    std::unique_ptr<Member> Make(const std::string& account)
    {
        auto member = std::make_unique<Member>();
        sigsdk::SignalOptions options;
        options.port = broker_->Port();
        options.join_timeout = std::chrono::milliseconds(3000);
        // Kept short so that a status query that gets no answer does not hold up a test.
        options.query_timeout = std::chrono::milliseconds(300);
        options.reconnect_grace = grace_;
        member->sdk = std::make_unique<SignalInstance>("app", options);
        // Set before any request goes out, so no event can be missed.
        member->sdk->SetCallback(&member->events);
        member->account = account;
        return member;
    }
    // Asks for a login and returns without waiting; the outcome arrives as a "login" or
    // "login-failed" event. The uid is derived from the account, so "1001" logs in with uid 1001.
    void Login(Member& member, const std::string& key,
               std::chrono::milliseconds retry = std::chrono::seconds(5))
    {
        member.sdk->Login("app", 3, member.account.data(), member.account.size(), key.data(), key.size(),
                          topics::UidOfAccount(member.account), "", 0, retry, 3);
    }
    std::unique_ptr<Member> LoggedIn(const std::string& account)
    {
        auto member = Make(account);
        Login(*member, "key-" + account);
        // EXPECT and not ASSERT, here and in Joined: a failing ASSERT returns without a value,
        // which does not compile in a function that returns a member.
        EXPECT_TRUE(member->events.WaitFor("login")) << account;
        return member;
    }
    // On return the member's own user list has been recorded, so callers may read the first
    // "user-list" event without waiting again.
    std::unique_ptr<Member> Joined(const std::string& account, const std::string& channel)
    {
        auto member = LoggedIn(account);
        member->sdk->ChannelJoin(channel.data(), channel.size());
        EXPECT_TRUE(member->events.WaitFor("user-list")) << account;  // comes right after "joined"
        return member;
    }
    // Sizes are passed next to the pointers, so texts with zero bytes and empty texts go through
    // whole. The call does not report the outcome; that comes later as a "sent" or "send-failed"
    // event.
    static void SendChannel(Member& member, const std::string& channel, const std::string& text)
    {
        member.sdk->MessageChannelSend(channel.data(), channel.size(), text.data(), text.size(),
                                       kMsgId.data(), kMsgId.size());
    }
    static void SendPeer(Member& member, const std::string& to, const std::string& text)
    {
        member.sdk->MessageInstantSend(to.data(), to.size(), 0, text.data(), text.size(), kPeerId.data(),
                                       kPeerId.size());
    }
    // Waits for the count to be reached. Tests that must rule out extra events compare the count
    // once more after a later event has shown that the extras had their chance.
    static bool Received(Member& member, const std::string& kind, size_t count)
    {
        return member.events.WaitForCount(kind, count);
    }

    // Turns an account away at the broker (its connections are ended and
    // refused) or lets it in again.
    static void SetAccountEnabled(const std::string& account, bool enabled)
    {
        const QJsonObject command{{"command", enabled ? "enableClient" : "disableClient"},
                                  {"username", QString::fromStdString(account)}};
        std::vector<std::string> errors;
        std::string error;
        ASSERT_TRUE(broker_->Admin()->Run(QJsonArray{command}, &errors, &error)) << error;
        // Run answers with one entry for the one command, and an empty entry means that the
        // command succeeded.
        ASSERT_EQ(errors, std::vector<std::string>{""});
    }
    // Texts in the order they were recorded, so comparing the result with a list checks order,
    // losses and duplicates at once.
    static std::vector<std::string> ChannelTexts(Member& member)
    {
        std::vector<std::string> texts;
        for (const SignalEvent& event : member.events.Events("channel"))
            texts.push_back(event.text);
        return texts;
    }

    // Long enough for tests that restart the broker and expect the session to survive. Tests about
    // the grace itself replace it before they call Joined.
    std::chrono::milliseconds grace_{8000};
    static MosquittoBroker* broker_;
};

MosquittoBroker* SignalBrokerTest::broker_ = nullptr;

TEST_F(SignalBrokerTest, MembersExchangeChannelAndPeerTextsByteExactly)
{
    auto a = Joined("1001", kLesson);
    auto b = Joined("1002", kLesson);
    auto c = Joined("1003", kOtherLesson);
    // Four shapes: UTF-8 JSON, 16384 and 21000 bytes that include zeros, and an empty text, which
    // must still arrive as a message.
    const std::vector<std::string> texts = {u8"{\"code\":\"06\",\"text\":\"你好，同学们 ✓\"}",
                                            AllBytes(16 * 1024), AllBytes(21000), std::string()};
    for (const std::string& text : texts)
        SendChannel(*a, kLesson, text);
    // These waits come first because the loops below index up to texts.size() - 1 in the recorded
    // events.
    ASSERT_TRUE(Received(*b, "channel", texts.size()));
    ASSERT_TRUE(Received(*a, "channel", texts.size()));  // the sender gets its own back
    ASSERT_TRUE(Received(*a, "sent", texts.size()));
    for (const SignalRecorder* events : {&b->events, &a->events}) {
        const std::vector<SignalEvent> got = events->Events("channel");
        for (size_t i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(got[i].text, texts[i]) << i;
            EXPECT_EQ(got[i].channel, kLesson);
            EXPECT_EQ(got[i].account, "1001");
            EXPECT_EQ(got[i].uid, 1001u);
        }
    }
    for (const SignalEvent& sent : a->events.Events("sent"))
        EXPECT_EQ(sent.text, kMsgId);

    SendPeer(*b, "1001", texts[0]);
    // The 21000 byte text takes the peer path too, since channel and peer messages use different
    // topics.
    SendPeer(*b, "1001", texts[2]);
    ASSERT_TRUE(Received(*a, "instant", 2));
    const std::vector<SignalEvent> instant = a->events.Events("instant");
    EXPECT_EQ(instant[0].text, texts[0]);
    EXPECT_EQ(instant[1].text, texts[2]);
    EXPECT_EQ(instant[0].account, "1002");
    EXPECT_EQ(instant[0].uid, 1002u);
    ASSERT_TRUE(Received(*b, "sent", 2));
    EXPECT_EQ(b->events.Events("sent")[0].text, kPeerId);

    // Another channel sees none of it: its own echo comes after what the
    // broker routed before.
    SendChannel(*c, kOtherLesson, "mark");
    ASSERT_TRUE(Received(*c, "channel", 1));
    EXPECT_EQ(c->events.Events("channel")[0].text, "mark");
    EXPECT_EQ(c->events.Count("channel"), 1u);
    // Peer texts are not echoed: b sent two of them and recorded none, unlike a channel send,
    // which comes back to its sender.
    EXPECT_EQ(b->events.Count("instant"), 0u);
}

// Notes when two of the events it watches are delivered at the same time.
class OverlapRecorder : public SignalRecorder {
public:
    bool Overlapped() const { return overlapped_; }

    void OnMessageChannelReceive(const char* channel, size_t channel_size, const char* account,
                                 size_t account_size, uint32_t uid, const char* message,
                                 size_t message_size) override
    {
        // The guard needs a name. An unnamed temporary would be destroyed at the end of its
        // statement, before the event is recorded.
        Inside inside(this);
        SignalRecorder::OnMessageChannelReceive(channel, channel_size, account, account_size, uid, message,
                                                message_size);
    }
    void OnMessageSendSuccess(const char* id, size_t size) override
    {
        Inside inside(this);
        SignalRecorder::OnMessageSendSuccess(id, size);
    }
    void OnChannelUserJoined(const char* account, size_t size, uint32_t uid) override
    {
        Inside inside(this);
        SignalRecorder::OnChannelUserJoined(account, size, uid);
    }

private:
    struct Inside {
        explicit Inside(OverlapRecorder* recorder) : recorder_(recorder)
        {
            // exchange sets the flag and returns its old value in one step. The first callback in
            // gets false; a second one that enters before the first has left gets true and marks
            // the overlap. A separate read and write could let both see false.
            if (recorder_->inside_.exchange(true))
                recorder_->overlapped_ = true;
        }
        ~Inside() { recorder_->inside_ = false; }
        OverlapRecorder* recorder_;
    };
    std::atomic<bool> inside_{false};
    // Never reset, so an overlap early in the flood is still visible when the test asks at the
    // end.
    std::atomic<bool> overlapped_{false};
};

// Received messages are handled on the connection's own thread while the
// event thread is idle, and by the event thread otherwise: a flood arrives
// whole and in order on both sides, one event at a time, while a member
// joins in the middle of it and the broker acknowledges every send.
TEST_F(SignalBrokerTest, AFloodArrivesWholeAndInOrderOneEventAtATimeWhileAMemberJoins)
{
    auto a = Joined("1001", kLesson);
    auto b = Joined("1002", kLesson);
    OverlapRecorder watched_a;
    OverlapRecorder watched_b;
    // The swap happens after both have joined, so the new recorders start empty and their counts
    // cover the flood alone.
    a->sdk->SetCallback(&watched_a);
    b->sdk->SetCallback(&watched_b);
    constexpr int kFlood = 1000;
    std::vector<std::string> sent;
    // Logged in ahead of the loop, so that just the join, sent at i = 500, falls into the middle
    // of the flood.
    auto c = LoggedIn("1004");
    for (int i = 0; i < kFlood; ++i) {
        // The number makes each text unique, so the comparison with sent below catches a swap or a
        // repeat as well as a loss.
        sent.push_back("stroke " + std::to_string(i) + ":" + std::string(500, 'x'));
        SendChannel(*a, kLesson, sent.back());
        if (i == kFlood / 2)
            c->sdk->ChannelJoin(kLesson.data(), kLesson.size());
    }
    ASSERT_TRUE(watched_b.WaitForCount("channel", kFlood, 30000)) << watched_b.Count("channel");
    ASSERT_TRUE(watched_a.WaitForCount("channel", kFlood, 30000)) << watched_a.Count("channel");
    ASSERT_TRUE(watched_a.WaitForCount("sent", kFlood, 30000));
    for (OverlapRecorder* events : {&watched_a, &watched_b}) {
        std::vector<std::string> texts;
        for (const SignalEvent& event : events->Events("channel"))
            texts.push_back(event.text);
        // Compares whole vectors: one text missing, doubled or out of place among the 1000 fails
        // it. a is held to the same list through its own echo.
        EXPECT_EQ(texts, sent);
        EXPECT_TRUE(events->WaitFor(
            [](const SignalEvent& e) { return e.kind == "user-joined" && e.account == "1004"; }));
        EXPECT_FALSE(events->Overlapped());
    }
    EXPECT_EQ(watched_a.Count("send-failed"), 0u);
    // The recorders were declared after the members and are destroyed before them, so the
    // instances must let go of them first.
    a->sdk->SetCallback(nullptr);
    b->sdk->SetCallback(nullptr);
}

TEST_F(SignalBrokerTest, MembersSeeEachOtherJoinAndLeave)
{
    auto a = Joined("1001", kLesson);
    auto a_list = a->events.Events("user-list");
    ASSERT_EQ(a_list.size(), 1u);
    // The list includes the member itself, so the first one in sees its own account and not an
    // empty list.
    EXPECT_EQ(a_list[0].text, "1001");
    auto b = Joined("1002", kLesson);
    EXPECT_EQ(b->events.Events("user-list")[0].text, "1001,1002");
    // For a user list the recorder's uid field holds the sum of the listed uids: 1001 + 1002 =
    // 2003.
    EXPECT_EQ(b->events.Events("user-list")[0].uid, 2003u);  // the uids came along
    ASSERT_TRUE(a->events.WaitFor(
        [](const SignalEvent& e) { return e.kind == "user-joined" && e.account == "1002"; }));
    EXPECT_EQ(a->events.Events("user-joined")[0].uid, 1002u);

    b->sdk->ChannelLeave(kLesson.data(), kLesson.size());
    ASSERT_TRUE(b->events.WaitFor("left"));
    // A leave that worked and a leave that was refused both arrive as "left"; the code tells them
    // apart, and 0 is success.
    EXPECT_EQ(b->events.Events("left")[0].code, 0);
    ASSERT_TRUE(
        a->events.WaitFor([](const SignalEvent& e) { return e.kind == "user-left" && e.account == "1002"; }));

    // Logging out leaves the channel too.
    auto d = Joined("1004", kLesson);
    ASSERT_TRUE(a->events.WaitFor(
        [](const SignalEvent& e) { return e.kind == "user-joined" && e.account == "1004"; }));
    d->sdk->Logout();
    ASSERT_TRUE(d->events.WaitFor("logout"));
    ASSERT_TRUE(
        a->events.WaitFor([](const SignalEvent& e) { return e.kind == "user-left" && e.account == "1004"; }));
}

// What a member said in a channel reaches the others before they see it
// go, however much it said just before, whether it leaves the channel or
// logs out (the leave goes on the channel's own link, what is said on
// another).
TEST_F(SignalBrokerTest, WhatWasSaidBeforeLeavingArrivesBeforeTheLeave)
{
    auto b = Joined("1002", kLesson);
    // The first round leaves the channel, the second logs out. 1001 joins afresh in each, as a
    // goes out of scope at the end of a round.
    for (const bool logout : {false, true}) {
        SCOPED_TRACE(logout ? "logs out" : "leaves the channel");
        auto a = Joined("1001", kLesson);
        // Without this the second round would find the "user-left" of the first one and stop
        // waiting at once, with the old channel texts still counted.
        b->events.Clear();
        constexpr int kBurst = 100;
        for (int i = 0; i < kBurst; ++i)
            SendChannel(*a, kLesson, "stroke " + std::to_string(i) + ":" + std::string(500, 'x'));
        if (logout)
            a->sdk->Logout();
        else
            a->sdk->ChannelLeave(kLesson.data(), kLesson.size());
        const auto left = [](const SignalEvent& e) { return e.kind == "user-left" && e.account == "1001"; };
        ASSERT_TRUE(b->events.WaitFor(left, 10000));
        ASSERT_TRUE(a->events.WaitFor(logout ? "logout" : "left"));
        // Read without a further wait: the 100 acknowledgements must be in before the leave or the
        // logout is reported as done.
        EXPECT_EQ(a->events.Count("sent"), static_cast<size_t>(kBurst));
        const std::vector<SignalEvent> seen = b->events.All();
        // All() keeps the order across kinds, so the channel events ahead of the first "user-left"
        // of 1001 are those that arrived in time. All 100 must be among them.
        const auto gone = std::find_if(seen.begin(), seen.end(), left);
        EXPECT_EQ(std::count_if(seen.begin(), gone, [](const SignalEvent& e) { return e.kind == "channel"; }),
                  kBurst);
        a->sdk->SetCallback(nullptr);
    }
}

// A lesson's last word goes out before its sender logs out, and what is
// asked after the logout finds it done, however long it waited.
TEST_F(SignalBrokerTest, AMessageSentRightBeforeLogoutIsAnsweredAndArrives)
{
    auto a = Joined("1001", kLesson);
    auto b = Joined("1002", kLesson);
    SendChannel(*a, kLesson, "finish_class");
    // From here to the new login nothing is waited for, so the requests meet a logout that may
    // still be waiting for the answer to "finish_class".
    a->sdk->Logout();
    SendChannel(*a, kLesson, "too late");
    a->sdk->Logout();
    a->sdk->ChannelJoin(kLesson.data(), kLesson.size());
    Login(*a, "key-1001");
    // The count is 2 because Joined has recorded the first login. This login was asked for last,
    // and the checks on a below read without waiting, which needs the earlier requests to be
    // answered by then.
    ASSERT_TRUE(a->events.WaitForCount("login", 2));
    const std::vector<SignalEvent> logouts = a->events.Events("logout");
    ASSERT_EQ(logouts.size(), 2u);
    EXPECT_EQ(logouts[0].code, sigsdk::kSignalOk);
    // The second logout finds the session already over and is answered with an error; it is
    // neither merged with the first nor left unanswered.
    EXPECT_EQ(logouts[1].code, sigsdk::kSignalNotLoggedIn);
    ASSERT_EQ(a->events.Count("join-failed"), 1u);
    EXPECT_EQ(a->events.Events("join-failed")[0].code, sigsdk::kSignalNotLoggedIn);
    EXPECT_EQ(a->events.Count("login-failed"), 0u);
    ASSERT_EQ(a->events.Count("sent"), 1u);
    const std::vector<SignalEvent> failed = a->events.Events("send-failed");
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].code, sigsdk::kSignalNotConnected);  // "too late"
    ASSERT_TRUE(Received(*b, "channel", 1));
    EXPECT_EQ(b->events.Events("channel")[0].text, "finish_class");
}

// When the broker never answers, the logout gives up after its time and the
// send fails as unanswered rather than vanishing.
TEST_F(SignalBrokerTest, ALogoutWaitsOnlyAMomentForAnswers)
{
    auto a = Make("1001");
    sigsdk::SignalOptions options;
    options.port = broker_->Port();
    options.logout_timeout = std::chrono::milliseconds(200);
    // Make has no way to set the logout timeout, so the instance is replaced by one with 200 ms.
    // The recorder stays and has to be attached again.
    a->sdk = std::make_unique<SignalInstance>("app", options);
    a->sdk->SetCallback(&a->events);
    Login(*a, "key-1001");
    ASSERT_TRUE(a->events.WaitFor("login"));
    // Resumes the broker however the test ends, a failed ASSERT included; a broker left paused
    // would stall the tests that follow. It is declared after a, so the broker runs again before a
    // is destroyed.
    struct Paused {
        MosquittoBroker* broker;
        ~Paused() { broker->Resume(); }
    } paused{broker_};
    broker_->Pause();
    const auto start = std::chrono::steady_clock::now();
    SendChannel(*a, kLesson, "unanswered");
    a->sdk->Logout();
    ASSERT_TRUE(a->events.WaitFor("logout"));
    // A lower bound: had the logout not waited for the open send at all, it would be done well
    // before the 200 ms.
    EXPECT_GE(std::chrono::steady_clock::now() - start, options.logout_timeout);
    // Giving up on the answers does not make the logout itself fail. The loss is reported through
    // the send alone.
    EXPECT_EQ(a->events.Events("logout")[0].code, sigsdk::kSignalOk);
    ASSERT_EQ(a->events.Count("send-failed"), 1u);
    EXPECT_EQ(a->events.Events("send-failed")[0].code, sigsdk::kSignalConnectionClosed);
    EXPECT_EQ(a->events.Count("sent"), 0u);
}

TEST_F(SignalBrokerTest, AKilledMemberLeavesThroughItsLastWill)
{
    auto a = Joined("1001", kLesson);
    // A process of its own, because the broker publishes a last will when a connection ends
    // without a proper disconnect, and an instance inside this process cannot be killed that way.
    QProcess member;
    member.start(QStringLiteral(SIGSDK_MEMBER_PROGRAM),
                 {QString::number(broker_->Port()), QStringLiteral("1002"), QStringLiteral("key-1002"),
                  QString::fromStdString(kLesson)});
    // The program prints "joined" once it is in the channel. Killing it earlier could hit it
    // before there is a presence to clear.
    ASSERT_TRUE(member.waitForReadyRead(10000)) << member.readAllStandardError().toStdString();
    EXPECT_EQ(member.readAllStandardOutput().trimmed(), "joined");
    ASSERT_TRUE(a->events.WaitFor(
        [](const SignalEvent& e) { return e.kind == "user-joined" && e.account == "1002"; }));
    member.kill();  // SIGKILL to its pid: no leave, no logout
    member.waitForFinished(5000);
    ASSERT_TRUE(
        a->events.WaitFor([](const SignalEvent& e) { return e.kind == "user-left" && e.account == "1002"; }));
    // Its presence is gone from the broker too: a later member does not list it.
    auto b = Joined("1004", kLesson);
    EXPECT_EQ(b->events.Events("user-list")[0].text, "1001,1004");
}

TEST_F(SignalBrokerTest, ProvisionedAccountsOnlyAndEachUnderItsOwnName)
{
    struct LoginCase {
        std::string account, key;
        int code;
    };
    // 135 is the MQTT 5 reason code for "not authorized", and a wrong key, an empty key and an
    // unknown account all get it. An empty account gets a different code, 1006.
    const LoginCase refused[] = {
        {"1001", "wrong-key", 135}, {"1001", "", 135}, {"9999", "key-9999", 135}, {"", "key-1001", 1006}};
    for (const LoginCase& c : refused) {
        auto member = Make(c.account);
        Login(*member, c.key);
        ASSERT_TRUE(member->events.WaitFor("login-failed")) << c.account << " " << c.key;
        EXPECT_EQ(member->events.Events("login-failed")[0].code, c.code) << c.account << " " << c.key;
        EXPECT_EQ(member->events.Count("login"), 0u);
    }
    RawMqttClient anonymous(broker_->Port(), "", "");
    EXPECT_EQ(anonymous.Connect(), 135);

    auto b = Joined("1002", kLesson);
    // A client speaking as 1002 is not delivered and learns it from the
    // acknowledgement.
    RawMqttClient forger(broker_->Port(), "1001", "key-1001");
    ASSERT_EQ(forger.Connect(), 0);
    EXPECT_EQ(forger.Publish(topics::ChannelMessage(kLesson, "1002"), "forged"), 135);
    // The first argument is the receiver and the second the sender it claims: 1001 tries to write
    // to 1002 in the name of 1003.
    EXPECT_EQ(forger.Publish(topics::Peer("1002", "1003"), "forged"), 135);
    // An empty retained message deletes the stored one in MQTT. Had this been accepted, 1002 would
    // seem to have left the channel, which the "user-left" count below rules out.
    EXPECT_EQ(forger.Publish(topics::ChannelPresence(kLesson, "1002"), "", true), 135);
    // "0" is the status text of an account that is not logged in, so this would show 1002 as
    // offline.
    EXPECT_EQ(forger.Publish(topics::Status("1002"), "0", true), 135);
    EXPECT_PRED1(Taken, forger.Publish(topics::ChannelMessage(kLesson, "1001"), "own"));
    ASSERT_TRUE(Received(*b, "channel", 1));
    // "own" was published after the forged message on the same connection, so finding it first
    // shows that the forged one did not reach b.
    EXPECT_EQ(b->events.Events("channel")[0].text, "own");
    EXPECT_EQ(b->events.Events("channel")[0].account, "1001");
    EXPECT_EQ(b->events.Count("user-left"), 0u);

    // A member of another lesson can neither read this channel nor send
    // into it.
    auto c = LoggedIn("1003");
    c->sdk->ChannelJoin(kLesson.data(), kLesson.size());
    ASSERT_TRUE(c->events.WaitFor("join-failed"));
    EXPECT_EQ(c->events.Events("join-failed")[0].code, 135);
    // Sent although the join was refused: the client lets it go out, and the broker's refusal
    // comes back as the code of the failed send.
    SendChannel(*c, kLesson, "intruder");
    ASSERT_TRUE(c->events.WaitFor("send-failed"));
    EXPECT_EQ(c->events.Events("send-failed")[0].code, 135);
    RawMqttClient reader(broker_->Port(), "1003", "key-1003");
    ASSERT_EQ(reader.Connect(), 0);
    // The last two filters are wildcards, since "#" matches all levels below its place. They must
    // be refused as a whole, or a member could read other lessons through them.
    for (const std::string& filter :
         {topics::ChannelMessageFilter(kLesson), topics::ChannelPresenceFilter(kLesson),
          topics::PeerFilter("1002"), std::string("mirolan/#"), std::string("#")})
        EXPECT_EQ(reader.Subscribe(filter), std::vector<int>{135}) << filter;
}

TEST_F(SignalBrokerTest, RefusedOrFailedRequestsSayWhy)
{
    // Nothing before a login.
    auto idle = Make("1001");
    SendChannel(*idle, kLesson, "early");
    ASSERT_TRUE(idle->events.WaitFor("send-failed"));
    EXPECT_EQ(idle->events.Events("send-failed")[0].code, sigsdk::kSignalNotConnected);
    idle->sdk->ChannelJoin(kLesson.data(), kLesson.size());
    ASSERT_TRUE(idle->events.WaitFor("join-failed"));
    EXPECT_EQ(idle->events.Events("join-failed")[0].code, sigsdk::kSignalNotLoggedIn);
    idle->sdk->Logout();
    ASSERT_TRUE(idle->events.WaitFor("logout"));
    EXPECT_EQ(idle->events.Events("logout")[0].code, sigsdk::kSignalNotLoggedIn);

    auto a = Joined("1001", kLesson);
    // A second login is refused without harm to the first: the channel requests that follow are
    // still answered as those of a logged-in member who has joined.
    Login(*a, "key-1001");
    ASSERT_TRUE(a->events.WaitFor("login-failed"));
    EXPECT_EQ(a->events.Events("login-failed")[0].code, sigsdk::kSignalAlreadyLoggedIn);
    a->sdk->ChannelJoin(kLesson.data(), kLesson.size());
    a->sdk->ChannelJoin("", 0);
    a->sdk->ChannelLeave("never", 5);
    // Answers come in the order of the requests, so index 0 belongs to the channel joined twice
    // and index 1 to the empty name.
    ASSERT_TRUE(a->events.WaitForCount("join-failed", 2));
    EXPECT_EQ(a->events.Events("join-failed")[0].code, sigsdk::kSignalAlreadyJoined);
    EXPECT_EQ(a->events.Events("join-failed")[1].code, sigsdk::kSignalInvalidArgument);
    ASSERT_TRUE(a->events.WaitFor("left"));
    EXPECT_EQ(a->events.Events("left")[0].code, sigsdk::kSignalNotJoined);

    // The size cap: exactly 64 KiB goes, one byte more is refused unsent.
    SendChannel(*a, kLesson, AllBytes(64 * 1024 + 1));
    SendChannel(*a, kLesson, AllBytes(64 * 1024));
    ASSERT_TRUE(a->events.WaitFor("send-failed"));
    EXPECT_EQ(a->events.Events("send-failed")[0].code, sigsdk::kSignalMessageTooLong);
    ASSERT_TRUE(Received(*a, "channel", 1));
    EXPECT_EQ(a->events.Events("channel")[0].text.size(), 64u * 1024u);
    EXPECT_EQ(a->events.Count("send-failed"), 1u);
}

TEST_F(SignalBrokerTest, UserStatusFollowsLoginAndLogout)
{
    auto a = LoggedIn("1001");
    auto b = LoggedIn("1002");
    b->sdk->QueryUserStatus("1001", 4);
    // An account the broker has never seen gets the answer "0", the same as one that is logged
    // out, and not an error.
    b->sdk->QueryUserStatus("1777", 4);  // never logged in
    ASSERT_TRUE(Received(*b, "status", 2));
    std::vector<SignalEvent> status = b->events.Events("status");
    EXPECT_EQ(status[0].account, "1001");
    EXPECT_EQ(status[0].text, "1");
    EXPECT_EQ(status[1].account, "1777");
    EXPECT_EQ(status[1].text, "0");
    a->sdk->Logout();
    ASSERT_TRUE(a->events.WaitFor("logout"));
    b->sdk->QueryUserStatus("1001", 4);
    // The recorder still holds the two earlier answers, so the new one is the third, at index 2.
    ASSERT_TRUE(Received(*b, "status", 3));
    EXPECT_EQ(b->events.Events("status")[2].text, "0");
}

TEST_F(SignalBrokerTest, LoginFailsWhenNoBrokerAnswersInTheRetryTime)
{
    auto member = Make("1001");
    sigsdk::SignalOptions options;
    // A port that nobody listens on, in place of the one Make took from the shared broker.
    options.port = TcpStub::UnusedPort();
    member->sdk = std::make_unique<SignalInstance>("app", options);
    member->sdk->SetCallback(&member->events);
    const auto start = std::chrono::steady_clock::now();
    Login(*member, "key-1001", std::chrono::milliseconds(300));
    ASSERT_TRUE(member->events.WaitFor("login-failed"));
    EXPECT_EQ(member->events.Events("login-failed")[0].code, sigsdk::kSignalLoginNetworkFailure);
    // The login must keep trying for the whole 300 ms; a single refused connection may not end it
    // early.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
}

TEST_F(SignalBrokerTest, LoginWaitsForABrokerThatComesUpWithinTheRetryTime)
{
    broker_->Stop();
    auto member = Make("1001");
    // The port was fixed when the member was made, so this works because the broker comes back on
    // the same one. The 20 s leave room for a slow start.
    Login(*member, "key-1001", std::chrono::seconds(20));
    EXPECT_FALSE(member->events.WaitFor("login", 300));  // nobody answers yet
    ASSERT_TRUE(broker_->Start()) << broker_->Error();
    ASSERT_TRUE(member->events.WaitFor("login", 15000));
    EXPECT_EQ(member->events.Count("login-failed"), 0u);
}

TEST_F(SignalBrokerTest, AShortOutageIsBridgedAndWhatWasSentMeanwhileArrivesInOrder)
{
    auto a = Joined("1001", kLesson);
    auto b = Joined("1002", kLesson);
    SendChannel(*a, kLesson, "before");
    ASSERT_TRUE(Received(*b, "channel", 1));
    broker_->Stop();
    ASSERT_TRUE(a->events.WaitFor("reconnecting"));
    ASSERT_TRUE(b->events.WaitFor("reconnecting"));
    // Drawn while the broker is away: held back, not failed.
    for (int i = 0; i < 5; ++i)
        SendChannel(*a, kLesson, "while away " + std::to_string(i));
    ASSERT_TRUE(broker_->Start()) << broker_->Error();
    ASSERT_TRUE(a->events.WaitFor("reconnected", 15000));
    ASSERT_TRUE(b->events.WaitFor("reconnected", 15000));
    SendChannel(*a, kLesson, "after");
    // Held back until a sees b back in the channel, at most for the grace.
    ASSERT_TRUE(b->events.WaitForCount("channel", 7, 15000)) << a->events.Dump() << "--\n"
                                                             << b->events.Dump();
    EXPECT_EQ(ChannelTexts(*b),
              (std::vector<std::string>{"before", "while away 0", "while away 1", "while away 2",
                                        "while away 3", "while away 4", "after"}));
    EXPECT_TRUE(a->events.WaitForCount("sent", 7));
    for (Member* member : {a.get(), b.get()}) {
        EXPECT_EQ(member->events.Count("logout"), 0u);
        EXPECT_EQ(member->events.Count("send-failed"), 0u);
        EXPECT_EQ(member->events.Count("left"), 0u);
    }
    SendPeer(*b, "1001", "peer again");
    ASSERT_TRUE(a->events.WaitFor(
        [](const SignalEvent& e) { return e.kind == "instant" && e.text == "peer again"; }));
}

// With the product's grace, a broker back 3.5 s after the loss is found by
// the tries inside the grace: a doubling back-off would try next at 7 s,
// after the grace has ended the session.
TEST_F(SignalBrokerTest, ABrokerBackLateInTheGraceIsFoundWithinIt)
{
    // Must come before the members are made, since Make copies the value into their options.
    grace_ = sigsdk::SignalOptions().reconnect_grace;
    auto a = Joined("1001", kLesson);
    auto b = Joined("1002", kLesson);
    broker_->Stop();
    const auto lost = std::chrono::steady_clock::now();
    ASSERT_TRUE(a->events.WaitFor("reconnecting"));
    ASSERT_TRUE(b->events.WaitFor("reconnecting"));
    // Counted from the loss and not from here, so the time spent waiting for the two events does
    // not push the restart past 3.5 s.
    std::this_thread::sleep_until(lost + std::chrono::milliseconds(3500));
    ASSERT_TRUE(broker_->Start()) << broker_->Error();
    for (Member* member : {a.get(), b.get()}) {
        ASSERT_TRUE(member->events.WaitFor("reconnected", 5000)) << member->events.Dump();
        EXPECT_LT(std::chrono::steady_clock::now() - lost, grace_) << member->events.Dump();
    }
    // Past the grace: still logged in, and the channel works.
    std::this_thread::sleep_until(lost + grace_ + std::chrono::milliseconds(500));
    for (Member* member : {a.get(), b.get()})
        EXPECT_EQ(member->events.Count("logout"), 0u) << member->events.Dump();
    SendChannel(*a, kLesson, "still here");
    ASSERT_TRUE(b->events.WaitFor(
        [](const SignalEvent& e) { return e.kind == "channel" && e.text == "still here"; }));
}

TEST_F(SignalBrokerTest, AnOutageLongerThanTheGraceLogsOutForTheNetworkAndALoginComesBack)
{
    // Shorter than the outage, which lasts until the restart further down, so both sessions must
    // end by themselves.
    grace_ = std::chrono::milliseconds(600);
    auto a = Joined("1001", kLesson);
    auto b = Joined("1002", kLesson);
    broker_->Stop();
    SendChannel(*a, kLesson, "lost");
    for (Member* member : {a.get(), b.get()}) {
        ASSERT_TRUE(member->events.WaitFor("logout", 5000));
        EXPECT_EQ(member->events.Events("logout")[0].code, sigsdk::kSignalLogoutNetworkLost);
    }
    // Not silently dropped: what waited fails once the session is over, or
    // is refused at once when the loss was seen before it was sent.
    ASSERT_TRUE(a->events.WaitFor("send-failed"));
    // Two codes are right because the send races with the discovery of the loss: a text taken
    // before it fails when the session ends, one after it may be refused at once.
    const int failure = a->events.Events("send-failed")[0].code;
    EXPECT_TRUE(failure == sigsdk::kSignalConnectionClosed || failure == sigsdk::kSignalNotConnected)
        << failure;
    // Drops the first logins and user lists, which the waits below would otherwise take for the
    // new ones.
    a->events.Clear();
    b->events.Clear();
    // Logged out: a new login is taken and waits for the broker.
    Login(*a, "key-1001", std::chrono::seconds(20));
    Login(*b, "key-1002", std::chrono::seconds(20));
    ASSERT_TRUE(broker_->Start()) << broker_->Error();
    for (Member* member : {a.get(), b.get()}) {
        ASSERT_TRUE(member->events.WaitFor("login", 15000));
        EXPECT_EQ(member->events.Count("login-failed"), 0u);
        member->sdk->ChannelJoin(kLesson.data(), kLesson.size());
        ASSERT_TRUE(member->events.WaitFor("user-list"));
    }
    SendChannel(*b, kLesson, "back");
    ASSERT_TRUE(
        a->events.WaitFor([](const SignalEvent& e) { return e.kind == "channel" && e.text == "back"; }));
}

TEST_F(SignalBrokerTest, AConnectionTheBrokerEndsIsReconnectedLikeANetworkLoss)
{
    auto a = Joined("1001", kLesson);
    auto b = Joined("1002", kLesson);
    SetAccountEnabled("1001", false);
    ASSERT_TRUE(a->events.WaitFor("reconnecting"));
    SendChannel(*a, kLesson, "meanwhile");
    // Refused while turned away: still within the grace, still trying.
    EXPECT_FALSE(a->events.WaitFor("reconnected", 1500));
    SetAccountEnabled("1001", true);
    ASSERT_TRUE(a->events.WaitFor("reconnected", 15000));
    // Sent while the account was turned away, so it was held back and goes out once the member is
    // in again.
    ASSERT_TRUE(b->events.WaitFor(
        [](const SignalEvent& e) { return e.kind == "channel" && e.text == "meanwhile"; }, 10000));
    EXPECT_EQ(a->events.Count("logout"), 0u);
    EXPECT_EQ(a->events.Count("left"), 0u);
    // a reads the channel again, too.
    SendChannel(*b, kLesson, "to a");
    ASSERT_TRUE(
        a->events.WaitFor([](const SignalEvent& e) { return e.kind == "channel" && e.text == "to a"; }));
}

}  // namespace
}  // namespace velqo::test

namespace velqo::test {
namespace {

// Only presence is retained: a message a member left retained on the
// channel or in an inbox is a replay, never delivered as said now.
TEST_F(SignalBrokerTest, RetainedMessagesAreNeverDeliveredAsLive)
{
    // A lesson and accounts of its own, so the retained messages cannot reach members of the other
    // tests through the shared broker.
    const std::string lesson = "lesson-retained";
    ASSERT_TRUE(broker_->Provision(lesson, {{"1011", "key-1011"}, {"1012", "key-1012"}})) << broker_->Error();
    RawMqttClient hostile(broker_->Port(), "1012", "key-1012");
    ASSERT_EQ(hostile.Connect(), 0);
    // Taken by the broker (16: nobody reads it yet).
    ASSERT_EQ(hostile.Publish(topics::ChannelMessage(lesson, "1012"), "retained chat", true), 16);
    ASSERT_EQ(hostile.Publish(topics::Peer("1011", "1012"), "retained peer text", true), 16);

    auto a = Joined("1011", lesson);
    ASSERT_TRUE(a->events.WaitForCount("user-list", 1));
    // Something live behind the replays shows they had their chance.
    ASSERT_EQ(hostile.Publish(topics::ChannelMessage(lesson, "1012"), "live chat"), 0);
    ASSERT_EQ(hostile.Publish(topics::Peer("1011", "1012"), "live peer text"), 0);
    ASSERT_TRUE(Received(*a, "channel", 1));
    ASSERT_TRUE(Received(*a, "instant", 1));
    EXPECT_EQ(a->events.Events("channel").size(), 1u);
    EXPECT_EQ(a->events.Events("channel")[0].text, "live chat");
    EXPECT_EQ(a->events.Events("instant").size(), 1u);
    EXPECT_EQ(a->events.Events("instant")[0].text, "live peer text");
    // An empty retained message removes the stored one, so the broker is left without the two
    // replays.
    EXPECT_PRED1(Taken, hostile.Publish(topics::ChannelMessage(lesson, "1012"), "", true));
    EXPECT_PRED1(Taken, hostile.Publish(topics::Peer("1011", "1012"), "", true));
}

// A broker set up without the size caps still never hands the client a
// message over the cap: the client announced its maximum packet size.
TEST(SignalClientCap, ABrokerWithoutCapsSendsNothingOverTheClientsMaximum)
{
    MosquittoBroker broker;
    // Done before the start. This test has a broker of its own because the shared one has to keep
    // its caps.
    broker.DropSizeCaps();
    ASSERT_TRUE(broker.Start()) << broker.Error();
    const std::string lesson = "lesson-uncapped";
    ASSERT_TRUE(broker.Provision(lesson, {{"1021", "key-1021"}, {"1022", "key-1022"}})) << broker.Error();
    // Declared before the instance that reports to it, so it is destroyed after it.
    SignalRecorder events;
    sigsdk::SignalOptions options;
    options.port = broker.Port();
    SignalInstance member("app", options);
    member.SetCallback(&events);
    const std::string account = "1021", key = "key-1021";
    member.Login("app", 3, account.data(), account.size(), key.data(), key.size(), 1021, "", 0,
                 std::chrono::seconds(5), 3);
    ASSERT_TRUE(events.WaitFor("login"));
    member.ChannelJoin(lesson.data(), lesson.size());
    ASSERT_TRUE(events.WaitFor("user-list"));

    // A plain reader without a maximum shows the broker did pass it on.
    RawMqttClient reader(broker.Port(), "1022", "key-1022");
    ASSERT_EQ(reader.Connect(), 0);
    // The 1 is the granted quality of service: the subscription was accepted at level 1.
    ASSERT_EQ(reader.Subscribe(topics::ChannelMessageFilter(lesson)), std::vector<int>{1});
    RawMqttClient sender(broker.Port(), "1022", "key-1022");
    ASSERT_EQ(sender.Connect(), 0);
    const std::string topic = topics::ChannelMessage(lesson, "1022");
    // 1 << 20 is 1048576 bytes, sixteen times the 64 KiB a message may have. 0 says that the
    // broker took it and found a subscriber.
    ASSERT_EQ(sender.Publish(topic, std::string(1 << 20, 'x')), 0);
    ASSERT_EQ(sender.Publish(topic, "after"), 0);
    ASSERT_TRUE(reader.WaitForMessages(2));
    // "after" was sent behind the large message on the same topic, so once it is here the large
    // one was left out and is not just late.
    ASSERT_TRUE(events.WaitForCount("channel", 1));
    const auto got = events.Events("channel");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].text, "after");
    member.Logout();
    // The result is not checked. The wait gives the logout time to finish before the instance and
    // the broker are destroyed.
    events.WaitFor("logout");
}

}  // namespace
}  // namespace velqo::test
