/*
 * Keeps one member present in a channel over MQTT and turns what the broker sends into listener
 * calls. Link reports pass through the relay onto the event loop, where the handlers and timers
 * run, so the maps have no locks. A connection leads to a subscription, its grant to publishing
 * the own presence, and the echo of that presence closes the gathering of members and makes the
 * call joined. A loss restarts the link and goes through the same steps again. Level messages
 * double as probes: the time to their acknowledgement grades the connection.
 */
#include "platform/rtcsdk/call_session.h"

#include "platform/rtcsdk/call_topics.h"
#include "platform/rtcsdk/rtc_errors.h"
#include "platform/sigsdk/client_ids.h"
#include "platform/sigsdk/report_hand_over.h"
#include "platform/sigsdk/signal_errors.h"
#include "platform/sigsdk/way_tuning.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <optional>
#include <random>

namespace velqo::rtcsdk {

namespace {

constexpr int kRefused = 128;  // MQTT reason codes from here on are failures
// The longest Leave waits for the broker to acknowledge the emptied presence before it disconnects
// anyway.
constexpr std::chrono::milliseconds kLeaveWait{1000};
// How often a member the broker lost is listened for.
constexpr std::chrono::milliseconds kHeldCheck{500};

std::string RandomSessionTag()
{
    // Seeded once per thread; later tags on that thread continue the same sequence.
    static thread_local std::mt19937_64 engine{std::random_device{}()};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id = "mirolan-call-";  // told to the others, never a client id
    uint64_t value = engine();
    // Lowest four bits first: a value ending in 0x2A gives a tag that starts "a2" after the
    // prefix. The 16 rounds use up all 64 bits.
    for (int i = 0; i < 16; ++i, value >>= 4)
        id += kHex[value & 0xF];
    return id;
}

std::string StateText(uint32_t uid, const MemberState& state)
{
    // The uid goes out as a double, which holds every 32-bit integer exactly.
    QJsonObject object{{"uid", static_cast<double>(uid)},
                       {"audioMuted", state.audio_muted},
                       {"videoMuted", state.video_muted},
                       {"video", state.video},
                       {"session", QString::fromStdString(state.session)}};
    // Without a host the whole "media" object is left out, and ParseState on the other side reads
    // that as an empty MediaAddress.
    if (!state.media.host.empty()) {
        QJsonObject ports;
        for (const auto& [kind, port] : state.media.ports)
            ports.insert(QString::fromStdString(kind), port);
        object.insert(QStringLiteral("media"),
                      QJsonObject{{"host", QString::fromStdString(state.media.host)}, {"ports", ports}});
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

// A peer's announced address is taken only as a numeric address with ports
// in range: nothing in it is looked up or trusted beyond that.
MediaAddress ParseMedia(const QJsonObject& object)
{
    MediaAddress media;
    const std::string host = object.value(QStringLiteral("host")).toString().toStdString();
    if (!MediaSocket::IsNumericHost(host))
        return media;
    const QJsonObject ports = object.value(QStringLiteral("ports")).toObject();
    for (auto it = ports.begin(); it != ports.end(); ++it) {
        // A port that is no number becomes -1 and fails the range check. The range is tested
        // before the cast, so the cast always fits an int; 5000.5 then fails the comparison and
        // 70000 the range. A bad port drops only its own kind.
        const double port = it.value().toDouble(-1);
        if (port >= 1 && port <= 65535 && port == static_cast<int>(port))
            media.ports[it.key().toStdString()] = static_cast<int>(port);
    }
    // The host is filled in only when at least one port was accepted, so a non-empty host in a
    // parsed address always comes with a port.
    if (!media.ports.empty())
        media.host = host;
    return media;
}

// False for anything but a state (an emptied or dropped presence).
bool ParseState(const std::string& payload, MemberState* state)
{
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(payload));
    if (!document.isObject())
        return false;
    // Missing fields take the defaults of MemberState, so a sparse object still counts as present.
    // The session tag is cut to 64 characters, which bounds what is kept per member and is well
    // above the length of the tags made here.
    const QJsonObject object = document.object();
    state->audio_muted = object.value(QStringLiteral("audioMuted")).toBool(false);
    state->video_muted = object.value(QStringLiteral("videoMuted")).toBool(false);
    state->video = object.value(QStringLiteral("video")).toBool(true);
    state->media = ParseMedia(object.value(QStringLiteral("media")).toObject());
    state->session = object.value(QStringLiteral("session")).toString().left(64).toStdString();
    return true;
}

// From here on a round trip is graded very bad.
constexpr std::chrono::milliseconds kVeryBadRoundTrip{400};

// Each bound belongs to the worse grade: 49 ms is excellent, 50 ms good, 200 ms bad, 400 ms very
// bad. A negative value would come out as excellent, so Quality has to sort out "no answer yet"
// first.
int QualityOfRoundTrip(std::chrono::microseconds round_trip)
{
    using std::chrono::milliseconds;
    if (round_trip < milliseconds(50))
        return kQualityExcellent;
    if (round_trip < milliseconds(100))
        return kQualityGood;
    if (round_trip < milliseconds(200))
        return kQualityPoor;
    if (round_trip < kVeryBadRoundTrip)
        return kQualityBad;
    return kQualityVeryBad;
}

}  // namespace

// An unknown kind still returns the host, so callers have to look at the port to tell whether
// there is an endpoint.
MediaEndpoint MediaAddress::Of(const std::string& kind) const
{
    auto it = ports.find(kind);
    return {host, it == ports.end() ? 0 : it->second};
}

// Hands the link's reports to the event loop, for as long as the session
// lives.
class CallSession::Relay final : public sigsdk::LinkListener {
public:
    // The pointer is weak so that reports still queued on the loop do not keep a session alive
    // that its owner has let go.
    Relay(std::weak_ptr<CallSession> session, sigsdk::EventLoop* loop)
        : session_(std::move(session)), hand_over_(loop)
    {
    }

