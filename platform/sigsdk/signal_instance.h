#pragma once

#include "platform/sigsdk/address_watch.h"
#include "platform/sigsdk/event_loop.h"
#include "platform/sigsdk/i_call_back.h"
#include "platform/sigsdk/kept_links.h"
#include "platform/sigsdk/reconnect_pacing.h"
#include "platform/sigsdk/seen_messages.h"
#include "platform/sigsdk/send_ledger.h"
#include "platform/sigsdk/signal_options.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace velqo::sigsdk {

class ChannelRoster;
class MqttLink;

// The signalling service as an MQTT 5 client of a Mosquitto broker (the
// topics are laid out in signal_topics.h). One broker connection carries the
// login, the instant messages, every message sent and the user status; each
// joined channel has a connection of its own whose last will empties the
// member's presence there, so a member whose program dies leaves the channel
// for the others.
//
// The broker keeps each link's session while it is away (MQTT 5 session
// expiry, QoS 1 subscriptions): a connection lost, even past the grace and
// a new login of the same account, takes its sessions up again and receives
// what arrived meanwhile. Every message sent carries a transport id of its
// own (an MQTT 5 user property, outside the message): a receiver delivers
// each id of a sender once, however often the broker or the sender hands it
// over. A message sent again byte for byte after its send failed unanswered
// (the broker may have it) carries the failed one's id.
//
// Requests return at once and never block on the network; their outcomes and
// everything received arrive as ICallBack events on the instance's event
// thread; a received message is handled and delivered on its connection's
// own thread when the event thread is idle, still one event at a time and
// in order. Destroy an instance from another thread than these, never from
// an event.
class SignalInstance {
public:
    SignalInstance(std::string app_id, SignalOptions options);
    ~SignalInstance();
    SignalInstance(const SignalInstance&) = delete;
    SignalInstance& operator=(const SignalInstance&) = delete;

    // Events go to callback from now on (null: to nobody).
    void SetCallback(ICallBack* callback);

    // Connects with account as user name and token as password. A refused
    // key fails at once; an unreachable broker is tried again with the
    // back-off until retry_time has passed, then the login fails for the
    // network (retry_count is how many tries the caller asks for; the
    // back-off spaces them over that time). Once logged in, a lost
    // connection, whatever ended it, is reconnected silently with sends
    // held back until it is; lost past the grace it ends the session with
    // a logout for the network.
    void Login(const char* app_id, size_t app_id_size, const char* account, size_t account_size,
               const char* token, size_t token_size, uint32_t uid, const char* device, size_t device_size,
               std::chrono::milliseconds retry_time, int retry_count);
    // Leaves every channel and ends the session once the broker has
    // answered the messages sent before (for a moment at most); sends made
    // after it fail.
    void Logout();
    void ChannelJoin(const char* channel, size_t channel_size);
    void ChannelLeave(const char* channel, size_t channel_size);
    // Sent with QoS 1: the broker's acknowledgement (or refusal) becomes the
    // send-success (or send-error) event of message_id.
    void MessageInstantSend(const char* account, size_t account_size, uint32_t uid, const char* message,
                            size_t message_size, const char* message_id, size_t message_id_size);
    void MessageChannelSend(const char* channel, size_t channel_size, const char* message,
                            size_t message_size, const char* message_id, size_t message_id_size);
    void QueryUserStatus(const char* account, size_t account_size);

    // Stops the event thread and ends the broker connections at once; every
    // request after it is dropped. The destructor and the program's end
    // call it; later calls do nothing. Not on the event thread.
    void ShutDown();

private:
    class LinkRelay;
    struct LinkSlot;
    struct Channel;
    using Event = std::function<void(ICallBack&)>;
    using Request = std::function<void()>;

    // kLoggingOut: the caller is logged out, but the session waits for the
    // broker to answer what was sent before.
    enum class Phase { kIdle, kConnecting, kSubscribing, kOnline, kLoggingOut };

    // Runs request on the event thread in the order of the calls; while a
    // logout waits for answers, only once it is done.
    void PostRequest(Request request);

