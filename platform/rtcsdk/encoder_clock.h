#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <utility>

typedef struct _GstElement GstElement;

namespace velqo::rtcsdk {

// The time the video encoder is shown. libvpx reckons its frame rate, and
// so the bits it gives each picture, from the pictures' timestamps: a
// stretch without pictures (the video paused, or the process stopped and
// its camera's late frames dropped on the way as it caught up) read as a
// frame rate far under the camera's left it sending half its target, or
// less, for the rest of the call. The encoder sees such a stretch as one
// picture's time; what it makes is stamped with the camera's time again.
class EncoderClock {
public:
    // Nanoseconds, as GStreamer's timestamps.
    using Ns = uint64_t;
    static constexpr Ns kNone = ~Ns{0};
    // Longer between two pictures is a stretch without any. At half the
    // frame rate, with a frame or two left out on a busy machine, pictures
    // are 0.1-0.3 s apart, and the encoder must see that rate.
    static constexpr Ns kLongestSpacingNs = 500'000'000;

    // The encoder's time for a picture of the camera's time pts, lasting
    // duration (kNone: unknown).
    Ns In(Ns pts, Ns duration);
    // The camera's time of what the encoder made of a picture it saw at pts.
    Ns Out(Ns pts);
    // A new pipeline: its times start anew.
    void Forget();

    // Puts clock between encoder and its neighbours (probes on its pads);
    // clock must outlive the element.
    static void Attach(GstElement* encoder, EncoderClock* clock);

private:
    std::mutex mutex_;
    bool seen_ = false;
    Ns last_in_ = 0;       // the camera's time of the last picture in
    Ns last_spacing_ = 0;  // between the last two pictures that came in a row
    Ns shift_ = 0;         // the camera's time less the encoder's, now
    // From which encoder's time each shift holds, for pictures still in
    // the encoder as the shift grows.
    std::deque<std::pair<Ns, Ns>> shifts_;
};

}  // namespace velqo::rtcsdk