    // Stops or restarts the link's client (see sigsdk::ReportHandOver).
    void WhileStopping(const std::function<void()>& stop) { hand_over_.WhileStopping(stop); }

    void OnLinkConnected(int reason) override
    {
        Post([reason](CallSession& s) { s.OnConnected(reason); });
    }
    void OnLinkLost(int) override
    {
        Post([](CallSession& s) { s.OnLost(); });
    }
    void OnLinkMessage(const std::string& topic, std::string payload, bool retained,
                       const sigsdk::MessageTags&) override
    {
        Post([topic, payload = std::move(payload), retained](CallSession& s) {
            s.OnMessage(topic, payload, retained);
        });
    }
    void OnLinkPublished(int mid, int reason) override
    {
        Post([mid, reason](CallSession& s) { s.OnPublished(mid, reason); });
    }
    void OnLinkSubscribed(int mid, std::vector<int> granted) override
    {
        Post([mid, granted = std::move(granted)](CallSession& s) { s.OnSubscribed(mid, granted); });
    }

private:
    // The lock is taken when the report runs on the loop, not when it is posted. A report that
    // outlives the session does nothing, and one that runs holds the session until its handler
    // returns.
    template <typename F>
    void Post(F f)
    {
        hand_over_.Post([session = session_, f = std::move(f)] {
            if (auto alive = session.lock())
                f(*alive);
        });
    }