    // Everything below runs on the event thread.
    void Deliver(Event event);
    std::unique_ptr<LinkSlot> OpenLink(const std::string& client_id, bool resume,
                                       const std::string& will_topic, const std::string& will_payload);
    void DoLogin(std::string account, std::string token, uint32_t uid, std::chrono::milliseconds retry_time,
                 int retry_count);
    void DoLogout();
    void FinishLogoutWhenAnswered();
    // Closes the session, reports the logout and runs the requests that
    // waited for it.
    void FinishLogout();
    // Everything of a session but its connection: channels, queries, sends.
    void LeaveAll(bool with_will);
    // Drops the queries and the session's timers and refuses further sends.
    void StopRequests();
    void CloseSession(bool with_will);
    void FailPendingSends(int code);
    void ReportSendErrors(const std::vector<std::string>& ids, int code);
    void DoJoin(const std::string& name);
    // The links the broker keeps for the logged-in account.
    KeptLinks& Kept();
    void KeepMembers();
    void AwaitKeptMembers(Channel& channel);
    void DoLeave(const std::string& name);
    void LeaveOnceSaid(const std::string& name, std::chrono::steady_clock::time_point until);
    // Whether what this member said in the channel still waits for the
    // broker's answer (or for the connection, to be sent).
    bool SayingIn(const std::string& name) const;
    static constexpr std::chrono::milliseconds kLeaveCheck{10};
    void DoQuery(const std::string& account);
    void RemoveChannel(const std::string& name, bool with_will);
    Channel* ChannelOfLink(uint64_t link_id);
    LinkSlot* SlotOfLink(uint64_t link_id);
    // Starts the link anew with the back-off (pacing_) until it has connected.
    void RetryUntilConnected(uint64_t link_id, unsigned delay_s);
    void ReconnectLink(LinkSlot& slot);
    void SessionLost();
    void GraceOver();
    // Sends what waited for the reconnection once every channel has its
    // members back (or the grace is over), so they receive it.
    void TryFlush();
    void Flush();
    // Unless it runs already: a session still lost when it ends is over.
    void StartGrace();

    void HandleConnected(uint64_t link_id, int reason);
    void HandleLost(uint64_t link_id, int reason);
    void HandleMessage(uint64_t link_id, const std::string& topic, const std::string& payload, bool retained,
                       const std::string& transport_id);
    void HandlePublished(uint64_t link_id, int mid, int reason);
    // The session link's answer to a sent message, delivered; false (nothing
    // done) for any other answer and during a logout.
    bool AnswerSend(uint64_t link_id, int mid, int reason);
    // The answer to the pending send mid, delivered; false when none waits.
    bool DeliverAnswer(int mid, int reason);
    void HandleSubscribed(uint64_t link_id, int mid, const std::vector<int>& granted);

    void SessionConnected(int reason);
    void ReportTlsRefused(bool logged_in);
    void SessionSubscribed(const std::vector<int>& granted);
    void SessionMessage(const std::string& topic, const std::string& payload, bool retained,
                        const std::string& transport_id);
    void ChannelConnected(Channel& channel, int reason);
    void ChannelSubscribed(Channel& channel, const std::vector<int>& granted);
    // This member's presence in the channel, retained.
    void PublishPresence(Channel& channel);
    void ChannelMessage(Channel& channel, const std::string& topic, const std::string& payload, bool retained,
                        const std::string& transport_id);
    // The machine's addresses changed: every link is made anew now.
    void AddressesChanged();
    void WatchAddresses();
    void ChannelFailed(Channel& channel, int code);

    // On the caller's thread.
    void Send(const std::string& topic, const char* message, size_t message_size, std::string message_id,
              unsigned expiry_s);

    const std::string app_id_;
    const SignalOptions options_;
    const ReconnectPacing pacing_;
    // Taken for each delivery and by SetCallback: once SetCallback returns,
    // no event reaches the callback it replaced, which may then be deleted.
    std::recursive_mutex callback_mutex_;
    ICallBack* callback_ = nullptr;
    uint64_t next_link_id_ = 1;

    // Event-thread state.
    Phase phase_ = Phase::kIdle;
    std::string account_;
    std::string token_;
    uint32_t uid_ = 0;
    std::unique_ptr<LinkSlot> session_;
    int session_subscribe_mid_ = -1;
    uint64_t login_timer_ = 0;
    // While logging out: the time limit, and the offline status until the
    // broker has it (-1).
    uint64_t logout_timer_ = 0;
    int offline_mid_ = -1;
    std::deque<Request> deferred_;
    bool reported_login_ = false;
    uint32_t reconnect_attempts_ = 0;
    uint64_t grace_timer_ = 0;
    std::map<std::string, std::unique_ptr<Channel>> channels_;
    std::map<std::string, uint64_t> queries_;
    // By account, until a clean logout ends the sessions.
    std::map<std::string, KeptLinks> kept_;
    SeenMessages seen_;
    uint64_t address_timer_ = 0;

    // Shared with the senders' threads.
    SendLedger ledger_;

    AddressWatch address_watch_;

    std::atomic<bool> shut_down_{false};

    // Last member: stopped first, so no task runs on a half-destroyed object.
    EventLoop loop_;
};

// The instance for an application id; null for an empty one.
SignalInstance* CreateSignalInstance(const char* app_id, size_t app_id_size, SignalOptions options = {});

}  // namespace velqo::sigsdk
