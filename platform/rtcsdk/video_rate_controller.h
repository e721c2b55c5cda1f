#pragma once

#include <cstdint>
#include <deque>
#include <vector>

namespace velqo::rtcsdk {

// What the receivers' reports said in one interval (the worst of them) and
// what we sent meanwhile.
struct RateReport {
    bool reported = false;     // no report: nothing is known, nothing changes
    double fraction_lost = 0;  // 0 to 1
    double round_trip_s = 0;   // 0: unknown
    int64_t sent_bps = 0;      // what left here in the interval (0: unknown)
    // What reached the receiver, by its own report of this interval (0: no
    // such report came: nothing says the way is clear).
    int64_t received_bps = 0;
    // How much longer than on the path's best the receiver's packets
    // travelled (a queue on the way).
    double queue_delay_s = 0;
    // No receiver report came since the last update: the round trip (0
    // here) is still the last one's.
    bool round_trip_unchanged = false;
};

// What came in from one member a moment ago, read between reports: its
// sound and its picture.
struct InboundMoment {
    double queue_s = -1;             // the sound's last few packets' (-1: none came a moment ago)
    double newest_queue_s = -1;      // the newest one's alone
    double overdue_s = 0;            // how long its next sound is overdue
    double silent_s = -1;            // since its newest sound came (-1: none came yet)
    int64_t picture_bps = 0;         // over 0.3 s (0: unknown)
    int64_t picture_recent_bps = 0;  // over the last 0.1 s
    double picture_silent_s = -1;    // since its newest picture packet came
    double picture_queue_s = -1;     // as newest_queue_s, of the picture
};

// How the picture is sent at a target: its size and frame rate divided, or
// not at all. The frame rate is kept longest: fewer pixels first.
struct VideoStep {
    int size_divisor = 1;
    int rate_divisor = 1;
    bool paused = false;

    bool operator==(const VideoStep& other) const
    {
        return size_divisor == other.size_divisor && rate_divisor == other.rate_divisor &&
               paused == other.paused;
    }
    bool operator!=(const VideoStep& other) const { return !(*this == other); }
};

// The video encoder's target bitrate from the receivers' reports, once an
// interval: loss above 8 % cuts it by half the loss; a queue on the way
// (packets a tenth of a second slower than on the path's best, or where
// the receiver did not measure that, a round trip grown well past the
// shortest seen, beyond the queue the member's sound comes in through:
// that is the way back's) cuts what is really sent by a
// sixth and at least to under what the receiver really got, by a tenth and
// by as much more as the queue is long against a second, so the queue
// drains (a queue of more than 0.4 s, by half and to half of what got
// through); it does not rise again while that queue drains (two seconds).
// A receiver tells of a queue on what comes in as soon as it stands,
// without what got through: the last report that said stands for it. A
// queue no shorter a second after a cut is cut again;
// one of more than 0.45 s, or one 0.2 s longer than an update before,
// pauses the video at once (it holds up the sound and all else on the way
// longer than anyone can wait, or soon will), unless it grew just after
// our own step up from at least the full size: the step made it, and a
// cut drains it. A clean interval
// raises it by half (at least 20 kb/s) up to the maximum, but not far above
// what really arrived; near the rate at which the last queue formed it
// waits five clean intervals, then goes past it by 15 % (at least 5 kb/s)
// at a time until it is half as much again before it grows by half again.
// Only the receiver's own
// report of the interval counts as clean, so an interval without one never
// raises it. Between those it holds, so a link of 1 Mb/s with some loss
// settles below its capacity instead of swinging. When no report at all
// comes for a few seconds, it drops by a third.
//
// Loss alone takes it no lower than 100 kb/s; only a queue (the way is
// narrower than what we send) takes it lower. Under 100 kb/s the picture
// is sent at half its size, under 50 kb/s also at half its frame rate; a
// queue at the lowest target pauses the video (the sound keeps what is
// left) until a few clean intervals in a row say the way has room again,
// then it comes back at the lowest target, as small as any step there;
// a queue met before it is back at full size pauses it again at once (the
// way has not widened), and the next try waits longer. Where what came
// through as the way filled was under twice the lowest target (not counting
// the picture of a member that paused as well, within three seconds of
// us, its word before or after ours: it was cut on our words or thins out
// of the queue), it waits a minute of them: there the lowest step does not fit beside the sound
// (unless the other's picture comes in meanwhile, in time for a second, at
// twice the lowest target: the way widened, and the video comes back at
// once, climbing to a little under that rate before it feels its way past
// it).
//
// What comes in to us is watched here as well, many times an update and
// without waiting for any report: a queue on the sound that comes in that
// grew by 0.15 s within half a second, and still grows, pauses the video at
// once too. A home's link that narrows does so both ways; ours fills as
// fast, and the reports that would tell of it come back through the full
// queue on the way in, seconds late, while the queue drops the sound,
// strokes and chat that share the way. The picture that came through that
// queue tells about what the way carries: the video climbs back to a
// little under it as after a queue of its own. Sooner still, at the first
// sound that comes late (or stays away) while the other's picture comes
// queued and thin, the video pauses as it is, keeping its size; sound in
// time again, with the picture at its rate again, at once takes that back
// (sound that stayed away a moment but never came late was lost, not
// queued: in time again, it takes the pause back alone).
class VideoRateController {
public:
    static constexpr int kFullSizeBps = 100000;
    static constexpr int kFullRateBps = 50000;
    static constexpr int kMinBps = 30000;
    // What came through a way that filled, below which the lowest step has
    // no room on it: a picture that comes back starts with a key frame
    // several frames long, and the encoder overshoots its target a while.
    static constexpr int kRoomForLowestBps = 2 * kMinBps;
    // Clean intervals in a row before paused video comes back; twice as
    // many after each try that found no room, up to the most.
    static constexpr int kCleanToResume = 3;
    static constexpr int kMaxCleanToResume = 12;
    // The same when what came through the way as it last filled could not
    // hold even the lowest step with room to spare.
    static constexpr int kNoRoomCleanToResume = 30;

