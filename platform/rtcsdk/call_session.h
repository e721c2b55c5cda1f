#pragma once

#include "platform/rtcsdk/call_state.h"
#include "platform/rtcsdk/media_socket.h"
#include "platform/sigsdk/channel_roster.h"
#include "platform/sigsdk/event_loop.h"
#include "platform/sigsdk/mqtt_link.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace velqo::rtcsdk {

// Where a member takes its media: one host, a UDP port per kind of media
// ("audio"); the member also sends from there.
struct MediaAddress {
    std::string host;
    std::map<std::string, int> ports;

    // The kind's endpoint; port 0 when the member announced none.
    MediaEndpoint Of(const std::string& kind) const;
    bool operator==(const MediaAddress& other) const { return host == other.host && ports == other.ports; }
};

// What a member tells the others about its media.
struct MemberState {
    bool audio_muted = false;
    bool video_muted = false;
    bool video = true;
    MediaAddress media;
    // Which of the member's joins this is: another one means it left and
    // came again, maybe while this side was away and saw neither. Not a
    // change of state.
    std::string session;

    bool operator==(const MemberState& other) const
    {
        return audio_muted == other.audio_muted && video_muted == other.video_muted && video == other.video &&
               media == other.media;
    }
};

// What a call reports, on the engine's event thread.
class CallListener {
public:
    virtual void CallJoined(bool rejoined, int elapsed_ms) = 0;
    // The join failed (the broker's reason code, or one of RtcEventError).
    virtual void CallFailed(int code, const std::string& message) = 0;
    // The connection went away (it is tried again); lost: not back in time.
    virtual void CallInterrupted() = 0;
    virtual void CallLost() = 0;
    virtual void MemberJoined(uint32_t uid, int elapsed_ms) = 0;
    virtual void MemberLeft(uint32_t uid, int reason) = 0;
    virtual void MemberChanged(uint32_t uid, const MemberState& before, const MemberState& now) = 0;
    // A pair message to this member from uid (calls with media links only).
    virtual void PairMessage(uint32_t uid, const std::string& payload) = 0;
    // Whether uid's media came in a moment ago: the call still reaches it,
    // whatever the broker says.
    virtual bool MemberHeard(uint32_t uid) = 0;
    // The broker lost uid while its media still came (held), or uid is
    // present on the broker again (not held): no departure nor arrival.
    virtual void MemberHeld(uint32_t uid, bool held) = 0;

protected:
    ~CallListener() = default;
};

// One member's presence in one call, on a broker connection of its own (the
// topics are in call_topics.h). Everything runs on the engine's event loop;
// the link's reports are handed over to it (sigsdk::ReportHandOver).
class CallSession : public std::enable_shared_from_this<CallSession> {
public:
    struct Settings {
        std::string host;
        int port = 1883;
        std::string tls_ca_file;  // TLS to the broker when set
        std::string channel;
        std::string key;
        uint32_t uid = 0;
        std::chrono::milliseconds join_timeout{10000};
        std::chrono::milliseconds lost_after{10000};
        // Reads its pair messages (offers, answers, candidates).
        bool pair_messages = false;
    };

    CallSession(Settings settings, sigsdk::EventLoop* loop, CallListener* listener, MemberState state);
    ~CallSession();

    void Start();
    // Empties the presence, then disconnects; done runs when it is over.
    void Leave(std::function<void()> done);
    void SetState(const MemberState& state);
    // To uid only, through the broker.
    void SendPair(uint32_t uid, const std::string& payload);
    // The machine's addresses changed: a connected link is made anew now,
    // as after a loss, rather than when its keep-alive finds it dead.
    void Reconnect();
    void PublishLevel(unsigned level);

    bool Joined() const { return call_.IsJoined(); }
    bool Connected() const { return call_.IsConnected(); }
    const std::string& Channel() const { return settings_.channel; }
    uint32_t Uid() const { return settings_.uid; }
    // The last acknowledgement's round trip as a quality, or the wait of one
    // still owed when that is longer (unknown before either, down while the
    // connection is).
    int Quality() const;
    size_t MemberCount() const { return roster_.Members().size(); }

private:
    class Relay;
    using Clock = std::chrono::steady_clock;

    void OnConnected(int reason);
    void OnLost();
    void OnMessage(const std::string& topic, const std::string& payload, bool retained);
    void OnPublished(int mid, int reason);
    void OnSubscribed(int mid, const std::vector<int>& granted);
    void Fail(int code, const std::string& message);
    void PublishState();
    void RetryUntilConnected(unsigned delay_s);
    // Both wait for the link's thread: its reports waiting for room are
    // dropped meanwhile.
    void StopLink(bool with_will);
    void RestartLink();
    int Elapsed() const;
    // How long the oldest level not yet acknowledged has waited (zero: none).
    std::chrono::microseconds LongestOwed() const;
    void ReportJoinedMember(uint32_t uid);
    // A member present under another join than the one known is reported
    // as gone and come again, so that its media start afresh.
    void ReportNewJoin(uint32_t uid, const MemberState& state);
    // uid is no longer present on the broker. Only its own emptied presence
    // says it left the call; a will, or its absence from what the broker
    // holds after a reconnection, says the broker lost it, which it may
    // have while its media still comes: then it is held until it is
    // present again or its media falls silent too.
    void MemberGone(uint32_t uid, int reason, bool said_goodbye);
    void WatchHeld();
    void CheckHeld();

    Settings settings_;
    sigsdk::EventLoop* loop_;
    CallListener* listener_;
    MemberState state_;
    // This join's own token, in every presence it publishes.
    std::string session_;
    Clock::time_point started_;
    CallState call_;
    int subscribe_mid_ = -1;
    int leave_mid_ = -1;
    uint64_t join_timer_ = 0;
    uint64_t leave_timer_ = 0;
    uint64_t lost_timer_ = 0;
    uint64_t held_timer_ = 0;
    std::function<void()> leave_done_;
    sigsdk::ChannelRoster roster_;
    std::map<uint32_t, MemberState> states_;
    // Members the broker lost whose media still comes, with their last state.
    std::map<uint32_t, MemberState> held_;
    std::map<uint32_t, std::string> last_payload_;
    std::map<int, Clock::time_point> level_sent_;
    std::chrono::microseconds round_trip_{-1};

    // The relay outlives the link, which reports to it until stopped.
    std::unique_ptr<Relay> relay_;
    std::unique_ptr<sigsdk::MqttLink> link_;
};

}  // namespace velqo::rtcsdk
