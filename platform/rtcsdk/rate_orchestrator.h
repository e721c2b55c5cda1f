#pragma once

#include "platform/rtcsdk/encoder_overshoot.h"
#include "platform/rtcsdk/peer_links.h"
#include "platform/rtcsdk/processor_wait.h"
#include "platform/rtcsdk/rate/fresh_reports.h"
#include "platform/rtcsdk/rate/inbound_watch.h"
#include "platform/rtcsdk/rate/member_words.h"
#include "platform/rtcsdk/video_rate_controller.h"
#include "platform/rtcsdk/video_rtp.h"
#include "platform/rtcsdk/watch_pace.h"
#include "platform/rtcsdk/way_queue.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace velqo::rtcsdk {

// The video's rate over links, between the engine and its rate control:
// it feeds the control the peers' reports, what comes in and the members'
// words, applies each decision (target, step, sound), tells members of
// queues and answers them, paces the watches and tells the broker links
// whether a queue stands. It acts on the engine only through Engine.
//
// Called on the engine's event loop with the engine's lock held; Engine's
// calls come back the same way. Every call carries its moment.
class RateOrchestrator {
public:
    // What the orchestrator reads of the engine and does to it.
    class Engine {
    public:
        using Moments = InboundWatch::Moments;

        // The peers' latest reports on what we send of one kind.
        virtual std::map<uint32_t, SendReport> Reports(const std::string& kind) = 0;
        // What came in a moment ago of each member's sound and picture.
        virtual Moments Sounds() = 0;
        virtual Moments Pictures() = 0;
        // The links' reports: read anew, quick or calm, showing trouble.
        virtual void RefreshReports() = 0;
        virtual void SetCalm(bool calm) = 0;
        virtual bool Troubled() = 0;
        // What comes from uid queues: its link's control packets hold back.
        virtual void NoteQueue(uint32_t uid) = 0;
        // The encoder's target (what it is asked for) and step.
        virtual void SetVideoTarget(int bps) = 0;
        virtual void SetVideoStep(const VideoStep& step) = 0;
        // The sound's rate and the loss its redundancy covers.
        virtual void SetSoundRate(int bps, int frame_ms) = 0;
        virtual void SetSoundLoss(int percent) = 0;
        // A word to uid, as a receiver report on one kind.
        virtual void SendWord(uint32_t uid, const std::string& kind, const PeerLinks::Reception& word) = 0;
        // The broker links hear whether a queue stands on the way.
        virtual void SetWayQueued(bool queued) = 0;
        // The watch on what comes in starts (it calls Watch until calm).
        virtual void StartInboundWatch() = 0;
        // task runs on the loop after delay, while the call lasts.
        virtual void RunAfter(std::chrono::milliseconds delay, std::function<void(RateTime now)> task) = 0;
        virtual void Log(const std::string& line) = 0;

    protected:
        ~Engine() = default;
    };

    static constexpr std::chrono::milliseconds kAnswerAfter{500};

    explicit RateOrchestrator(Engine& engine) : engine_(engine) {}

    // The call's links open: everything learnt of the last is forgotten.
    void Begin(RateTime now);
    // They close.
    void End(RateTime now);
    // The call (re)joined: the watches are quick and the inbound one runs.
    void Restart();
    // A member's link begins: its video may come in a moment.
    void LinkBegins() { watch_pace_.Restart(); }

    // At each rate update, first: since_boot on a clock that goes on
    // while the machine sleeps; a long gap means the process stood still.
    void NoteStandingStill(std::chrono::nanoseconds since_boot, RateTime now);
    // The rate update: the peers' reports read anew drive the target.
    void Update(RateTime now);
    // At the inbound watch's turn: whether it goes on (it stops, calm).
    bool WatchGoesOn();
    // The inbound watch, due at `due`, runs at `now`.
    void Watch(RateTime due, RateTime now);
    // uid's word on the queue on what we send it.
    void Told(uint32_t uid, const PeerLinks::Reception& word, RateTime now);

    // The last decision, as the engine reads it.
    const VideoRateController::Decision& Now() const { return rate_now_; }
    int64_t SentBps() const { return video_sent_bps_; }
    // The video's bytes handed to the links, counted on the camera's thread.
    std::shared_ptr<std::atomic<uint64_t>> Handed() const { return video_handed_; }

private:
    void Adapt(RateTime now);
    void WatchInbound(RateTime now);
    void TellQueue(uint32_t uid, int queued_ms, bool steep, bool sign, bool paused, RateTime now);
    void ScheduleAnswer(uint32_t uid);
    void AnswerIfClear(uint32_t uid, bool picture_wide, RateTime now);
    void SendSignWord(VideoRateController::Tell tell, RateTime now);
    // Reads what comes in, noting each member whose sound queues.
    InboundWatch::Reading ReadInbound();
    void PaceWatches(bool stepped_down, RateTime now);
    void MeasureVideoSent(RateTime now);
    void ApplyVideoStep();
    void ApplySoundRate();
    void TellWayQueued(RateTime now);
    bool JustAfterStop(RateTime now) const;
    double SinceStill(RateTime now) const;

    Engine& engine_;
    VideoRateController rate_{video_rtp::kBitrate};
    // Its last decision: what the engine applies and reads.
    VideoRateController::Decision rate_now_ = rate_.Standing();
    // What the encoder is asked for to send the target.
    EncoderOvershoot overshoot_;
    // A queue measured on the way of the call, and whether the broker
    // links were told one stands.
    WayQueue way_queue_;
    bool way_queued_told_ = false;
    // The same of what comes in to us alone, as watched here.
    WayQueue inbound_queue_;
    // When members are told of a queue on what they send us.
    MemberWords member_words_;
    // Whether the inbound watch and the links' reports are quick, and
    // whether the watch runs (it stops itself at its next turn once calm).
    WatchPace watch_pace_;
    bool quick_watches_ = true;
    bool inbound_watching_ = false;
    // The video's bytes handed to the links so far, and at the last measure.
    std::shared_ptr<std::atomic<uint64_t>> video_handed_ = std::make_shared<std::atomic<uint64_t>>(0);
    uint64_t video_measured_bytes_ = 0;
    int64_t video_sent_bps_ = 0;
    RateTime rate_measured_at_{};
    // The peers' reports on what we send, each taken in once.
    FreshReports fresh_reports_;
    // The last rate update on the boot clock (0: none yet), and when the
    // process last stood still.
    std::chrono::nanoseconds rate_update_boot_{0};
    RateTime stood_still_at_{};
    ProcessorWait processor_wait_;
};

}  // namespace velqo::rtcsdk
