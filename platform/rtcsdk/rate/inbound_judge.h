#pragma once

#include "platform/rtcsdk/rate/rate_inputs.h"
#include "platform/rtcsdk/rate/recent_samples.h"

#include <cstdint>
#include <deque>

namespace velqo::rtcsdk {

// What the watches read of what comes in, judged: whether it shows the
// sign of a way that narrowed at once, whether the queue on the way in
// grew steeply, and whether a member's answer that our way to it is clear
// still stands (what comes in queued is then its way's). It pauses
// nothing itself: the controller does, on what it says.
class InboundJudge {
public:
    // A queue on the way in that grew steeply, as read at one watch.
    struct Reading {
        bool steep = false;
        // The queue taken for it: the sound's, or with its time overdue
        // after sound that came queued.
        double queue_s = -1;
    };

    // A report came: the call is heard from.
    void ReportCame() { heard_ = true; }
    // What comes in may pause our video: the call is heard from (its
    // first packets say nothing of a narrowed way) and no answer stands.
    bool MayPause() const { return heard_ && !answered_; }

    // First at each watch: a standing answer ends once the sound comes in
    // time at a few readings in a row.
    void NoteAnswered(const InboundMoment& moment);
    // The sign of a narrowed way in the moment, against the readings
    // before it.
    bool SignSeen(const InboundMoment& moment) const;
    // Paused on a sign: takes in how queued the sound came, and says
    // whether the moment takes the sign back (the sound in time and not
    // overdue, and never queued since or the picture back near
    // picture_before_bps).
    bool InTimeOnSign(const InboundMoment& moment, int64_t picture_before_bps);
    // Then the moment is taken in; a queue that came in is judged.
    Reading Read(const InboundMoment& moment, RateTime now);

    // The video paused on what came in, queued this long.
    void PausedOn(double queue_s) { queue_since_pause_s_ = queue_s; }
    // Whether what came in since that pause came queued, not only held up
    // or late a moment: sound on a lossy line does so too.
    bool QueueSeenSincePause() const;
    // The other's picture at its most in the last second, and what the way
    // carries at most once it signed a narrowing.
    int64_t PictureBefore() const;
    int NarrowedToBps() const;

    // A member answered that our way to it is clear.
    void Answered();
    // Once an update: whether the report's round trip may be read as our
    // way's. After an answer a longer round trip is the member's way to
    // us, until the member's own report of ours came.
    bool RoundTripOurs(const RateReport& report);

private:
    // The span a queue on what comes in grows steeply within: a burst of
    // packets (a key frame) queued for a moment has drained by then.
    static constexpr milliseconds kSteepSpan{500};

    double InboundQueue(double queue_s, double overdue_s) const;

    // The queues of what came in, at the watches of the last half second.
    RecentSamples inbound_s_{kSteepSpan};
    bool inbound_rising_ = false;  // at the last watch
    // The other's picture as it came at the watches of the last second.
    RecentSamples pictures_bps_{WayIn::kSignSecond};
    // The most the sound came queued since our pause on what came in.
    double queue_since_pause_s_ = 0;
    // The newest sound's queue at the last few readings it came at.
    std::deque<double> newest_s_;
    // A member answered our way to it is clear: what comes in queued is
    // its way's, until it comes in time again (readings in a row so far).
    bool answered_ = false;
    bool answered_since_update_ = false;  // at any moment since the last update
    int answered_in_time_ = 0;
    bool unmeasured_since_answer_ = false;  // no report of the member's own since
    bool heard_ = false;                    // a report came
};

}  // namespace velqo::rtcsdk