    std::weak_ptr<CallSession> session_;
    sigsdk::ReportHandOver hand_over_;
};

// The roster knows members by their uid in decimal, the same form OnMessage builds for its
// accounts. Whatever session the caller's state carries is replaced by this join's own tag.
CallSession::CallSession(Settings settings, sigsdk::EventLoop* loop, CallListener* listener,
                         MemberState state)
    : settings_(std::move(settings)),
      loop_(loop),
      listener_(listener),
      state_(state),
      session_(RandomSessionTag()),
      roster_(std::to_string(settings_.uid))
{
    state_.session = session_;
}

// Timer callbacks hold only weak pointers and would find nothing, but cancelling spares the loop
// the wake-ups. If a Leave is still waiting for its acknowledgement, its done callback does not
// run.
CallSession::~CallSession()
{
    if (join_timer_)
        loop_->Cancel(join_timer_);
    if (leave_timer_)
        loop_->Cancel(leave_timer_);
    if (lost_timer_)
        loop_->Cancel(lost_timer_);
    if (held_timer_)
        loop_->Cancel(held_timer_);
    StopLink(true);
}

// The session must already be owned by a shared_ptr: the relay and the timers take weak_from_this,
// which would be empty otherwise. The relay is made before the link, which gets a plain pointer to
// it.
void CallSession::Start()
{
    started_ = Clock::now();
    relay_ = std::make_unique<Relay>(weak_from_this(), loop_);
    sigsdk::LinkSettings link;
    link.host = settings_.host;
    link.port = settings_.port;
    link.tls_ca_file = settings_.tls_ca_file;
    link.user = call_topics::CallUser(settings_.channel, settings_.uid);
    link.client_id = sigsdk::ClientIds::Call(link.user);
    link.password = settings_.key;
    // The will goes to the same topic as the presence, but with kDropped instead of an empty
    // payload. That difference lets the others tell a lost member from one that left.
    link.will_topic = call_topics::Member(settings_.channel, settings_.uid);
    link.will_payload = call_topics::kDropped;
    link.way = sigsdk::WayTuning::OfThisMachine();
    link_ = std::make_unique<sigsdk::MqttLink>(link, relay_.get());
    if (!link_->Start())
        return Fail(kRtcErrorBrokerFailed, "no connection to the broker could be started");
    std::weak_ptr<CallSession> self = weak_from_this();
    // Covers the whole way to the join: connecting, the grant and the echo of the own presence.
    // The id is zeroed first, so that Fail does not cancel the timer that is just running.
    join_timer_ = loop_->PostAfter(settings_.join_timeout, [self] {
        if (auto session = self.lock()) {
            session->join_timer_ = 0;
            if (!session->call_.IsJoined())
                session->Fail(kRtcErrorJoinTimeout, "the channel did not answer in time");
        }
    });
    RetryUntilConnected(1);
}

// libmosquitto gives up on a first connection that fails and on one the
// broker ended: until connected, the link is started anew with a back-off.
void CallSession::RetryUntilConnected(unsigned delay_s)
{
    std::weak_ptr<CallSession> self = weak_from_this();
    // Tries come after 1, 2, 4 and then every 8 seconds. No id is kept for this timer; the chain
    // ends by itself once the call is connected or ending, or the session is gone.
    loop_->PostAfter(std::chrono::seconds(delay_s), [self, delay_s] {
        auto session = self.lock();
        if (!session || session->call_.IsConnected() || session->call_.IsEnding() || !session->link_)
            return;
        session->RestartLink();
        session->RetryUntilConnected(std::min(delay_s * 2, 8u));
    });
}

void CallSession::StopLink(bool with_will)
{
    // Before Start there is no link, and also no relay to call.
    if (link_)
        relay_->WhileStopping([&] { link_->Stop(with_will); });
    call_.Disconnect();
}

void CallSession::RestartLink()
{
    relay_->WhileStopping([&] { link_->Restart(); });
}

// Counted from Start, so after a rejoin it is the time since the call began, not since the
// connection came back.
int CallSession::Elapsed() const
{
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started_).count());
}

void CallSession::Fail(int code, const std::string& message)
{
    // When the call state turns the failure down, nothing is stopped or reported. The listener is
    // told last, with the join timer and the link already down.
    if (!call_.Fail())
        return;
    if (join_timer_)
        loop_->Cancel(join_timer_);
    join_timer_ = 0;
    StopLink(false);
    listener_->CallFailed(code, message);
}

void CallSession::Leave(std::function<void()> done)
{
    // A Leave that the call state turns down neither keeps nor runs its done callback. Otherwise
    // the leave ends in one of three ways: at once when nothing can be published, on the
    // acknowledgement in OnPublished, or after kLeaveWait.
    if (!call_.Leave())
        return;
    if (join_timer_)
        loop_->Cancel(join_timer_);
    join_timer_ = 0;
    leave_done_ = std::move(done);
    // Captures the plain this, which is fine for the direct call and in the timer because the
    // timer holds the locked session while it runs.
    auto finish = [this](bool with_will) {
        if (leave_timer_)
            loop_->Cancel(leave_timer_);
        leave_timer_ = 0;
        StopLink(with_will);
        call_.Left();
        if (auto done = std::move(leave_done_))
            done();
    };
    // The order matters: the publish is tried only with a connection and a link. An empty retained
    // message makes the broker forget the presence, so that later joiners do not find this member.
    if (!call_.IsConnected() || !link_ ||
        link_->Publish(call_topics::Member(settings_.channel, settings_.uid), "", 0, true, &leave_mid_) !=
            0) {
        // The will empties the presence the broker may still hold.
        return finish(call_.WasConnected());
    }
    std::weak_ptr<CallSession> self = weak_from_this();
    leave_timer_ = loop_->PostAfter(kLeaveWait, [self, finish] {
        if (auto session = self.lock()) {
            session->leave_timer_ = 0;
            finish(true);
        }
    });
}

