#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

typedef struct _GstElement GstElement;

namespace velqo::rtcsdk {

struct CaptureTapState;

// The sound one capture pipeline passes out of one of its elements, handed
// to one receiver at a time on the capture's own streaming thread (no
// thread of its own, no second opening of the device). The receiver stays
// across the capture's restarts (another microphone, a rebuilt pipeline):
// it simply gets nothing while no capture runs.
class CaptureTap {
public:
    using Receiver = std::function<void(const uint8_t* data, size_t size)>;
    using EndHandler = std::function<void()>;

    CaptureTap();
    ~CaptureTap();
    CaptureTap(const CaptureTap&) = delete;
    CaptureTap& operator=(const CaptureTap&) = delete;

    // When the capture is built (before it plays): taps element's src pad.
    void Install(GstElement* element);
    // Before the capture stops.
    void Uninstall();

    // From now on each buffer goes to receiver (one before goes without its end).
    void Open(Receiver receiver, EndHandler on_end);
    // Ends the receiver's stream once it holds the sound captured up to
    // now: on_end comes on the capture's thread right after the buffer that
    // reaches this moment, or here when the capture delivers none within
    // wait (none runs, or it stalls). Afterwards the receiver is never
    // called again; on_end was called exactly once.
    void Close(std::chrono::milliseconds wait);

private:
    std::shared_ptr<CaptureTapState> state_;
};

}  // namespace velqo::rtcsdk