    explicit VideoRateController(int max_bps, int start_bps = 0);

    // The new target, in bits a second (while paused, what it comes back at).
    int Update(const RateReport& report);
    // How much longer than on the path's best the sound that comes in
    // travelled a moment ago (negative: none came), and what came of the
    // picture meanwhile (b/s, 0: unknown), read every kInboundWatchMs; true
    // when that queue grew steeply (the video paused for it unless it was).
    // The sender of what queues is to hear of it at once. overdue_s: how
    // long the next sound is overdue (its pace says it is at least that
    // much later than the last).
    bool WatchInbound(double queue_s, int64_t picture_bps, double overdue_s = 0);
    // The same with all that came of the member a moment ago: a way that
    // narrowed at once shows in it before its queue grows steeply.
    bool WatchInbound(const InboundMoment& moment);
    static constexpr int kInboundWatchMs = 50;
    // Whether the member whose sound queued a moment ago is to hear of it
    // at once: the queue stands (FeedbackPace::kQueuedS) or grew steeply,
    // and the member's picture still comes. A word to one whose video
    // paused, or is off, cuts nothing; on a narrowed way such words, a few
    // a second, take room from what drains the queue, and the strokes and
    // chat behind it wait longer.
    static bool QueueWorthTelling(const InboundMoment& moment, bool steep);
    // A member's word on the queue on what we send it.
    struct ToldWay {
        double queue_s = 0;
        bool steep = false;            // the queue grew steeply
        bool sign = false;             // the sign of a narrowed way (see above)
        bool sign_taken_back = false;  // within its second
        bool way_clear = false;        // the answer to our word that we paused
        bool paused = false;           // the member paused its own video on it
    };
    // What such a word does at once: a queue that grew steeply pauses the
    // video, as such a queue on what comes in does; so does the member's
    // sign, as our own sign does, and the member alone takes it back (only
    // it sees that way; what comes in to us may be clear); a queue that
    // stands asks for an update of the rate now, not with the next one up
    // to an interval later. A member's answer that our way to it is clear
    // ends a pause made on what came in to us alone (a way narrowed from
    // its side only): the video comes back at the lowest step. A member
    // that paused sends no more picture: what comes of it from then on
    // tells nothing of the room on its way to us.
    // A queue grown steeply just after our own step up (not from the
    // lowest steps) is that step's: the rate is cut at once as for a
    // queue that stands, and the picture goes on (paused, it would stand
    // still for seconds on a way that carried the rate before the step).
    enum class Word { kWaits, kUpdateNow, kPaused, kTakenBack, kWayClear };
    Word Told(const ToldWay& word);
    // A member paused on what came in to it from us while what comes in
    // to us from it is clear: our way out narrowed alone, and what comes
    // in says nothing of it until our video came back.
    void OurWayAloneNarrowed() { our_way_alone_ = true; }
    // Silent this long, the other's picture no longer comes.
    static constexpr double kPictureGoneS = 0.5;
    int Target() const { return target_; }
    bool Paused() const { return paused_; }
    // Paused on a sign of a narrowed way that may still be taken back.
    bool OnSign() const { return on_sign_; }
    // Whether the last pause on what came in saw it queued, not only held
    // up or late a moment: sound on a lossy line does so too.
    bool InboundQueueSeen() const;
    VideoStep Step() const;

private:
    // What a pause on a mere sign changes, kept until the queue shows.
    struct BeforePause {
        int target = 0;
        int queued_at_bps = 0;
        int room_bps = 0;
        int clean_since_queue = 0;
        int room_watches = 0;
        int64_t picture_bps = 0;  // the other's, the most in the second before
    };

