/*
 * Closes long gaps in the timestamps an encoder receives and restores the original times on its
 * output. The sink pad's probe passes a buffer's time through In, which subtracts a shift that
 * grows at each long gap; the source pad's probe uses Out to add back the shift that held for that
 * picture. Both probes share one EncoderClock, whose mutex guards the shift and its history.
 * Attach clears that state before it installs the probes.
 */
#include "platform/rtcsdk/encoder_clock.h"

#include <gst/gst.h>

#include <algorithm>

namespace velqo::rtcsdk {

namespace {

// Shifts kept for pictures in the encoder: it holds none back (no lag),
// so a few are plenty.
constexpr size_t kMostShiftsKept = 16;

GstPadProbeReturn ShowEncoderTime(GstPad*, GstPadProbeInfo* info, gpointer data)
{
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    if (!buffer)
        return GST_PAD_PROBE_OK;
    const GstClockTime pts = GST_BUFFER_PTS(buffer);
    const GstClockTime shown = static_cast<EncoderClock*>(data)->In(pts, GST_BUFFER_DURATION(buffer));
    if (shown != pts) {
        // The picture's memory stays shared with the own view's branch.
        buffer = gst_buffer_make_writable(buffer);
        GST_BUFFER_PTS(buffer) = shown;
        // gst_buffer_make_writable gives up the old reference and may return a copy, so the probe
        // must pass the result on.
        GST_PAD_PROBE_INFO_DATA(info) = buffer;
    }
    return GST_PAD_PROBE_OK;
}

GstPadProbeReturn ShowCameraTime(GstPad*, GstPadProbeInfo* info, gpointer data)
{
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    if (!buffer || !GST_BUFFER_PTS_IS_VALID(buffer))
        return GST_PAD_PROBE_OK;
    const GstClockTime pts = GST_BUFFER_PTS(buffer);
    const GstClockTime camera = static_cast<EncoderClock*>(data)->Out(pts);
    if (camera == pts)
        return GST_PAD_PROBE_OK;
    buffer = gst_buffer_make_writable(buffer);
    GST_BUFFER_PTS(buffer) = camera;
    // DTS moves by the same amount, which keeps its distance from PTS as the encoder set it.
    if (GST_BUFFER_DTS_IS_VALID(buffer))
        GST_BUFFER_DTS(buffer) += camera - pts;
    GST_PAD_PROBE_INFO_DATA(info) = buffer;
    return GST_PAD_PROBE_OK;
}

}  // namespace

EncoderClock::Ns EncoderClock::In(Ns pts, Ns duration)
{
    if (pts == kNone)
        return pts;
    std::lock_guard<std::mutex> lock(mutex_);
    if (seen_ && pts > last_in_) {
        const Ns spacing = pts - last_in_;
        if (spacing <= kLongestSpacingNs) {
            last_spacing_ = spacing;
        } else {
            // One picture's time, as the camera gave it.
            const Ns step = duration != kNone && duration > 0 ? duration : last_spacing_;
            // Pictures at 0 and 33 ms, then one at 2033 ms lasting 33: the shift grows by 2000 -
            // 33 = 1967 ms, the encoder sees 66 ms, and Out(66) gives 2033 again. The min keeps a
            // duration longer than the gap from wrapping the unsigned difference.
            shift_ += spacing - std::min(step, spacing);
            shifts_.emplace_back(pts - shift_, shift_);
            if (shifts_.size() > kMostShiftsKept)
                shifts_.pop_front();
        }
    }
    seen_ = true;
    last_in_ = pts;
    return pts >= shift_ ? pts - shift_ : 0;
}

EncoderClock::Ns EncoderClock::Out(Ns pts)
{
    if (pts == kNone)
        return pts;
    std::lock_guard<std::mutex> lock(mutex_);
    // What comes out comes in order: a shift a later one took over holds
    // for nothing that is still to come.
    while (shifts_.size() > 1 && shifts_[1].first <= pts)
        shifts_.pop_front();
    // No shift holds yet for a time before the first kept entry, so it passes unchanged.
    if (shifts_.empty() || shifts_.front().first > pts)
        return pts;
    return pts + shifts_.front().second;
}

void EncoderClock::Forget()
{
    std::lock_guard<std::mutex> lock(mutex_);
    seen_ = false;
    last_in_ = last_spacing_ = shift_ = 0;
    shifts_.clear();
}

void EncoderClock::Attach(GstElement* encoder, EncoderClock* clock)
{
    clock->Forget();
    GstPad* sink = gst_element_get_static_pad(encoder, "sink");
    gst_pad_add_probe(sink, GST_PAD_PROBE_TYPE_BUFFER, &ShowEncoderTime, clock, nullptr);
    gst_object_unref(sink);
    GstPad* source = gst_element_get_static_pad(encoder, "src");
    gst_pad_add_probe(source, GST_PAD_PROBE_TYPE_BUFFER, &ShowCameraTime, clock, nullptr);
    gst_object_unref(source);
}

}  // namespace velqo::rtcsdk
