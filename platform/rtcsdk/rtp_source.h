#pragma once

#include "platform/rtcsdk/link_input.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

typedef struct _GstAppSrc GstAppSrc;
typedef struct _GstPad GstPad;

namespace velqo::rtcsdk {

class GstPipeline;

// Where a receiver's pipeline takes one member's RTP. Packets as the
// network delivers them go from the socket's thread straight into a jitter
// buffer of the receiver's own (named "jitter"), no thread between; packets
// a link's jitter buffer already put in order and timed come through an
// appsrc named "rtp" straight to the depayloader with that timing, the wait
// announced as the source's latency.
class RtpSource {
public:
    struct Decoding {
        std::string caps;         // the RTP caps
        std::string decoder;      // from the jitter buffer on
        std::string depayloader;  // the same without it
        int jitter_ms = 0;        // what the jitter buffer waits
    };

    RtpSource() = default;
    ~RtpSource();
    RtpSource(const RtpSource&) = delete;
    RtpSource& operator=(const RtpSource&) = delete;

    // Before Start: the packets come timed (PushTimed).
    void SetTimed(bool timed) { timed_ = timed; }
    bool Timed() const { return timed_; }
    // The launch text up to the decoder; a timed source drops old packets
    // beyond max_bytes rather than queueing them.
    std::string Text(const Decoding& decoding, size_t max_bytes) const;
    // Once the pipeline plays; false when it has no such element.
    bool Attach(GstPipeline& pipeline, const Decoding& decoding);
    // Before the pipeline stops.
    void Detach();
    // The pad the packets leave by (for what comes back upstream), while
    // attached.
    GstPad* Pad() const { return pad_; }
    // false when nothing went in.
    bool Push(const uint8_t* data, size_t size);
    bool PushTimed(const uint8_t* data, size_t size, std::chrono::steady_clock::time_point timed_at);
    // Timed: nothing came for length before the moment until (a gap the
    // decoder fills in order with the packets).
    void MarkGap(std::chrono::steady_clock::time_point until, std::chrono::nanoseconds length);

private:
    bool timed_ = false;
    GstAppSrc* source_ = nullptr;
    GstPad* pad_ = nullptr;  // the appsrc's, with a reference; the input's otherwise
    LinkInput input_;
};

}  // namespace velqo::rtcsdk