void CallSession::SendPair(uint32_t uid, const std::string& payload)
{
    // Without a connection the message is dropped, not queued; the caller is not told.
    if (!link_ || !call_.IsConnected() || call_.IsFailed())
        return;
    int mid = 0;
    link_->Publish(call_topics::Pair(settings_.channel, uid, settings_.uid), payload.data(), payload.size(),
                   false, &mid);
}

void CallSession::SetState(const MemberState& state)
{
    // The comparison leaves the session out, so a caller's state without a tag still equals the
    // current one and causes no publish. While disconnected the new state is only stored;
    // OnSubscribed publishes it after the next grant.
    if (state == state_)
        return;
    state_ = state;
    state_.session = session_;
    if (call_.IsConnected() && !call_.IsLeaving())
        PublishState();
}

void CallSession::PublishState()
{
    // Retained, so that a member joining later gets it from the broker with its subscription.
    const std::string text = StateText(settings_.uid, state_);
    int mid = 0;
    link_->Publish(call_topics::Member(settings_.channel, settings_.uid), text.data(), text.size(), true,
                   &mid);
}

void CallSession::PublishLevel(unsigned level)
{
    if (!call_.IsConnected() || call_.IsLeaving() || !call_.IsJoined())
        return;
    const std::string text = std::to_string(std::min(level, 255u));
    int mid = 0;
    // Only a level that was really handed to the link is noted, under its message id. OnPublished
    // looks it up there to measure the round trip.
    if (link_->Publish(call_topics::Level(settings_.channel, settings_.uid), text.data(), text.size(), false,
                       &mid) == 0)
        level_sent_[mid] = Clock::now();
}

int CallSession::Quality() const
{
    if (!call_.IsConnected())
        return call_.WasConnected() ? kQualityDown : kQualityUnknown;
    // A broker gone silent on an open connection owes its answers: they
    // grade the way from the first report on, not only once the connection
    // is given up a keep-alive later. Before any answer, a wait grades only
    // when no answer could grade it better.
    const std::chrono::microseconds owed = LongestOwed();
    if (round_trip_.count() < 0 && owed < kVeryBadRoundTrip)
        return kQualityUnknown;
    // The worse of the two counts: with a last round trip of 80 ms and a level waiting for 250 ms
    // the grade is bad. Before any answer, a wait of 150 ms stays unknown, while 450 ms is very
    // bad.
    return QualityOfRoundTrip(std::max(round_trip_, owed));
}

std::chrono::microseconds CallSession::LongestOwed() const
{
    const Clock::time_point now = Clock::now();
    std::chrono::microseconds longest{0};
    for (const auto& [mid, sent] : level_sent_)
        longest = std::max(longest, std::chrono::duration_cast<std::chrono::microseconds>(now - sent));
    return longest;
}

void CallSession::OnConnected(int reason)
{
    // Runs for the first connection and for each one after a loss. A refusal while coming back
    // leaves the call unconnected, so the chain in RetryUntilConnected goes on trying.
    if (call_.IsEnding())
        return;
    if (reason == sigsdk::kSignalTlsFailed)
        return Fail(kRtcErrorBrokerTls,
                    "no TLS session with the broker: its certificate or name was refused");
    // Refused while coming back: one more failed try.
    if (reason != 0 && call_.WasConnected())
        return;
    if (reason != 0)
        return Fail(reason, "the broker refused the channel key");
    call_.Connect();
    if (lost_timer_)
        loop_->Cancel(lost_timer_);
    lost_timer_ = 0;
    // Must come before the subscription, whose retained presences are what the gathering collects.
    roster_.BeginGathering();
    // Not the others' levels: each member's level is measured here from
    // its audio, so reading them would only wake this connection.
    std::vector<std::string> filters{call_topics::MemberFilter(settings_.channel)};
    if (settings_.pair_messages)
        filters.push_back(call_topics::PairFilter(settings_.channel, settings_.uid));
    link_->Subscribe(filters, &subscribe_mid_);
}

void CallSession::OnSubscribed(int mid, const std::vector<int>& granted)
{
    // An answer to any subscription but the latest is ignored. One refused filter fails the whole
    // call, also when it happens after a reconnection.
    if (mid != subscribe_mid_ || call_.IsEnding())
        return;
    for (int code : granted)
        if (code >= kRefused)
            return Fail(code, "the broker refused the channel");
    // Published after the grant: its echo comes behind the retained
    // presences and closes the gathering.
    PublishState();
}

void CallSession::Reconnect()
{
    // Without a connection there is nothing to do, since RetryUntilConnected is already at work.
    if (call_.IsConnected() && !call_.IsEnding())
        OnLost();
}

