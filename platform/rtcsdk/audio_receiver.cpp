#include "platform/rtcsdk/audio_receiver.h"

#include "platform/rtcsdk/audio_rtp.h"

#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <algorithm>

namespace velqo::rtcsdk {

namespace {

std::string IntervalNs(int interval_ms)
{
    return std::to_string(static_cast<long long>(std::max(interval_ms, 10)) * 1000000LL);
}

}  // namespace

AudioReceiver::~AudioReceiver()
{
    pipeline_.Stop();
}

bool AudioReceiver::Start(const DeviceEntry& speaker, int interval_ms, DeviceGain gain,
                          GstPipeline::ErrorHandler on_error, std::string* error)
{
    // The source drops what the pipeline cannot take rather than queueing
    // it up: old audio is worth nothing.
    const std::string text =
        "appsrc name=rtp is-live=true format=time do-timestamp=true max-bytes=65536 "
        "leaky-type=downstream ! " +
        audio_rtp::DecoderText() +
        " ! audioconvert ! audioresample ! level name=level post-messages=true interval=" +
        IntervalNs(interval_ms) + " ! volume name=gain ! " + GstPipeline::DeviceElement(speaker, false);
    if (!pipeline_.Build(text, &speaker, error))
        return false;
    source_ = GST_APP_SRC(pipeline_.Element("rtp"));
    GstCaps* caps = gst_caps_from_string(audio_rtp::RtpCaps().c_str());
    gst_app_src_set_caps(source_, caps);
    gst_caps_unref(caps);
    pipeline_.SetLevelHandler([this](double peak) {
        level_ = VolumeOfPeak(peak);
        level_at_ = Clock::now().time_since_epoch().count();
    });
    pipeline_.SetErrorHandler(std::move(on_error));
    ApplyDeviceGain(pipeline_, gain);
    if (!pipeline_.Play(error)) {
        source_ = nullptr;
        return false;
    }
    return true;
}

void AudioReceiver::Push(const uint8_t* data, size_t size)
{
    if (!source_ || size == 0)
        return;
    ++packets_;
    gst_app_src_push_buffer(source_, gst_buffer_new_memdup(data, size));
}

void AudioReceiver::SetGain(DeviceGain gain)
{
    ApplyDeviceGain(pipeline_, gain);
}

void AudioReceiver::SetInterval(int interval_ms)
{
    if (GstElement* level = pipeline_.Element("level"))
        g_object_set(level, "interval", static_cast<guint64>(std::max(interval_ms, 10)) * 1000000ULL,
                     nullptr);
}

unsigned AudioReceiver::Level(std::chrono::milliseconds max_age) const
{
    const Clock::time_point at{Clock::duration(level_at_.load())};
    return !sender_muted_ && Clock::now() - at <= max_age ? level_.load() : 0;
}

}  // namespace velqo::rtcsdk
