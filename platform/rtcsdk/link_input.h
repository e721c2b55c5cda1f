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

// One stream (RTP, or raw sound) into a running pipeline, pushed from the
// caller's own thread (an appsrc would hand every packet to a thread of its
// own, one more wake-up a packet): a pad of ours linked to a sink pad of
// the pipeline, which answers caps questions with the stream's caps and
// latency questions as a live source, and stamps each packet with the
// pipeline's running time. The caller waits for what is behind that sink
// pad, which must not block for long: webrtcbin and rtpjitterbuffer queue
// for a thread of their own; a decoder and a clocked sink behind a link's
// jitter buffer wait only for what that buffer has already waited for; an
// encoder writes to a file.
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
    // What the stream waits before it is played (answered to latency
    // questions; 0 unless set), set before it flows.
    void SetLatency(uint64_t latency_ns) { latency_ns_ = latency_ns; }
    // One packet; dropped when not attached.
    void Push(const uint8_t* data, size_t size);
    // The same stamped with the running time of the steady moment at.
    void PushAt(const uint8_t* data, size_t size, std::chrono::steady_clock::time_point at);
    // The stream ends here (what is behind finishes its work).
    void EndStream();
    // Before the pipeline goes.
    void Detach();

private:
    bool Link(GstElement* element, GstPad* peer, const std::string& name, const std::string& caps);
    static int OnQuery(GstPad* pad, void* parent, void* query);

    std::mutex mutex_;
    GstPad* pad_ = nullptr;
    GstPad* peer_ = nullptr;
    GstElement* rtc_ = nullptr;
    GstCaps* caps_ = nullptr;
    uint64_t latency_ns_ = 0;
};

}  // namespace velqo::rtcsdk