    // Intervals since the video came back, before it ever paused.
    static constexpr int kShortResumeNever = 1 << 20;

    double InboundQueue(double queue_s, double overdue_s) const;
    void RoomThroughQueue(double queue_s, int64_t picture_bps);
    void RoomAgain(double queue_s, int64_t picture_bps);
    void RoomAfterSign(double queue_s, int64_t picture_bps);
    int64_t PictureBefore() const;
    bool Narrowed(const InboundMoment& moment) const;
    bool SettleSign(const InboundMoment& moment);
    void PauseOnSign();
    void TakeBackPause();
    void PauseForInbound(int64_t picture_bps, double queue_s = 0);
    BeforePause Current() const;
    void NoteAnswered(const InboundMoment& moment);
    void NoteRoundTrip(double round_trip_s);
    bool Queueing(const RateReport& report) const;
    bool Clean(const RateReport& report) const;
    double Grown();
    bool LongQueue(const RateReport& report) const;
    double DrainShare(const RateReport& report) const;
    double QueueSeconds(const RateReport& report) const;
    bool SteepRise(const RateReport& report);
    bool Draining(const RateReport& report) const;
    bool Unheard(const RateReport& report);
    void UpdatePaused(const RateReport& report, bool queueing);
    void Pause(bool own_queue);
    void Resume();
    int CleanToResume() const;
    bool StepsOwnQueue(double queue_s) const;
    int QueuedAt(const RateReport& report) const;
    void NoteReceived(const RateReport& report);
    double TakeWayInQueue();

    int max_bps_;
    int target_;
    double shortest_round_trip_s_ = 0;
    bool paused_ = false;
    int clean_in_a_row_ = 0;
    int failed_resumes_ = 0;
    int queued_at_bps_ = 0;      // what got through when a queue last formed
    int last_received_bps_ = 0;  // what the last report with a rate said got through
    // What came through a way that filled under us sending more (0: not
    // known, or the way carried more since).
    int room_bps_ = 0;
    bool room_of_picture_ = false;  // read of the member's picture, not of ours
    int clean_since_queue_ = 0;
    double cut_queue_s_ = 0;    // the queue the last cut was made for
    double last_queue_s_ = -1;  // the queue of the update before (-1: unknown)
    // The queues of what came in, at the last watches over half a second.
    std::deque<double> inbound_s_;
    bool inbound_rising_ = false;  // at the last watch
    // The other's picture as it came at the watches of the last second.
    std::deque<int64_t> pictures_bps_;
    // Paused on the sign of a narrowed way alone, before its queue showed.
    bool on_sign_ = false;
    bool peer_sign_ = false;  // that sign was a member's
    // The most the sound came queued since our pause on what came in.
    double queue_since_pause_s_ = 0;
    // The newest sound's queue at the last few watches it came at.
    std::deque<double> newest_s_;
    BeforePause before_pause_;
    // Paused on what came in to us alone, no word on our own way since.
    bool inbound_pause_ = false;
    // A member answered our way to it is clear: what comes in queued is
    // its way's, until it comes in time again (watches in a row so far).
    bool answered_ = false;
    bool answered_since_update_ = false;  // at any moment since the last update
    int answered_in_time_ = 0;
    bool unmeasured_since_answer_ = false;  // no report of the member's own since
    bool our_way_alone_ = false;
    int sign_room_watches_ = 0;  // left until it tells the room
    std::vector<int64_t> sign_room_bps_;
    bool sign_room_muted_ = false;     // the member paused too: no room is told
    int room_watches_ = 0;             // left until it tells the room
    std::deque<int64_t> in_time_bps_;  // the other's picture at the last watches (-1: late)
    int hold_ = 0;                     // updates left while it drains
    bool heard_ = false;               // a report came
    int unheard_ = 0;                  // updates since the last
    int since_resume_ = kShortResumeNever;
    // Our last step up: the target it stepped from, and updates since.
    int step_from_bps_ = 0;
    int since_step_ = kShortResumeNever;
    // The least queue the sound came in with at the watches since the last
    // update (-1: no watch).
    double way_in_s_ = -1;
    // Watches left since the member said it paused (or gave its sign), and
    // since we paused on what came in or on a sign.
    int member_paused_watches_ = 0;
    int our_pause_watches_ = 0;
};

}  // namespace velqo::rtcsdk
