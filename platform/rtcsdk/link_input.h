#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

typedef struct _GstCaps GstCaps;
typedef struct _GstClock GstClock;
typedef struct _GstElement GstElement;
typedef struct _GstPad GstPad;

namespace velqo::rtcsdk {

// One stream of RTP into a running pipeline, pushed from the caller's own
// thread (an appsrc would hand every packet to a thread of its own, one
// more wake-up a packet): a pad of ours linked to a sink pad of the
// pipeline, which answers caps questions with the stream's caps and
// latency questions as a live source, and stamps each packet with the
// pipeline's running time. The element behind that sink pad must not
// block (webrtcbin, rtpjitterbuffer: both queue for a thread of their own).
// Caps that name a source ("ssrc") make every packet go out as that source,
// numbered and timed on from the last one when the packets' own source
// changes (an encoder started again): the peer knows the stream by the
// source our description names, and sees one stream without a jump.
class LinkInput {
public:
    LinkInput() = default;
    ~LinkInput();
    LinkInput(const LinkInput&) = delete;
    LinkInput& operator=(const LinkInput&) = delete;

    // rtc must be in a playing pipeline; false when no pad could be linked.
    bool Attach(GstElement* rtc, const std::string& name, const std::string& caps);
    // The same into element's own "sink" pad.
    bool AttachToSink(GstElement* element, const std::string& name, const std::string& caps);
    // The pad packets go out of (for probes on what comes back upstream).
    GstPad* Pad() const { return pad_; }
    // One packet; dropped when not attached.
    void Push(const uint8_t* data, size_t size);
    // The same with the caller's own stamps (ns): for a stream with no gaps
    // whatever the pace it comes at.
    void PushStamped(const uint8_t* data, size_t size, uint64_t pts, uint64_t duration);
    // The stream ends here: what is behind finishes its work.
    void EndStream();
    // Before the pipeline goes.
    void Detach();

private:
    // Where the packets' own numbering and clock stand against ours.
    struct Restamp {
        uint32_t source = 0;  // the caps' source; 0: packets go as they come
        int clock_rate = 0;
        bool started = false;
        uint32_t from = 0;  // the packets' own source
        uint16_t sequence_shift = 0;
        uint32_t time_shift = 0;
        uint16_t last_sequence = 0;
        uint32_t last_time = 0;
        std::chrono::steady_clock::time_point last_at;
    };

    bool Link(GstElement* element, GstPad* peer, const std::string& name, const std::string& caps);
    static int OnQuery(GstPad* pad, void* parent, void* query);
    // Under mutex_: the packet's header rewritten as restamp_ says.
    void Stamp(uint8_t* packet, size_t size);

    std::mutex mutex_;
    GstPad* pad_ = nullptr;
    GstPad* peer_ = nullptr;
    GstElement* rtc_ = nullptr;
    GstCaps* caps_ = nullptr;
    Restamp restamp_;
};

}  // namespace velqo::rtcsdk