void CallSession::OnLost()
{
    if (!call_.Lose())
        return;
    // The acknowledgements of the old connection are no longer waited for. Left in the map, their
    // age would keep growing and Quality would grade the new connection by it.
    level_sent_.clear();
    RestartLink();
    RetryUntilConnected(1);
    // Before the join a loss is not reported: the retries go on and the join timer still sets the
    // limit.
    if (!call_.IsJoined())
        return;
    listener_->CallInterrupted();
    std::weak_ptr<CallSession> self = weak_from_this();
    if (!lost_timer_)
        lost_timer_ = loop_->PostAfter(settings_.lost_after, [self] {
            auto session = self.lock();
            if (!session)
                return;
            session->lost_timer_ = 0;
            // CallLost only reports; the link's retries continue, and the call can still be
            // rejoined afterwards.
            if (!session->call_.IsConnected() && !session->call_.IsEnding())
                session->listener_->CallLost();
        });
}

void CallSession::ReportJoinedMember(uint32_t uid)
{
    // Arrivals are reported against a default state: a member that joins muted gives MemberJoined,
    // then a MemberChanged from the defaults to muted. The caller must have filled states_[uid]
    // before.
    listener_->MemberJoined(uid, Elapsed());
    const MemberState state = states_[uid];
    const MemberState plain;
    if (!(state == plain))
        listener_->MemberChanged(uid, plain, state);
}

// Has to run before OnMessage stores the new state, since it compares the session in states_ or
// held_ with the one that just came in.
void CallSession::ReportNewJoin(uint32_t uid, const MemberState& state)
{
    const auto held = held_.find(uid);
    if (held != held_.end()) {
        // What was held was an earlier join: it is gone, and the new one
        // arrives as the roster reports it.
        if (!held->second.session.empty() && held->second.session != state.session) {
            // Erased here, so that the change loop in OnMessage finds no held entry and reports a
            // fresh arrival instead of a return. With the same session the entry stays, and that
            // loop ends the hold.
            held_.erase(held);
            listener_->MemberLeft(uid, kUserOfflineDropped);
        }
        return;
    }
    const auto known = states_.find(uid);
    // A known state without a session tag cannot show a new join and is left alone. If "a" is
    // known and "b" comes in, the member is reported as left and joined again.
    if (known == states_.end() || known->second.session.empty() || known->second.session == state.session)
        return;
    // Its earlier join ended unseen (this side asleep or cut off meanwhile):
    // the link to that join leads nowhere. The roster keeps it a member.
    states_[uid] = state;
    listener_->MemberLeft(uid, kUserOfflineDropped);
    ReportJoinedMember(uid);
}

