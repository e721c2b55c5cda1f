#include "platform/sigsdk/signal_instance.h"

#include "platform/sigsdk/channel_roster.h"
#include "platform/sigsdk/channel_settling.h"
#include "platform/sigsdk/instance_registry.h"
#include "platform/sigsdk/mqtt_link.h"
#include "platform/sigsdk/report_hand_over.h"
#include "platform/sigsdk/signal_errors.h"
#include "platform/sigsdk/signal_topics.h"

#include <random>

namespace velqo::sigsdk {

namespace {

constexpr int kRefused = 128;  // MQTT reason codes from here on are failures
constexpr char kOnline[] = "1";
constexpr char kOffline[] = "0";

std::string Text(const char* data, size_t size)
{
    return data ? std::string(data, size) : std::string();
}

// The prefix of this instance's transport ids.
std::string RandomHex()
{
    static thread_local std::mt19937_64 engine{std::random_device{}()};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    uint64_t value = engine();
    for (int i = 0; i < 16; ++i, value >>= 4)
        text += kHex[value & 0xF];
    return text;
}

bool Refused(const std::vector<int>& granted, int* code)
{
    for (int value : granted) {
        if (value >= kRefused) {
            *code = value;
            return true;
        }
    }
    return false;
}

}  // namespace

// Hands the reports of one link, tagged with its id, to the event thread
// (ReportHandOver). The tasks carry the id, not the relay: the link may be
// gone when they run (its reports then find no link and are dropped).
class SignalInstance::LinkRelay final : public LinkListener {
public:
    LinkRelay(SignalInstance* instance, uint64_t id)
        : instance_(instance), id_(id), hand_over_(&instance->loop_)
    {
    }

    // Stops or restarts the link's client (see ReportHandOver).
    void WhileStopping(const std::function<void()>& stop) { hand_over_.WhileStopping(stop); }

    void OnLinkConnected(int reason) override
    {
        Post([id = id_, reason](SignalInstance& s) { s.HandleConnected(id, reason); });
    }
    void OnLinkLost(int reason) override
    {
        Post([id = id_, reason](SignalInstance& s) { s.HandleLost(id, reason); });
    }
    // Handled on the link's own thread when the event thread is idle: one
    // thread less to wake for each message (a stroke among them). Safe
    // because handling a message never stops a link.
    void OnLinkMessage(const std::string& topic, std::string payload, bool retained,
                       const MessageTags& tags) override
    {
        SignalInstance* instance = instance_;
        hand_over_.RunOrPost(
            [instance, id = id_, topic, payload = std::move(payload), retained, tid = tags.transport_id] {
                instance->HandleMessage(id, topic, payload, retained, tid);
            });
    }
    // A sent message's answer, one for every stroke, is handled as a
    // message is; any other answer (a presence, a logout's last) may stop a
    // link, which this link's own thread must not do: that goes to the loop.
    void OnLinkPublished(int mid, int reason) override
    {
        SignalInstance* instance = instance_;
        hand_over_.RunOrPost([instance, id = id_, mid, reason] {
            if (!instance->AnswerSend(id, mid, reason))
                instance->loop_.Post(
                    [instance, id, mid, reason] { instance->HandlePublished(id, mid, reason); });
        });
    }
    void OnLinkSubscribed(int mid, std::vector<int> granted) override
    {
        Post([id = id_, mid, granted = std::move(granted)](SignalInstance& s) {
            s.HandleSubscribed(id, mid, granted);
        });
    }

private:
    template <typename F>
    void Post(F f)
    {
        SignalInstance* instance = instance_;
        hand_over_.Post([instance, f = std::move(f)] { f(*instance); });
    }

    SignalInstance* instance_;
    uint64_t id_;
    ReportHandOver hand_over_;
};

struct SignalInstance::LinkSlot {
    uint64_t id = 0;
    std::unique_ptr<LinkRelay> relay;
    std::unique_ptr<MqttLink> link;
    bool connected = false;

