#include "platform/rtcsdk/audio_receiver.h"

#include "platform/rtcsdk/audio_rtp.h"

namespace velqo::rtcsdk {

namespace {

RtpSource::Decoding Decoding()
{
    return {audio_rtp::RtpCaps(), audio_rtp::DecoderText(), audio_rtp::DepayloaderText(),
            audio_rtp::kJitterMs};
}

}  // namespace

AudioReceiver::~AudioReceiver()
{
    rtp_.Detach();
    meter_.Uninstall();
    pipeline_.Stop();
}

bool AudioReceiver::Start(const DeviceEntry& speaker, int interval_ms, DeviceGain gain,
                          GstPipeline::ErrorHandler on_error, std::string* error)
{
    // Late packets are dropped rather than queued: old audio is worth
    // nothing. The gain takes the decoder's sound as it is; what the
    // speaker needs comes after it.
    const std::string text = rtp_.Text(Decoding(), 65536) + " ! volume name=gain ! " + Converter(speaker) +
                             GstPipeline::DeviceElement(speaker, false);
    if (!pipeline_.Build(text, &speaker, error))
        return false;
    // Before the gain: a member muted here still shows as speaking.
    meter_.Install(pipeline_.Element("gain"), "sink", interval_ms, [this](double peak) {
        level_ = VolumeOfPeak(peak);
        level_at_ = Clock::now().time_since_epoch().count();
    });
    pipeline_.SetErrorHandler(std::move(on_error));
    ApplyDeviceGain(pipeline_, gain);
    if (!pipeline_.Play(error))
        return false;
    if (!rtp_.Attach(pipeline_, Decoding())) {
        *error = "the audio's packets cannot be fed to its pipeline";
        return false;
    }
    return true;
}

void AudioReceiver::Push(const uint8_t* data, size_t size)
{
    if (rtp_.Push(data, size))
        ++packets_;
}

void AudioReceiver::PushTimed(const uint8_t* data, size_t size, Clock::time_point timed_at)
{
    if (rtp_.PushTimed(data, size, timed_at))
        ++packets_;
}

void AudioReceiver::SetGain(DeviceGain gain)
{
    ApplyDeviceGain(pipeline_, gain);
}

void AudioReceiver::SetInterval(int interval_ms)
{
    meter_.SetInterval(interval_ms);
}

unsigned AudioReceiver::Level(std::chrono::milliseconds max_age) const
{
    const Clock::time_point at{Clock::duration(level_at_.load())};
    return !sender_muted_ && Clock::now() - at <= max_age ? level_.load() : 0;
}

}  // namespace velqo::rtcsdk