void CallSession::OnMessage(const std::string& topic, const std::string& payload, bool retained)
{
    const call_topics::ParsedTopic parsed = call_topics::Parse(topic);
    if (parsed.channel != settings_.channel || call_.IsEnding())
        return;
    if (parsed.kind == call_topics::ParsedTopic::kPair && parsed.to_uid == settings_.uid &&
        parsed.uid != settings_.uid)
        return listener_->PairMessage(parsed.uid, payload);
    if (parsed.kind != call_topics::ParsedTopic::kMember)
        return;
    MemberState state;
    const bool present = ParseState(payload, &state);
    if (present && parsed.uid != settings_.uid)
        ReportNewJoin(parsed.uid, state);
    // Kept per member because the roster's changes carry no payload; the loop below reads it to
    // tell a dropped member from one that quit.
    last_payload_[parsed.uid] = payload;
    const std::string account = std::to_string(parsed.uid);
    // While this side is in the call, an own presence that was emptied is published again, or the
    // others would go on taking it for gone.
    if (roster_.OwnPresenceEmptied(account, present) && call_.IsJoined())
        PublishState();
    // Looked up before the state is overwritten. During a gathering nothing counts as known, so no
    // change is reported for it. After ReportNewJoin has announced a new join, the stored state
    // already equals the new one and the comparison at the end stays quiet.
    const bool known = !roster_.Gathering() && roster_.Complete() && states_.count(parsed.uid) > 0;
    std::optional<MemberState> before;
    if (present && known)
        before = states_[parsed.uid];
    // Stored before the roster's changes are handled, because ReportJoinedMember reads the state
    // from here.
    if (present)
        states_[parsed.uid] = state;
    std::vector<sigsdk::ChannelRoster::Change> changes;
    const bool closed = roster_.OnPresence(account, present, retained, &changes);
    if (closed) {
        if (join_timer_)
            loop_->Cancel(join_timer_);
        join_timer_ = 0;
        const bool rejoined = call_.Join() == CallState::Joining::kAgain;
        listener_->CallJoined(rejoined, Elapsed());
        // Only the first join announces everyone present, leaving out the account whose echo
        // closed the gathering. After a rejoin the listener still knows its members, and the loop
        // below reports just the differences.
        if (!rejoined) {
            for (const std::string& member : roster_.Members())
                if (member != account)
                    ReportJoinedMember(static_cast<uint32_t>(std::stoul(member)));
        }
    }
    for (const sigsdk::ChannelRoster::Change& change : changes) {
        const uint32_t uid = static_cast<uint32_t>(std::stoul(change.account));
        if (change.joined) {
            const auto held = held_.find(uid);
            if (held == held_.end()) {
                ReportJoinedMember(uid);
                continue;
            }
            // Back on the broker, never gone from the call.
            const MemberState was = held->second;
            // The change is measured from the state at the time of the loss: a member that muted
            // itself while held gets MemberHeld first and then MemberChanged.
            held_.erase(held);
            listener_->MemberHeld(uid, false);
            if (!(was == states_[uid]))
                listener_->MemberChanged(uid, was, states_[uid]);
        } else {
            const int reason =
                last_payload_[uid] == call_topics::kDropped ? kUserOfflineDropped : kUserOfflineQuit;
            // Counts as a goodbye only when this very message is the member's own empty presence,
            // not when its absence shows through another message.
            MemberGone(uid, reason, uid == parsed.uid && payload.empty());
        }
    }
    // A held member that says it leaves has left.
    if (payload.empty() && held_.erase(parsed.uid) > 0)
        listener_->MemberLeft(parsed.uid, kUserOfflineQuit);
    if (before && parsed.uid != settings_.uid && !(*before == state))
        listener_->MemberChanged(parsed.uid, *before, state);
}

void CallSession::MemberGone(uint32_t uid, int reason, bool said_goodbye)
{
    const auto known = states_.find(uid);
    // Copied before the erase, since a held member's last state is needed for the comparison when
    // it comes back.
    const MemberState last = known == states_.end() ? MemberState{} : known->second;
    states_.erase(uid);
    if (said_goodbye || !listener_->MemberHeard(uid))
        return listener_->MemberLeft(uid, reason);
    held_[uid] = last;
    listener_->MemberHeld(uid, true);
    WatchHeld();
}

void CallSession::WatchHeld()
{
    // One timer serves all held members. CheckHeld arms it again through this method until none is
    // left.
    if (held_timer_ || held_.empty())
        return;
    std::weak_ptr<CallSession> self = weak_from_this();
    held_timer_ = loop_->PostAfter(kHeldCheck, [self] {
        if (auto session = self.lock()) {
            session->held_timer_ = 0;
            session->CheckHeld();
        }
    });
}

void CallSession::CheckHeld()
{
    if (call_.IsEnding())
        return;
    // Collected first and removed afterwards, as erasing inside the loop would invalidate its
    // iterator. Each entry is gone before the listener hears of the departure.
    std::vector<uint32_t> silent;
    for (const auto& [uid, state] : held_)
        if (!listener_->MemberHeard(uid))
            silent.push_back(uid);
    for (uint32_t uid : silent) {
        held_.erase(uid);
        listener_->MemberLeft(uid, kUserOfflineDropped);
    }
    WatchHeld();
}

void CallSession::OnPublished(int mid, int reason)
{
    if (call_.IsLeaving() && mid == leave_mid_) {
        if (leave_timer_)
            loop_->Cancel(leave_timer_);
        leave_timer_ = 0;
        // Refused, the emptied presence did not take effect, so the link stops with the will.
        // Otherwise it stops without one, and no drop follows the goodbye.
        StopLink(reason >= kRefused);
        call_.Left();
        if (auto done = std::move(leave_done_))
            done();
        return;
    }
    // Presences and pair messages are acknowledged here too, but only levels are in the map.
    auto sent = level_sent_.find(mid);
    if (sent == level_sent_.end())
        return;
    // A refused level gives no new round trip, yet it is erased like the others, so that it no
    // longer counts as owed.
    if (reason < kRefused)
        round_trip_ = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - sent->second);
    level_sent_.erase(sent);
}

}  // namespace velqo::rtcsdk
