#pragma once

#include <functional>
#include <memory>

typedef struct _GstElement GstElement;

namespace velqo::rtcsdk {

struct LevelMeterState;

// The loudest sample of the 16-bit sound passing one pad, every interval
// of that sound, in dB of full scale (minus infinity for silence), handed
// to a handler on the streaming thread. A probe rather than GStreamer's
// level element: no element of its own in the pipeline, and only the peak
// that the meters show is worked out.
class LevelMeter {
public:
    using Handler = std::function<void(double peak_db)>;

    LevelMeter();
    ~LevelMeter();
    LevelMeter(const LevelMeter&) = delete;
    LevelMeter& operator=(const LevelMeter&) = delete;

    // Before the pipeline plays: measures what passes element's pad (its
    // "sink" or "src"). Sound other than S16LE is not measured.
    void Install(GstElement* element, const char* pad, int interval_ms, Handler handler);
    // From any thread: the next reading comes after the new interval.
    void SetInterval(int interval_ms);
    // Before the pipeline goes.
    void Uninstall();

    // Shortest interval taken.
    static constexpr int kMinIntervalMs = 10;

private:
    std::shared_ptr<LevelMeterState> state_;
};

}  // namespace velqo::rtcsdk
