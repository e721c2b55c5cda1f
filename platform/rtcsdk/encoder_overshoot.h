#pragma once

#include <cstdint>

namespace velqo::rtcsdk {

// What the video encoder is asked for, so that what it sends keeps to the
// rate control's target. Near the most the picture can use, libvpx's rate
// control sends a tenth or more over what it is asked for, for many
// seconds: on a way only as wide as the target (the rate control keeps
// the target a little under what came through) the queue then fills and
// drops the pictures. What it sent over what it was asked, smoothed over
// a few seconds, lowers what it is asked for; sending under it (a still
// picture) asks for no more than the target.
class EncoderOvershoot {
public:
    // What the encoder sent over the interval just ended, at what it was
    // last asked (0: nothing, paused or unknown: nothing learnt).
    void Sent(int64_t sent_bps);
    // What to ask the encoder for, for a target of target_bps.
    int Ask(int target_bps);

private:
    int asked_bps_ = 0;
    double ratio_ = 1.0;  // sent over asked, smoothed
};

}  // namespace velqo::rtcsdk
