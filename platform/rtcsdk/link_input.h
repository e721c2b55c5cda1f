#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

typedef struct _GstCaps GstCaps;
typedef struct _GstClock GstClock;
typedef struct _GstElement GstElement;
typedef struct _GstPad GstPad;

namespace velqo::rtcsdk {

// One kind of our RTP into a running webrtcbin, pushed from the caller's
// own thread (an appsrc would hand every packet to a thread of its own):
// a pad of ours linked to one of webrtcbin's sink pads, which answers
// webrtcbin's caps questions with the stream's caps, and stamps each
// packet with the pipeline's running time.
class LinkInput {
public:
    LinkInput() = default;
    ~LinkInput();
    LinkInput(const LinkInput&) = delete;
    LinkInput& operator=(const LinkInput&) = delete;

    // rtc must be in a playing pipeline; false when no pad could be linked.
    bool Attach(GstElement* rtc, const std::string& name, const std::string& caps);
    // One packet; dropped when not attached.
    void Push(const uint8_t* data, size_t size);
    // Before the pipeline goes.
    void Detach();

private:
    static int OnQuery(GstPad* pad, void* parent, void* query);

    std::mutex mutex_;
    GstPad* pad_ = nullptr;
    GstPad* peer_ = nullptr;
    GstElement* rtc_ = nullptr;
    GstCaps* caps_ = nullptr;
};

}  // namespace velqo::rtcsdk
