/*
 * Measures the peak level of the 16-bit audio passing a pad and reports it in decibels relative to
 * full scale once per interval. Install puts a probe on the pad; its caps events set the format
 * and its buffers raise the peak until enough frames have gone by. The meter and the probe share a
 * LevelMeterState, in which the interval is atomic because it can change while audio flows.
 */
#include "platform/rtcsdk/level_meter.h"

#include "platform/rtcsdk/pad_probe.h"

#include <gst/gst.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

namespace velqo::rtcsdk {

// Shared with the probe, which may outlive the meter until its pipeline goes.
struct LevelMeterState {
    PadProbe probe;
    std::atomic<guint64> interval_ns{0};
    LevelMeter::Handler handler;
    // On the streaming thread only.
    bool measured = false;
    int rate = 0;
    int channels = 0;
    guint64 frames = 0;
    int peak = 0;

    void TakeCaps(GstCaps* caps)
    {
        const GstStructure* structure = caps ? gst_caps_get_structure(caps, 0) : nullptr;
        const char* format = structure ? gst_structure_get_string(structure, "format") : nullptr;
        const char* layout = structure ? gst_structure_get_string(structure, "layout") : nullptr;
        // Any other format turns measuring off, and its buffers pass unread until new caps fit.
        // Counting starts afresh, as frames at the old rate would not match the new one.
        measured = format && std::strcmp(format, "S16LE") == 0 &&
                   (!layout || std::strcmp(layout, "interleaved") == 0) &&
                   gst_structure_get_int(structure, "rate", &rate) && rate > 0 &&
                   gst_structure_get_int(structure, "channels", &channels) && channels > 0;
        frames = 0;
        peak = 0;
    }

    void Take(GstBuffer* buffer)
    {
        GstMapInfo map;
        if (!measured || !handler || !gst_buffer_map(buffer, &map, GST_MAP_READ))
            return;
        const size_t samples = map.size / sizeof(int16_t);
        int16_t sample = 0;
        // Starts from the peak of earlier buffers, since an interval usually spans several.
        int loudest = peak;
        // Loops of plain integers the compiler does a vector at a time.
        for (size_t i = 0; i < samples; ++i) {
            // Copied out with memcpy, so the mapped bytes need no particular alignment.
            std::memcpy(&sample, map.data + i * sizeof(int16_t), sizeof(int16_t));
            // Widened to int first, because the magnitude of -32768 does not fit in 16 bits.
            loudest = std::max(loudest, std::abs(int{sample}));
        }
        gst_buffer_unmap(buffer, &map);
        peak = loudest;
        // A frame holds one sample per channel: 960 samples in stereo are 480 frames.
        frames += samples / static_cast<size_t>(channels);
        // The interval in frames: 200 ms at 48000 Hz gives 9600. Time is counted in audio, not by
        // a clock, and the scaling function keeps the product from overflowing.
        const guint64 due = gst_util_uint64_scale(interval_ns.load(), static_cast<guint64>(rate), GST_SECOND);
        if (frames < std::max<guint64>(due, 1))
            return;
        frames = 0;
        peak = 0;
        // A peak of 32768 gives 0 dB and 16384 about -6 dB; silence has no logarithm and is
        // reported as minus infinity.
        handler(loudest > 0 ? 20.0 * std::log10(loudest / 32768.0)
                            : -std::numeric_limits<double>::infinity());
    }
};

namespace {

GstPadProbeReturn OnData(GstPad*, GstPadProbeInfo* info, gpointer data)
{
    LevelMeterState& state = PadProbe::StateOf<LevelMeterState>(data);
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER) {
        if (GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info))
            state.Take(buffer);
    } else if (GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info)) {
        if (GST_EVENT_TYPE(event) == GST_EVENT_CAPS) {
            GstCaps* caps = nullptr;
            gst_event_parse_caps(event, &caps);
            state.TakeCaps(caps);
        } else if (GST_EVENT_TYPE(event) == GST_EVENT_FLUSH_STOP) {
            // After a flush the audio is no longer continuous, so the part interval is dropped.
            state.frames = 0;
            state.peak = 0;
        }
    }
    return GST_PAD_PROBE_OK;
}

guint64 IntervalNs(int interval_ms)
{
    return static_cast<guint64>(std::max(interval_ms, LevelMeter::kMinIntervalMs)) * GST_MSECOND;
}

}  // namespace

LevelMeter::LevelMeter() : state_(std::make_shared<LevelMeterState>()) {}

LevelMeter::~LevelMeter()
{
    Uninstall();
}

void LevelMeter::Install(GstElement* element, const char* pad_name, int interval_ms, Handler handler)
{
    Uninstall();
    // A fresh state: a probe of an earlier pipeline still in flight keeps
    // its own.
    state_ = std::make_shared<LevelMeterState>();
    // Interval and handler are in place before the probe is added, as a buffer may reach it at
    // once on the streaming thread.
    state_->interval_ns = IntervalNs(interval_ms);
    state_->handler = std::move(handler);
    state_->probe.Add(
        element, pad_name,
        static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
        &OnData, state_);
}

void LevelMeter::SetInterval(int interval_ms)
{
    // Takes effect with the next measured buffer, and frames already counted still count. Install
    // replaces the value with its own.
    state_->interval_ns = IntervalNs(interval_ms);
}

void LevelMeter::Uninstall()
{
    state_->probe.Remove();
}

}  // namespace velqo::rtcsdk
