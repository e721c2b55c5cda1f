#include "platform/rtcsdk/audio_pipelines.h"

#include "platform/rtcsdk/audio_rtp.h"
#include "platform/rtcsdk/rtc_errors.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <vector>

namespace velqo::rtcsdk {

namespace {

// What the microphone monitor captures, and its tap hands on.
constexpr int kCaptureRate = 48000;
// Samples (at the file's rate) the resampler may hold back.
constexpr uint64_t kResamplerDelay = 64;
// How long the encoders may take to finish a file once its sound has ended.
constexpr std::chrono::milliseconds kFinishWait{3000};
// opusenc's "bitrate-type" values.
constexpr int kConstantBitrate = 0;
constexpr int kConstrainedVbr = 2;

// Mono 16-bit sound at rate, as every pipeline here passes it on.
std::string RawCaps(int rate)
{
    return "audio/x-raw,format=S16LE,channels=1,rate=" + std::to_string(rate);
}

// The encoder part of a recording pipeline, by the file's extension (its
// first element named "encoder"), and
// the samples of its frames when it drops the last part frame and the
// frame it holds back at the end of the stream (0 when it drops nothing).
bool EncoderFor(const std::string& path, std::string* encoder, int* frame)
{
    const QString suffix = QFileInfo(QString::fromStdString(path)).suffix().toLower();
    *frame = 0;
    if (suffix == QLatin1String("aac")) {
        *encoder = "voaacenc name=encoder bitrate=64000 ! audio/mpeg,stream-format=adts";
        *frame = 1024;
    } else if (suffix == QLatin1String("wav"))
        *encoder = "wavenc name=encoder";
    else if (suffix == QLatin1String("mp3"))
        *encoder = "lamemp3enc name=encoder";
    else
        return false;
    return true;
}

int RateOfQuality(int quality)
{
    switch (quality) {
        case 0:
            return 16000;
        case 1:
            return 32000;
        default:
            return 48000;
    }
}

}  // namespace

std::string Converter(const DeviceEntry& device)
{
    // The test devices make and take any raw sound, and the sound server
    // converts for its own; only a device of the sound card itself may
    // insist on formats and rates of its own.
    const bool converts_itself = device.element == "audiotestsrc" || device.element == "fakesink" ||
                                 device.element == "pulsesrc" || device.element == "pulsesink";
    return converts_itself ? std::string() : "audioconvert ! audioresample ! ";
}

void ApplyDeviceGain(GstPipeline& pipeline, DeviceGain gain)
{
    if (GstElement* element = pipeline.Element("gain")) {
        const double factor = std::clamp(gain.volume, 0, 255) / 255.0;
        g_object_set(element, "volume", factor, "mute", gain.mute ? TRUE : FALSE, nullptr);
    }
}

unsigned VolumeOfPeak(double peak_db)
{
    if (!std::isfinite(peak_db) || peak_db <= -90.0)
        return 0;
    const double amplitude = std::pow(10.0, std::min(peak_db, 0.0) / 20.0);
    return static_cast<unsigned>(std::lround(amplitude * 255.0));
}

bool MicrophoneMonitor::Start(const DeviceEntry& microphone, const DeviceEntry* echo_speaker,
                              PacketHandler on_packet, int interval_ms, DeviceGain gain,
                              LevelHandler on_level, GstPipeline::ErrorHandler on_error, std::string* error)
{
    Stop();
    std::string text = GstPipeline::DeviceElement(microphone, true) + " ! " + Converter(microphone) +
                       RawCaps(kCaptureRate) + " ! volume name=gain";
    if (echo_speaker) {
        const long long delay_ns = static_cast<long long>(kEchoDelay.count()) * 1000000LL;
        text +=
            " ! tee name=split split. ! queue ! fakesink sync=false async=false split. ! queue "
            "max-size-buffers=0 max-size-bytes=0 max-size-time=0 min-threshold-time=" +
            std::to_string(delay_ns) + " ! " + Converter(*echo_speaker) +
            GstPipeline::DeviceElement(*echo_speaker, false, "echo") + " async=false";
    } else if (on_packet) {
        text += " ! " + audio_rtp::EncoderText() + " ! fakesink name=rtp sync=false async=false";
    } else {
        text += " ! fakesink sync=false async=false";
    }
    if (!pipeline_.Build(text, &microphone, error))
        return false;
    if (echo_speaker && !echo_speaker->device.empty())
        g_object_set(pipeline_.Element("echo"), "device", echo_speaker->device.c_str(), nullptr);
    if (on_packet && !echo_speaker)
        pipeline_.ForwardTimedPackets(
            "rtp",
            [on_packet = std::move(on_packet)](const uint8_t* data, size_t size, Clock::time_point taken_at) {
                // Sound the capture held back (the machine slept, the
                // pipeline stalled) would come too late to be played: sent,
                // it would only flood the way at the wake.
                if (Clock::now() - taken_at <= kStaleSound)
                    on_packet(data, size);
            });
    encoder_.Install(pipeline_.Element("opus"), EncoderValues());
    pipeline_.SetErrorHandler(std::move(on_error));
    ApplyDeviceGain(pipeline_, gain);
    // Before it plays: the tap and the meter get the first buffer too. The
    // level is of the sound after the gain, as it is sent.
    tap_.Install(pipeline_.Element("gain"));
    meter_.Install(pipeline_.Element("gain"), "src", interval_ms,
                   [on_level](double peak) { on_level(VolumeOfPeak(peak)); });
    if (!pipeline_.Play(error)) {
        tap_.Uninstall();
        meter_.Uninstall();
        encoder_.Uninstall();
        return false;
    }
    echo_ = echo_speaker != nullptr;
    sending_ = !echo_ && pipeline_.Element("rtp") != nullptr;
    device_id_ = microphone.id;
    return true;
}

void MicrophoneMonitor::SetGain(DeviceGain gain)
{
    ApplyDeviceGain(pipeline_, gain);
}

void MicrophoneMonitor::SetExpectedLoss(int percent)
{
    expected_loss_percent_ = std::clamp(percent, 0, 100);
    encoder_.Set(EncoderValues());
}

void MicrophoneMonitor::SetBitrate(int bps, int frame_ms)
{
    bitrate_ = bps;
    frame_ms_ = frame_ms;
    encoder_.Set(EncoderValues());
}

SoundEncoderSettings::Values MicrophoneMonitor::EncoderValues() const
{
    SoundEncoderSettings::Values values;
    values.bitrate = bitrate_;
    // Under its full rate the sound goes where the way has little room,
    // and its rate is a cap there: constrained VBR spent twice the 8 kb/s
    // asked on a steady tone. Constant bit rate keeps to it.
    values.bitrate_type = bitrate_ < audio_rtp::kBitrate ? kConstantBitrate : kConstrainedVbr;
    values.frame_ms = frame_ms_;
    values.loss_percent = expected_loss_percent_;
    return values;
}

void MicrophoneMonitor::SetInterval(int interval_ms)
{
    meter_.SetInterval(interval_ms);
}

void MicrophoneMonitor::Stop()
{
    tap_.Uninstall();
    meter_.Uninstall();
    encoder_.Uninstall();
    pipeline_.Stop();
    echo_ = false;
    sending_ = false;
    device_id_.clear();
}

MicrophoneRecorder::~MicrophoneRecorder()
{
    Stop();
}

int MicrophoneRecorder::Start(CaptureTap& tap, const std::string& path, int quality,
                              GstPipeline::ErrorHandler on_error, std::string* error)
{
    Stop();
    std::string encoder;
    if (!EncoderFor(path, &encoder, &frame_)) {
        *error = "no encoder for " + path;
        return kRtcNotSupported;
    }
    const QFileInfo target(QString::fromStdString(path));
    if (!target.absoluteDir().exists()) {
        *error = "no folder for " + path;
        return kRtcInvalidArgument;
    }
    rate_ = RateOfQuality(quality);
    // No source and no thread of its own: the capture's thread pushes each
    // buffer through to the file, and nothing waits on a clock. At the
    // capture's rate the encoder takes the sound as it comes.
    const bool resampled = rate_ != kCaptureRate;
    const std::string text =
        (resampled ? "audioresample name=in ! " + RawCaps(rate_) + " ! " : std::string()) + encoder +
        " ! filesink name=file async=false sync=false";
    if (!pipeline_.Build(text, nullptr, error))
        return kRtcFailed;
    g_object_set(pipeline_.Element("file"), "location", path.c_str(), nullptr);
    pipeline_.SetErrorHandler(std::move(on_error));
    if (!pipeline_.Play(error))
        return kRtcFailed;
    if (!input_.AttachToSink(pipeline_.Element(resampled ? "in" : "encoder"), "captured",
                             RawCaps(kCaptureRate) + ",layout=interleaved")) {
        *error = "the recording cannot take the microphone's sound";
        input_.Detach();
        pipeline_.Stop();
        return kRtcFailed;
    }
    samples_ = 0;
    tap_ = &tap;
    tap.Open([this](const uint8_t* data, size_t size) { Receive(data, size); }, [this] { End(); });
    return kRtcOk;
}

// On the capture's thread. Stamped by the samples recorded so far: a gap
// while the capture restarts leaves no hole in the file.
void MicrophoneRecorder::Receive(const uint8_t* data, size_t size)
{
    const uint64_t samples = size / sizeof(int16_t);
    const uint64_t pts = gst_util_uint64_scale(samples_, GST_SECOND, kCaptureRate);
    samples_ += samples;
    input_.PushStamped(data, size, pts, gst_util_uint64_scale(samples_, GST_SECOND, kCaptureRate) - pts);
}

// On the capture's thread after the last sound, or on the stopping one.
void MicrophoneRecorder::End()
{
    if (frame_ > 0) {
        // Silence that fills the last frame and the one held back (with a
        // little for the resampler): the encoder then writes all the sound.
        const uint64_t frame = static_cast<uint64_t>(frame_);
        const uint64_t filled = gst_util_uint64_scale(samples_, rate_, kCaptureRate) % frame;
        const uint64_t tail = frame + (frame - filled) % frame + kResamplerDelay;
        const std::vector<uint8_t> silence(gst_util_uint64_scale(tail, kCaptureRate, rate_) *
                                           sizeof(int16_t));
        Receive(silence.data(), silence.size());
    }
    input_.EndStream();
}

void MicrophoneRecorder::Stop()
{
    if (tap_) {
        // The end follows the last sound down the same path.
        tap_->Close(kLastSoundWait);
        tap_ = nullptr;
        pipeline_.AwaitEnd(kFinishWait);
    }
    input_.Detach();
    pipeline_.Stop();
}

bool SpeakerTest::Start(const DeviceEntry& speaker, const std::string& file, DeviceGain gain,
                        std::function<void()> on_end, GstPipeline::ErrorHandler on_error, std::string* error)
{
    Stop();
    const std::string text =
        "filesrc name=file ! decodebin ! audioconvert ! audioresample ! volume name=gain ! " +
        GstPipeline::DeviceElement(speaker, false);
    if (!pipeline_.Build(text, &speaker, error))
        return false;
    g_object_set(pipeline_.Element("file"), "location", file.c_str(), nullptr);
    pipeline_.SetEosHandler(std::move(on_end));
    pipeline_.SetErrorHandler(std::move(on_error));
    ApplyDeviceGain(pipeline_, gain);
    return pipeline_.Play(error);
}

void SpeakerTest::Again()
{
    pipeline_.Rewind();
}

void SpeakerTest::SetGain(DeviceGain gain)
{
    ApplyDeviceGain(pipeline_, gain);
}

void SpeakerTest::Stop()
{
    pipeline_.Stop();
}

}  // namespace velqo::rtcsdk
