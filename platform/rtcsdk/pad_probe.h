#pragma once

#include <gst/gst.h>

#include <memory>
#include <mutex>

namespace velqo::rtcsdk {

// A probe on one of an element's pads, handed a state it shares with its
// owner: the probe keeps the state while it may still run (a buffer can be
// in it as it is removed, and a pipeline that goes removes it too).
class PadProbe {
public:
    PadProbe() = default;
    ~PadProbe();
    PadProbe(const PadProbe&) = delete;
    PadProbe& operator=(const PadProbe&) = delete;

    // False when the element has no such pad.
    bool Add(GstElement* element, const char* pad_name, GstPadProbeType type, GstPadProbeCallback callback,
             std::shared_ptr<void> state);
    // Outside the state's locks: a buffer in the callback may wait for one.
    void Remove();

    // The state in the callback's data.
    template <class State>
    static State& StateOf(gpointer data)
    {
        return *static_cast<State*>(static_cast<std::shared_ptr<void>*>(data)->get());
    }

private:
    std::mutex mutex_;
    GstPad* pad_ = nullptr;
    gulong id_ = 0;
};

}  // namespace velqo::rtcsdk
