#pragma once

#include "platform/rtcsdk/rate/rate_inputs.h"
#include "platform/rtcsdk/rtp_reception.h"

#include <cstdint>
#include <map>
#include <vector>

namespace velqo::rtcsdk {

// What came in a moment ago, read from the members' sound and pictures as
// the channels hold them: whose sound queues, or is held up, and whether a
// member's sound and picture come in time. It only reads; what follows
// from it is the rate control's.
class InboundWatch {
public:
    using Moments = std::map<uint32_t, RtpReception::Moment>;
    // Within this much of the path's best, what came was in time: no
    // queue stood on the way (a queue on the way, see WayQueue).
    static constexpr int kInTimeMs = 50;
    // A queue this long on what comes from a member: its link's control
    // packets hold back (FeedbackPace::kQueuedS).
    static constexpr int kLinkQueuedMs = 100;

    struct Reading {
        // The member whose settled sound queues most; when none queued a
        // moment ago, the one held up longest (0: none).
        uint32_t uid = 0;
        RtpReception::Moment sound;
        // Its sound and its picture (with uid 0: the widest picture).
        InboundMoment moment;
        // The longer of its last few packets' queue and the newest's.
        int queued_ms = -1;
        // Every member whose sound queues kLinkQueuedMs or more, settled
        // or not.
        std::vector<uint32_t> link_queued;
        bool Queued() const { return sound.queue_ms > kLinkQueuedMs; }
    };
    static Reading Read(const Moments& sounds, const Moments& pictures);

    // uid's sound has come in time for a while and none of it is overdue
    // (its queue in *queue_ms).
    static bool SoundInTime(const Moments& sounds, uint32_t uid, int* queue_ms);
    // uid's picture came in time a moment ago, at a rate the lowest step
    // has room for.
    static bool PictureWide(const Moments& pictures, uint32_t uid);
    // Some member's picture comes just now.
    static bool PictureComes(const Moments& pictures);
};

}  // namespace velqo::rtcsdk