    void Stop(bool with_will)
    {
        relay->WhileStopping([&] { link->Stop(with_will); });
    }
    void Restart()
    {
        relay->WhileStopping([&] { link->Restart(); });
    }
};

struct SignalInstance::Channel {
    std::string name;
    std::unique_ptr<LinkSlot> slot;
    std::unique_ptr<ChannelRoster> roster;
    int subscribe_mid = -1;
    int presence_mid = -1;
    bool joined = false;
    uint64_t join_timer = 0;
    // After a loss of the session: whom what was held back waits for.
    std::unique_ptr<ChannelSettling> settling;
};

// Its threads carry every classroom message (a stroke among them) on to the
// window: they run soon after a message comes.
SignalInstance::SignalInstance(std::string app_id, SignalOptions options)
    : app_id_(std::move(app_id)),
      options_(std::move(options)),
      pacing_(options_.reconnect_delay_s, options_.reconnect_delay_max_s, options_.grace_retry_max),
      ledger_(RandomHex() + "-"),
      loop_(true, "signal loop")
{
    RegisterInstance(this);
    if (options_.watch_addresses)
        WatchAddresses();
}

SignalInstance::~SignalInstance()
{
    UnregisterInstance(this);
    ShutDown();
}

void SignalInstance::ShutDown()
{
    if (shut_down_.exchange(true))
        return;
    loop_.Stop();
    address_watch_.Stop();
    for (auto& [name, channel] : channels_)
        channel->slot->Stop(true);
    if (session_) {
        ledger_.Detach();
        session_->Stop(true);
    }
}

void SignalInstance::SetCallback(ICallBack* callback)
{
    std::lock_guard<std::recursive_mutex> lock(callback_mutex_);
    callback_ = callback;
}

void SignalInstance::Login(const char*, size_t, const char* account, size_t account_size, const char* token,
                           size_t token_size, uint32_t uid, const char*, size_t,
                           std::chrono::milliseconds retry_time, int retry_count)
{
    PostRequest([this, account = Text(account, account_size), token = Text(token, token_size), uid,
                 retry_time, retry_count] { DoLogin(account, token, uid, retry_time, retry_count); });
}

void SignalInstance::Logout()
{
    // Nothing sent from now on goes out: what the logout waits for is what
    // was sent before it.
    ledger_.Detach();
    PostRequest([this] { DoLogout(); });
}

void SignalInstance::ChannelJoin(const char* channel, size_t channel_size)
{
    PostRequest([this, name = Text(channel, channel_size)] { DoJoin(name); });
}

void SignalInstance::ChannelLeave(const char* channel, size_t channel_size)
{
    PostRequest([this, name = Text(channel, channel_size)] { DoLeave(name); });
}

void SignalInstance::QueryUserStatus(const char* account, size_t account_size)
{
    PostRequest([this, name = Text(account, account_size)] { DoQuery(name); });
}

// A request made after a logout finds it done, however long the logout
// waits for the broker: a login goes through, a join fails as before.
void SignalInstance::PostRequest(Request request)
{
    loop_.Post([this, request = std::move(request)]() mutable {
        if (phase_ == Phase::kLoggingOut)
            deferred_.push_back(std::move(request));
        else
            request();
    });
}

void SignalInstance::MessageInstantSend(const char* account, size_t account_size, uint32_t,
                                        const char* message, size_t message_size, const char* message_id,
                                        size_t message_id_size)
{
    Send(topics::Peer(Text(account, account_size), ledger_.Account()), message, message_size,
         Text(message_id, message_id_size), options_.peer_text_lifetime_s);
}

void SignalInstance::MessageChannelSend(const char* channel, size_t channel_size, const char* message,
                                        size_t message_size, const char* message_id, size_t message_id_size)
{
    Send(topics::ChannelMessage(Text(channel, channel_size), ledger_.Account()), message, message_size,
         Text(message_id, message_id_size), 0);
}

void SignalInstance::Send(const std::string& topic, const char* message, size_t message_size,
                          std::string message_id, unsigned expiry_s)
{
    auto fail = [this, &message_id](int code) {
        loop_.Post([this, message_id, code] {
            Deliver([&](ICallBack& c) { c.OnMessageSendError(message_id.data(), message_id.size(), code); });
        });
    };
    if (message_size > kMaxMessageSize)
        return fail(kSignalMessageTooLong);
    // Never handed to the broker: a send again may still carry its id.
    if (!ledger_.Send(message_id, topic, message ? std::string(message, message_size) : std::string(),
                      expiry_s))
        fail(kSignalNotConnected);
}

void SignalInstance::Deliver(Event event)
{
    std::lock_guard<std::recursive_mutex> lock(callback_mutex_);
    if (callback_)
        event(*callback_);
}

std::unique_ptr<SignalInstance::LinkSlot> SignalInstance::OpenLink(const std::string& client_id, bool resume,
                                                                   const std::string& will_topic,
                                                                   const std::string& will_payload)
{
    auto slot = std::make_unique<LinkSlot>();
    slot->id = next_link_id_++;
    slot->relay = std::make_unique<LinkRelay>(this, slot->id);
    LinkSettings settings;
    settings.host = options_.host;
    settings.port = options_.port;
    settings.tls_ca_file = options_.tls_ca_file;
    settings.client_id = client_id;
    settings.resume = resume;
    settings.session_expiry_s = options_.session_expiry_s;
    settings.keepalive_s = options_.keepalive_s;
    settings.user_timeout_ms = static_cast<int>(options_.user_timeout.count());
    settings.user = account_;
    settings.password = token_;
    settings.will_topic = will_topic;
    settings.will_payload = will_payload;
    settings.prompt = true;
    settings.way = options_.way;
    slot->link = std::make_unique<MqttLink>(settings, slot->relay.get());
    if (!slot->link->Start())
        return nullptr;
    RetryUntilConnected(slot->id, pacing_.First());
    return slot;
}

// libmosquitto gives up on a refused first connection and on one the broker
// ended (an administrator, a session taken over), so every connection is
// ours to make again, with the back-off.
void SignalInstance::RetryUntilConnected(uint64_t link_id, unsigned delay_s)
{
    loop_.PostAfter(pacing_.Wait(delay_s, grace_timer_ != 0), [this, link_id, delay_s] {
        LinkSlot* slot = SlotOfLink(link_id);
        if (!slot || slot->connected)
            return;
        slot->Restart();
        RetryUntilConnected(link_id, pacing_.Next(delay_s));
    });
}

// A fresh client: what libmosquitto still queued goes with the old one, so
// the session sends what was in flight again itself.
void SignalInstance::ReconnectLink(LinkSlot& slot)
{
    slot.connected = false;
    slot.Restart();
    RetryUntilConnected(slot.id, pacing_.First());
}

SignalInstance::LinkSlot* SignalInstance::SlotOfLink(uint64_t link_id)
{
    if (session_ && session_->id == link_id)
        return session_.get();
    Channel* channel = ChannelOfLink(link_id);
    return channel ? channel->slot.get() : nullptr;
}

// --- login and logout ---

void SignalInstance::DoLogin(std::string account, std::string token, uint32_t uid,
                             std::chrono::milliseconds retry_time, int)
{
    auto fail = [this](int code) { Deliver([code](ICallBack& c) { c.OnLoginFailed(code); }); };
    if (phase_ != Phase::kIdle)
        return fail(kSignalAlreadyLoggedIn);
    if (account.empty())
        return fail(kSignalInvalidArgument);
    account_ = std::move(account);
    token_ = std::move(token);
    uid_ = uid;
    reported_login_ = false;
    reconnect_attempts_ = 0;
    // The sessions a lost connection left on the broker are taken up.
    const KeptLinks::Id session_id = Kept().TakeSession();
    session_ = OpenLink(session_id.client_id, session_id.resume, topics::Status(account_), kOffline);
    if (!session_)
        return fail(kSignalNotConnected);
    phase_ = Phase::kConnecting;
    const uint64_t id = session_->id;
    login_timer_ = loop_.PostAfter(retry_time, [this, id] {
        login_timer_ = 0;
        if (!session_ || session_->id != id || reported_login_)
            return;
        CloseSession(false);
        Deliver([](ICallBack& c) { c.OnLoginFailed(kSignalLoginNetworkFailure); });
    });
}

void SignalInstance::DoLogout()
{
    if (phase_ == Phase::kIdle)
        return Deliver([](ICallBack& c) { c.OnLogout(kSignalNotLoggedIn); });
    if (phase_ != Phase::kOnline)
        return FinishLogout();
    // Closed at once, the connection would fail what was just sent (a
    // lesson's last message) unanswered, and the account would stay online
    // until the broker got round to the last will. So the offline status is
    // sent like a message, and the connection stays until the broker has
    // answered it and everything before it, for a moment at most.
    // The channels are left with the connection, once what was said in
    // them is answered: the others hear the last word before they see
    // this member go. What comes meanwhile is no longer delivered.
    phase_ = Phase::kLoggingOut;
    StopRequests();
    int mid = 0;
    offline_mid_ = session_->link->Publish(topics::Status(account_), kOffline, 1, true, &mid) == 0 ? mid : -1;
    const uint64_t id = session_->id;
    logout_timer_ = loop_.PostAfter(options_.logout_timeout, [this, id] {
        logout_timer_ = 0;
        if (session_ && session_->id == id && phase_ == Phase::kLoggingOut)
            FinishLogout();
    });
    FinishLogoutWhenAnswered();
}

void SignalInstance::FinishLogoutWhenAnswered()
{
    if (phase_ == Phase::kLoggingOut && offline_mid_ < 0 && !ledger_.HasPending())
        FinishLogout();
}

void SignalInstance::FinishLogout()
{
    CloseSession(true);
    Deliver([](ICallBack& c) { c.OnLogout(kSignalOk); });
    while (!deferred_.empty() && phase_ != Phase::kLoggingOut) {
        Request request = std::move(deferred_.front());
        deferred_.pop_front();
        request();
    }
}

// Leaves every channel (their last wills empty the presences), drops the
// queries and refuses further sends.
void SignalInstance::LeaveAll(bool with_will)
{
    while (!channels_.empty())
        RemoveChannel(channels_.begin()->first, with_will);
    StopRequests();
}

void SignalInstance::StopRequests()
{
    for (auto& [account, timer] : queries_)
        loop_.Cancel(timer);
    queries_.clear();
    if (login_timer_)
        loop_.Cancel(login_timer_);
    login_timer_ = 0;
    if (grace_timer_)
        loop_.Cancel(grace_timer_);
    grace_timer_ = 0;
    ledger_.Close();
}

// Ends the connection (its last will marks the account offline) and fails
// what is still unacknowledged.
void SignalInstance::CloseSession(bool with_will)
{
    if (!with_will)
        KeepMembers();
    LeaveAll(with_will);
    if (logout_timer_)
        loop_.Cancel(logout_timer_);
    logout_timer_ = 0;
    offline_mid_ = -1;
    if (session_)
        session_->Stop(with_will);
    session_.reset();
    if (with_will)
        kept_.erase(account_);
    phase_ = Phase::kIdle;
    FailPendingSends(kSignalConnectionClosed);
}

void SignalInstance::FailPendingSends(int code)
{
    ReportSendErrors(ledger_.FailAll(), code);
}

void SignalInstance::ReportSendErrors(const std::vector<std::string>& ids, int code)
{
    for (const std::string& id : ids)
        Deliver([&](ICallBack& c) { c.OnMessageSendError(id.data(), id.size(), code); });
}

void SignalInstance::SessionConnected(int reason)
{
    // Refused while reconnecting: one more failed try, the grace decides.
    if (reason != 0 && reported_login_ && grace_timer_)
        return;
    if (reason != 0) {
        // A refused key: retrying cannot help.
        const bool logged_in = reported_login_;
        CloseSession(false);
        if (reason == kSignalTlsFailed)
            return ReportTlsRefused(logged_in);
        if (logged_in)
            Deliver([reason](ICallBack& c) { c.OnLogout(reason); });
        else
            Deliver([reason](ICallBack& c) { c.OnLoginFailed(reason); });
        return;
    }
    if (phase_ == Phase::kConnecting)
        phase_ = Phase::kSubscribing;
    // The inbox is subscribed anew after each (re)connection, whether the
    // broker kept the session or not, and the status set again.
    session_->link->Subscribe({topics::PeerFilter(account_)}, &session_subscribe_mid_);
    int mid = 0;
    session_->link->Publish(topics::Status(account_), kOnline, 1, true, &mid);
    for (const auto& [account, timer] : queries_)
        session_->link->Subscribe({topics::Status(account)}, &mid);
}

// A broker whose certificate or name is not accepted is, to the user, a
// broker that cannot be reached: the network code of the phase (the
// classroom offers its reconnect window for it), with the reason told
// first as an error.
void SignalInstance::ReportTlsRefused(bool logged_in)
{
    static const std::string name = "login";
    static const std::string description =
        "no TLS session with the broker: its certificate, its authority or its name was not accepted";
    Deliver([](ICallBack& c) {
        c.OnError(name.data(), name.size(), kSignalTlsFailed, description.data(), description.size());
    });
    if (logged_in)
        Deliver([](ICallBack& c) { c.OnLogout(kSignalLogoutNetworkLost); });
    else
        Deliver([](ICallBack& c) { c.OnLoginFailed(kSignalLoginNetworkFailure); });
}

void SignalInstance::SessionSubscribed(const std::vector<int>& granted)
{
    int code = 0;
    if (Refused(granted, &code)) {
        // Logged in but not allowed to read its own inbox: not provisioned.
        const bool logged_in = reported_login_;
        CloseSession(false);
        if (logged_in)
            Deliver([code](ICallBack& c) { c.OnLogout(code); });
        else
            Deliver([code](ICallBack& c) { c.OnLoginFailed(code); });
        return;
    }
    ledger_.Open(session_->link.get(), account_);
    phase_ = Phase::kOnline;
    TryFlush();
    const int fd = session_->link->Socket();
    if (!reported_login_) {
        reported_login_ = true;
        if (login_timer_)
            loop_.Cancel(login_timer_);
        login_timer_ = 0;
        const uint32_t uid = uid_;
        Deliver([uid, fd](ICallBack& c) { c.OnLoginSuccess(uid, fd); });
    } else {
        reconnect_attempts_ = 0;
        Deliver([fd](ICallBack& c) { c.OnReconnected(fd); });
    }
}

void SignalInstance::SessionMessage(const std::string& topic, const std::string& payload, bool retained,
                                    const std::string& transport_id)
{
    const topics::ParsedTopic parsed = topics::Parse(topic);
    if (parsed.kind == topics::ParsedTopic::kPeer) {
        if (retained || parsed.receiver != account_ || !seen_.FirstTime(parsed.account, transport_id))
            return;
        const uint32_t uid = topics::UidOfAccount(parsed.account);
        Deliver([&](ICallBack& c) {
            c.OnMessageInstantReceive(parsed.account.data(), parsed.account.size(), uid, payload.data(),
                                      payload.size());
        });
        return;
    }
    if (parsed.kind != topics::ParsedTopic::kStatus)
        return;
    auto query = queries_.find(parsed.account);
    if (query == queries_.end())
        return;
    loop_.Cancel(query->second);
    queries_.erase(query);
    session_->link->Unsubscribe(topic);
    const std::string status = payload == kOnline ? kOnline : kOffline;
    Deliver([&](ICallBack& c) {
        c.OnQueryUserStatusResult(parsed.account.data(), parsed.account.size(), status.data(), status.size());
    });
}

void SignalInstance::DoQuery(const std::string& account)
{
    if (phase_ != Phase::kOnline || account.empty() || queries_.count(account))
        return;
    int mid = 0;
    session_->link->Subscribe({topics::Status(account)}, &mid);
    // Nobody who ever logged in leaves no status: no answer means offline.
    queries_[account] = loop_.PostAfter(options_.query_timeout, [this, account] {
        if (!queries_.erase(account))
            return;
        if (session_)
            session_->link->Unsubscribe(topics::Status(account));
        Deliver(
            [&](ICallBack& c) { c.OnQueryUserStatusResult(account.data(), account.size(), kOffline, 1); });
    });
}

// --- channels ---

void SignalInstance::DoJoin(const std::string& name)
{
    auto fail = [&](int code) {
        Deliver([&](ICallBack& c) { c.OnChannelJoinFailed(name.data(), name.size(), code); });
    };
    if (phase_ != Phase::kOnline)
        return fail(kSignalNotLoggedIn);
    if (name.empty())
        return fail(kSignalInvalidArgument);
    if (channels_.count(name))
        return fail(kSignalAlreadyJoined);
    const KeptLinks::Id id =
        Kept().TakeChannel(name, [this](const std::string& kept) { return channels_.count(kept) > 0; });
    if (id.client_id.empty())
        return fail(kSignalTooManyChannels);
    // The will empties this member's presence when the connection dies.
    auto slot = OpenLink(id.client_id, id.resume, topics::ChannelPresence(name, account_), std::string());
    if (!slot)
        return fail(kSignalNotConnected);
    auto channel = std::make_unique<Channel>();
    channel->name = name;
    channel->slot = std::move(slot);
    channel->roster = std::make_unique<ChannelRoster>(account_);
    channel->settling = std::make_unique<ChannelSettling>(account_);
    channel->join_timer = loop_.PostAfter(options_.join_timeout, [this, name] {
        auto it = channels_.find(name);
        if (it == channels_.end() || it->second->joined)
            return;
        it->second->join_timer = 0;
        ChannelFailed(*it->second, kSignalJoinTimeout);
    });
    AwaitKeptMembers(*channel);
    channels_[name] = std::move(channel);
}

KeptLinks& SignalInstance::Kept()
{
    return kept_.try_emplace(account_, account_).first->second;
}

void SignalInstance::DoLeave(const std::string& name)
{
    if (!channels_.count(name))
        return Deliver([&](ICallBack& c) { c.OnChannelLeaved(name.data(), name.size(), kSignalNotJoined); });
    LeaveOnceSaid(name, std::chrono::steady_clock::now() + options_.logout_timeout);
}

// What this member said in the channel reaches the others before they see
// it go (a teacher ending the lesson, then leaving): the leave goes on the
// channel's own link, what is said on another, so the leave waits for the
// broker's answers to it, as long as a logout would.
void SignalInstance::LeaveOnceSaid(const std::string& name, std::chrono::steady_clock::time_point until)
{
    // Gone meanwhile (failed, or a logout left it): reported there.
    if (!channels_.count(name))
        return;
    if (SayingIn(name) && std::chrono::steady_clock::now() < until) {
        loop_.PostAfter(kLeaveCheck, [this, name, until] { LeaveOnceSaid(name, until); });
        return;
    }
    RemoveChannel(name, true);
    Deliver([&](ICallBack& c) { c.OnChannelLeaved(name.data(), name.size(), kSignalOk); });
}

bool SignalInstance::SayingIn(const std::string& name) const
{
    return ledger_.WaitingOn(topics::ChannelMessage(name, ledger_.Account()));
}

void SignalInstance::RemoveChannel(const std::string& name, bool with_will)
{
    auto it = channels_.find(name);
    if (it == channels_.end())
        return;
    // Left on purpose: the broker keeps nothing for it any more. (Before
    // the erase: name may be the map's own key.)
    if (with_will)
        Kept().ReleaseChannel(name);
    std::unique_ptr<Channel> channel = std::move(it->second);
    channels_.erase(it);
    if (channel->join_timer)
        loop_.Cancel(channel->join_timer);
    channel->slot->Stop(with_will);
}

// A join that has not completed fails; a joined channel that the broker no
// longer lets in is left.
void SignalInstance::ChannelFailed(Channel& channel, int code)
{
    const std::string name = channel.name;
    const bool joined = channel.joined;
    RemoveChannel(name, false);
    // Logged out as far as the caller knows: the logout reports it.
    if (phase_ == Phase::kLoggingOut)
        return;
    if (joined)
        Deliver([&](ICallBack& c) { c.OnChannelLeaved(name.data(), name.size(), code); });
    else
        Deliver([&](ICallBack& c) { c.OnChannelJoinFailed(name.data(), name.size(), code); });
}

SignalInstance::Channel* SignalInstance::ChannelOfLink(uint64_t link_id)
{
    for (auto& [name, channel] : channels_)
        if (channel->slot->id == link_id)
            return channel.get();
    return nullptr;
}

void SignalInstance::ChannelConnected(Channel& channel, int reason)
{
    if (reason != 0)
        return ChannelFailed(channel, reason);
    channel.roster->BeginGathering();
    channel.slot->link->Subscribe(
        {topics::ChannelMessageFilter(channel.name), topics::ChannelPresenceFilter(channel.name)},
        &channel.subscribe_mid);
}

void SignalInstance::ChannelSubscribed(Channel& channel, const std::vector<int>& granted)
{
    int code = 0;
    if (Refused(granted, &code))
        return ChannelFailed(channel, code);
    // Published after the grant, so its echo comes behind the retained
    // presences and closes the gathering.
    PublishPresence(channel);
}

void SignalInstance::PublishPresence(Channel& channel)
{
    const std::string uid = std::to_string(uid_);
    channel.slot->link->Publish(topics::ChannelPresence(channel.name, account_), uid.data(), uid.size(), true,
                                &channel.presence_mid);
}

void SignalInstance::ChannelMessage(Channel& channel, const std::string& topic, const std::string& payload,
                                    bool retained, const std::string& transport_id)
{
    const topics::ParsedTopic parsed = topics::Parse(topic);
    if (parsed.channel != channel.name)
        return;
    const std::string& name = channel.name;
    const std::string& account = parsed.account;
    if (parsed.kind == topics::ParsedTopic::kChannelMessage) {
        // Only presence is retained: a retained message is a replay, never
        // something a member says now.
        if (retained || !seen_.FirstTime(account, transport_id))
            return;
        const uint32_t uid = topics::UidOfAccount(account);
        Deliver([&](ICallBack& c) {
            c.OnMessageChannelReceive(name.data(), name.size(), account.data(), account.size(), uid,
                                      payload.data(), payload.size());
        });
        return;
    }
    if (parsed.kind != topics::ParsedTopic::kChannelPresence)
        return;
    if (channel.roster->OwnPresenceEmptied(account, !payload.empty()))
        PublishPresence(channel);
    std::vector<ChannelRoster::Change> changes;
    const bool closed = channel.roster->OnPresence(account, !payload.empty(), retained, &changes);
    if (closed && !channel.joined) {
        channel.joined = true;
        if (channel.join_timer)
            loop_.Cancel(channel.join_timer);
        channel.join_timer = 0;
        std::vector<std::string> members = channel.roster->Members();
        std::vector<char*> texts;
        std::vector<uint32_t> uids;
        for (std::string& member : members) {
            texts.push_back(member.data());
            uids.push_back(topics::UidOfAccount(member));
        }
        Deliver([&](ICallBack& c) {
            c.OnChannelJoined(name.data(), name.size());
            c.OnChannelUserList(static_cast<int>(texts.size()), texts.data(), uids.data());
        });
    }
    for (const ChannelRoster::Change& change : changes) {
        const uint32_t uid = topics::UidOfAccount(change.account);
        Deliver([&](ICallBack& c) {
            if (change.joined)
                c.OnChannelUserJoined(change.account.data(), change.account.size(), uid);
            else
                c.OnChannelUserLeaved(change.account.data(), change.account.size(), uid);
        });
    }
}

// --- link reports ---

void SignalInstance::HandleConnected(uint64_t link_id, int reason)
{
    if (LinkSlot* slot = SlotOfLink(link_id); slot && reason == 0) {
        slot->connected = true;
        // From now on a new connection takes this one's session up.
        slot->link->ResumeSession();
    }
    if (session_ && session_->id == link_id) {
        // Logging out: the connection only waits for its last answers.
        if (phase_ == Phase::kLoggingOut)
            return;
        return SessionConnected(reason);
    }
    Channel* channel = ChannelOfLink(link_id);
    // Refused while the session reconnects: tried again like the session.
    if (channel && !(reason != 0 && channel->joined && grace_timer_))
        ChannelConnected(*channel, reason);
}

// Reason 0 is our own disconnect; anything else, the network or the broker.
void SignalInstance::HandleLost(uint64_t link_id, int reason)
{
    if (reason == 0)
        return;
    if (Channel* channel = ChannelOfLink(link_id)) {
        if (channel->slot->connected)
            ReconnectLink(*channel->slot);
        return;
    }
    if (!session_ || session_->id != link_id)
        return;
    // No answer comes after a loss: the logout need not wait any longer.
    if (phase_ == Phase::kLoggingOut)
        return FinishLogout();
    if (!reported_login_ || !session_->connected)
        return;
    SessionLost();
}

void SignalInstance::SessionLost()
{
    ledger_.HoldInFlight();
    const auto now = std::chrono::steady_clock::now();
    for (auto& [name, channel] : channels_)
        if (channel->joined)
            channel->settling->AwaitAfterLoss(channel->roster->Members(), now, options_.reconnect_grace);
    phase_ = Phase::kSubscribing;
    // The grace first: the reconnection's tries are paced by it.
    StartGrace();
    ReconnectLink(*session_);
    const uint32_t attempt = ++reconnect_attempts_;
    Deliver([attempt](ICallBack& c) { c.OnReconnecting(attempt); });
}

// Back but some member not yet: what waited goes out now. Still lost: the
// session ends for the network.
void SignalInstance::GraceOver()
{
    if (phase_ == Phase::kOnline)
        return Flush();
    CloseSession(false);
    Deliver([](ICallBack& c) { c.OnLogout(kSignalLogoutNetworkLost); });
}

void SignalInstance::StartGrace()
{
    if (!grace_timer_)
        grace_timer_ = loop_.PostAfter(options_.reconnect_grace, [this] {
            grace_timer_ = 0;
            GraceOver();
        });
}

void SignalInstance::TryFlush()
{
    if (phase_ != Phase::kOnline || !ledger_.Holding())
        return;
    for (const auto& [name, channel] : channels_)
        if (!channel->settling->Settled(channel->slot->connected, *channel->roster))
            return;
    Flush();
}

void SignalInstance::Flush()
{
    if (grace_timer_)
        loop_.Cancel(grace_timer_);
    grace_timer_ = 0;
    for (auto& [name, channel] : channels_)
        channel->settling->Settle();
    ReportSendErrors(ledger_.Release(), kSignalNotConnected);
}

void SignalInstance::HandleMessage(uint64_t link_id, const std::string& topic, const std::string& payload,
                                   bool retained, const std::string& transport_id)
{
    // Logged out as far as the caller knows.
    if (phase_ == Phase::kLoggingOut)
        return;
    if (session_ && session_->id == link_id)
        return SessionMessage(topic, payload, retained, transport_id);
    if (Channel* channel = ChannelOfLink(link_id)) {
        const std::vector<std::string> before = channel->roster->Members();
        ChannelMessage(*channel, topic, payload, retained, transport_id);
        channel->settling->NoteMembers(before, channel->roster->Members(), std::chrono::steady_clock::now());
        TryFlush();  // a presence may be the member a held message waits for
    }
}

void SignalInstance::HandlePublished(uint64_t link_id, int mid, int reason)
{
    if (Channel* channel = ChannelOfLink(link_id)) {
        if (mid == channel->presence_mid && reason >= kRefused && !channel->joined)
            ChannelFailed(*channel, reason);
        return;
    }
    if (!session_ || session_->id != link_id)
        return;
    if (mid == offline_mid_) {
        offline_mid_ = -1;
        return FinishLogoutWhenAnswered();
    }
    if (DeliverAnswer(mid, reason))
        FinishLogoutWhenAnswered();
}

bool SignalInstance::AnswerSend(uint64_t link_id, int mid, int reason)
{
    if (!session_ || session_->id != link_id || mid == offline_mid_ || phase_ == Phase::kLoggingOut)
        return false;
    DeliverAnswer(mid, reason);
    return true;
}

bool SignalInstance::DeliverAnswer(int mid, int reason)
{
    const std::optional<std::string> answered = ledger_.Answer(mid);
    if (!answered)
        return false;
    const std::string& id = *answered;
    if (reason < kRefused)
        Deliver([&](ICallBack& c) { c.OnMessageSendSuccess(id.data(), id.size()); });
    else
        Deliver([&](ICallBack& c) { c.OnMessageSendError(id.data(), id.size(), reason); });
    return true;
}

void SignalInstance::HandleSubscribed(uint64_t link_id, int mid, const std::vector<int>& granted)
{
    // Logged out as far as the caller knows: a grant still on its way must
    // not bring the session (and its send link) back.
    if (phase_ == Phase::kLoggingOut)
        return;
    if (session_ && session_->id == link_id) {
        if (mid == session_subscribe_mid_)
            SessionSubscribed(granted);
        return;
    }
    if (Channel* channel = ChannelOfLink(link_id))
        if (mid == channel->subscribe_mid)
            ChannelSubscribed(*channel, granted);
}

void SignalInstance::KeepMembers()
{
    if (account_.empty())
        return;
    KeptLinks& kept = Kept();
    for (const auto& [name, channel] : channels_)
        if (channel->joined)
            kept.KeepMembers(name, channel->settling->MembersToKeep(channel->roster->Members()));
}

// Joined again after the session was lost: sends wait for the members the
// channel had, at most for the grace.
void SignalInstance::AwaitKeptMembers(Channel& channel)
{
    std::optional<std::vector<std::string>> members = Kept().TakeMembers(channel.name);
    if (!members)
        return;
    const bool awaiting = !members->empty();
    channel.settling->AwaitKept(std::move(*members));
    if (!awaiting)
        return;
    ledger_.Hold();
    StartGrace();
}

// Without the kernel's reports, links are found dead by their keep-alive.
void SignalInstance::WatchAddresses()
{
    address_watch_.Start([this] {
        loop_.Post([this] {
            if (address_timer_)
                return;
            address_timer_ = loop_.PostAfter(options_.address_settle, [this] {
                address_timer_ = 0;
                AddressesChanged();
            });
        });
    });
}

// The old connections may go on over an address that no longer leads
// anywhere, unnoticed until the keep-alive gives up: each is made anew now,
// the session's sends held as for a loss and sent once it is back.
void SignalInstance::AddressesChanged()
{
    if (phase_ == Phase::kIdle || phase_ == Phase::kLoggingOut || !session_)
        return;
    if (phase_ == Phase::kOnline && session_->connected && reported_login_)
        SessionLost();
    else if (session_->connected)
        ReconnectLink(*session_);
    else
        session_->Restart();
    for (auto& [name, channel] : channels_) {
        if (channel->slot->connected)
            ReconnectLink(*channel->slot);
        else
            channel->slot->Restart();
    }
}

SignalInstance* CreateSignalInstance(const char* app_id, size_t app_id_size, SignalOptions options)
{
    if (!app_id || app_id_size == 0)
        return nullptr;
    return new SignalInstance(std::string(app_id, app_id_size), std::move(options));
}

}  // namespace velqo::sigsdk
