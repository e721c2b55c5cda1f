#pragma once

#include "platform/rtcsdk/link_heal.h"
#include "platform/rtcsdk/webrtc_link.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace velqo::rtcsdk {

// This member's media links, one per other member of the call. The member
// with the smaller uid offers. What arrived of the peer's video goes with
// the link's messages; a key frame is asked for in the link's own control
// packets (a picture loss indication, which comes over the lossy way as
// fast as the media, never behind a broker's retransmitting stream), and a
// peer's request by message is still answered. A peer's messages that come
// before its link (its offer may overtake its presence) wait for it. Safe from any thread;
// links stop outside the lock, so their streaming threads may send.
class PeerLinks {
public:
    // To uid through the broker; from GStreamer's threads.
    using SignalSender = std::function<void(uint32_t uid, const std::string& message)>;
    // What uid sent of kind, as its link's jitter buffer timed it; on
    // GStreamer's streaming threads.
    using PacketSink = std::function<void(uint32_t uid, const std::string& kind, const uint8_t* data,
                                          size_t size, std::chrono::steady_clock::time_point timed_at)>;

    // What we received of uid's kind in the last interval.
    struct Reception {
        double fraction_lost = 0;  // 0 to 1
        int64_t received_bps = 0;
        double queue_delay_s = 0;
        // A word sent at once, not the interval's report: a queue stands,
        // or grew steeply, or the sign of a way that narrowed came, or was
        // taken back.
        bool at_once = false;
        bool steep = false;
        bool sign = false;
        bool sign_taken_back = false;
        // The member's own video paused on what it tells of.
        bool paused = false;
        // The answer to such a word: the asker's sound comes here in
        // time, and has for a while (its way to us is clear, whatever it
        // saw on what came in to it).
        bool way_clear = false;
    };

    // on_key_frame: a peer asked for a key frame of our video;
    // on_relay_missing: relays were named but none gave uid's link an
    // address (both on GStreamer's threads).
    PeerLinks(uint32_t own_uid, IceServers servers, SignalSender send, PacketSink sink,
              std::function<void()> on_key_frame = nullptr,
              std::function<void(uint32_t uid)> on_relay_missing = nullptr);
    ~PeerLinks();
    PeerLinks(const PeerLinks&) = delete;
    PeerLinks& operator=(const PeerLinks&) = delete;

    // Opens uid's link when it has none; false with error when it cannot.
    bool Open(uint32_t uid, std::string* error);
    void Close(uint32_t uid);
    void CloseAll();
    bool Has(uint32_t uid) const;
    bool Connected(uint32_t uid) const;
    // A message of uid's, for its link; what it told when it was uid's
    // report on our video.
    std::optional<Reception> Receive(uint32_t uid, const std::string& message);
    // The relays gave uid's link no address. libnice then drops the STUN
    // server's answers too, so the link has no server-reflexive candidates
    // and a direct path through address translation cannot be found. Unless
    // only relayed paths may be used or the link is connected, links go
    // without relays from now on and uid's starts again: the offerer
    // restarts it (the other side follows), the other asks it to. True when
    // that was done.
    bool DropRelays(uint32_t uid);
    // The machine's addresses changed: every link starts again with a fresh
    // ICE session (new credentials, candidates of the new addresses), the
    // offerer restarting it, the other asking it to.
    void RestartAll();
    // uid left and came again, and its side may have been away and still
    // hold the link to before. The offerer, before its new link, tells it
    // to start its side again (the offer follows).
    void LinkAgain(uint32_t uid);
    // Each link that is not up and is due (LinkHeal) starts again: the
    // offerer restarts it, the other side asks it to (seen from there, the
    // offerer may still hold the link to before). The uids of those.
    std::vector<uint32_t> StartAgainWhereDown(LinkHeal::Clock::time_point now);
    // Our RTP of kind to every connected link.
    void Send(const std::string& kind, const uint8_t* data, size_t size);
    // Asks uid for a key frame of its video (webrtcbin sends one request in
    // its next control packet however many came before).
    void RequestKeyFrame(uint32_t uid);
    // Tells uid what arrived of its kind in the last interval.
    void SendReceiverReport(uint32_t uid, const std::string& kind, const Reception& reception);
    // The report's text, as it goes through the broker.
    static std::string ReportText(const std::string& kind, const Reception& reception);
    // Each link's latest reports on what we send of kind; the peer's own
    // report of the last seconds where webrtcbin has none, with the round
    // trip of the other kind. The receive rate and queueing delay come
    // from the peer's report alone, with the time it came.
    std::map<uint32_t, SendReport> Reports(const std::string& kind);
    // Reads each link's latest receiver reports from its RTP session.
    void RefreshReports();
    // What comes in from uid queues on the way: the link is narrow.
    void NoteQueue(uint32_t uid);
    // Whether the call is calm: the links' reports on a clean way come
    // seldom (WatchPace).
    void SetCalm(bool calm);
    // Some link's way showed loss or a queue at its last look.
    bool Troubled();

private:
    // uid's link, if it has one.
    std::shared_ptr<WebRtcLink> LinkOf(uint32_t uid) const;
    // Every link as it is now (they stop outside the lock).
    std::map<uint32_t, std::shared_ptr<WebRtcLink>> AllLinks() const;
    // The offerer restarts uid's link, the other side asks it to.
    void StartAgain(uint32_t uid);
    void Restart(uint32_t uid);
    // Stops uid's link, keeping when it is next due to start again.
    void Stop(uint32_t uid);

    const uint32_t own_uid_;
    IceServers servers_;  // under mutex_: the relays may be dropped
    SignalSender send_;
    PacketSink sink_;
    std::function<void()> on_key_frame_;
    std::function<void(uint32_t uid)> on_relay_missing_;
    mutable std::mutex mutex_;
    std::map<uint32_t, std::shared_ptr<WebRtcLink>> links_;
    std::map<uint32_t, std::vector<std::string>> waiting_;
    // Per member, as long as it is in the call: its link's restarts.
    std::map<uint32_t, LinkHeal> heals_;
    struct PeerReport {
        Reception reception;
        std::chrono::steady_clock::time_point at;
    };
    std::map<std::pair<uint32_t, std::string>, PeerReport> peer_reports_;
};

}  // namespace velqo::rtcsdk
