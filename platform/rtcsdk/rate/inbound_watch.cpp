/*
 * Picks, from the members' latest sound and picture readings, the member whose sound tells most of
 * the way in, and answers yes or no on a member's sound or picture. Read settles on the sound
 * first; MomentOf then joins it to that member's picture, with times in seconds. Nothing is kept
 * between calls, so each answer rests on the maps handed in alone.
 */
#include "platform/rtcsdk/rate/inbound_watch.h"

#include <algorithm>

namespace velqo::rtcsdk {

namespace {

double Seconds(int ms)
{
    // Any negative time is unknown and becomes exactly -1: -5 gives -1.0, while 250 gives 0.25.
    return ms < 0 ? -1.0 : ms / 1000.0;
}

// What came a moment ago of the sound and of the picture of its sender
// (uid 0: of whoever sent the most; no sound came, the way holds it up
// altogether).
InboundMoment MomentOf(const RtpReception::Moment& sound, const InboundWatch::Moments& pictures, uint32_t uid)
{
    InboundMoment moment;
    moment.queue_s = Seconds(sound.queue_ms);
    moment.newest_queue_s = Seconds(sound.newest_queue_ms);
    moment.overdue_s = sound.overdue_ms / 1000.0;
    moment.silent_s = Seconds(sound.silent_ms);
    for (const auto& [member, picture] : pictures) {
        if (uid != 0 && member != uid)
            continue;
        // With uid 0 each maximum is taken on its own, so the rate and the queue may come from
        // different members.
        moment.picture_bps = std::max(moment.picture_bps, picture.bits_per_second);
        moment.picture_recent_bps = std::max(moment.picture_recent_bps, picture.recent_bits_per_second);
        moment.picture_queue_s = std::max(moment.picture_queue_s, Seconds(picture.newest_queue_ms));
        if (picture.silent_ms >= 0 &&
            (moment.picture_silent_s < 0 || Seconds(picture.silent_ms) < moment.picture_silent_s))
            moment.picture_silent_s = Seconds(picture.silent_ms);
    }
    return moment;
}

}  // namespace

InboundWatch::Reading InboundWatch::Read(const Moments& sounds, const Moments& pictures)
{
    Reading reading;
    RtpReception::Moment held;
    uint32_t held_uid = 0;
    for (const auto& [uid, moment] : sounds) {
        if (moment.queue_ms > kLinkQueuedMs)
            reading.link_queued.push_back(uid);
        // A source just begun says nothing of the way yet.
        if (!moment.Settled())
            continue;
        if (moment.queue_ms > reading.sound.queue_ms) {
            reading.sound = moment;
            reading.uid = uid;
        }
        // Kept apart from the queued ones, as it counts only if the loop picks none of them; on a
        // tie the lower uid stays.
        if (moment.queue_ms < 0 && moment.overdue_ms > held.overdue_ms) {
            held = moment;
            held_uid = uid;
        }
    }
    if (reading.uid == 0 && held_uid != 0) {
        reading.uid = held_uid;
        reading.sound = held;
    }
    reading.moment = MomentOf(reading.sound, pictures, reading.uid);
    reading.queued_ms = std::max(reading.sound.queue_ms, reading.sound.newest_queue_ms);
    return reading;
}

bool InboundWatch::SoundInTime(const Moments& sounds, uint32_t uid, int* queue_ms)
{
    // Without an entry for uid, *queue_ms is left as the caller set it.
    const auto it = sounds.find(uid);
    if (it == sounds.end())
        return false;
    const RtpReception::Moment& sound = it->second;
    *queue_ms = sound.queue_ms;
    return sound.Settled() && sound.queue_ms >= 0 && sound.queue_ms < kInTimeMs &&
           sound.newest_queue_ms >= 0 && sound.newest_queue_ms < kInTimeMs && sound.overdue_ms <= 0;
}

bool InboundWatch::PictureWide(const Moments& pictures, uint32_t uid)
{
    // A queue of 49 ms at 60000 bit/s passes; 50 ms, or an unknown queue, does not.
    const auto picture = pictures.find(uid);
    return picture != pictures.end() && picture->second.queue_ms >= 0 &&
           picture->second.queue_ms < kInTimeMs &&
           picture->second.bits_per_second >= VideoRates::kRoomForLowestBps;
}

bool InboundWatch::PictureComes(const Moments& pictures)
{
    return std::any_of(pictures.begin(), pictures.end(),
                       [](const auto& picture) { return picture.second.bits_per_second > 0; });
}

}  // namespace velqo::rtcsdk
