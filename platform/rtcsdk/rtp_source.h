#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

typedef struct _GstAppSrc GstAppSrc;

namespace velqo::rtcsdk {

class GstPipeline;

// Where a receiver's pipeline takes one member's RTP: an appsrc named
// "rtp", then the decoder. Packets as the network delivers them go through
// a jitter buffer of the receiver's own; packets a link's jitter buffer
// already put in order and timed go straight to the depayloader with that
// timing, the wait announced as the source's latency.
class RtpSource {
public:
    struct Decoding {
        std::string caps;         // the RTP caps
        std::string decoder;      // from the jitter buffer on
        std::string depayloader;  // the same without it
        int jitter_ms = 0;        // what the jitter buffer waits
    };

    // Before Start: the packets come timed (PushTimed).
    void SetTimed(bool timed) { timed_ = timed; }
    bool Timed() const { return timed_; }
    // The launch text up to the decoder; old packets beyond max_bytes are
    // dropped rather than queued.
    std::string Text(const Decoding& decoding, size_t max_bytes) const;
    // Once the pipeline is built; false when it has no such source.
    bool Attach(GstPipeline& pipeline, const Decoding& decoding);
    void Detach() { source_ = nullptr; }
    bool Attached() const { return source_ != nullptr; }
    // false when nothing went in.
    bool Push(const uint8_t* data, size_t size);
    bool PushTimed(const uint8_t* data, size_t size, std::chrono::steady_clock::time_point timed_at);

private:
    bool timed_ = false;
    GstAppSrc* source_ = nullptr;
};

}  // namespace velqo::rtcsdk
