#include "platform/rtcsdk/audio_pipelines.h"

#include "platform/rtcsdk/audio_rtp.h"
#include "platform/rtcsdk/rtc_errors.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace velqo::rtcsdk {

namespace {

constexpr char kRawAudio[] = "audioconvert ! audioresample ! audio/x-raw,format=S16LE,channels=1,rate=%1";

std::string RawAudio(int rate)
{
    return QString::fromLatin1(kRawAudio).arg(rate).toStdString();
}

// The encoder part of a recording pipeline, by the file's extension.
bool EncoderFor(const std::string& path, std::string* encoder)
{
    const QString suffix = QFileInfo(QString::fromStdString(path)).suffix().toLower();
    if (suffix == QLatin1String("aac"))
        *encoder = "voaacenc bitrate=64000 ! audio/mpeg,stream-format=adts";
    else if (suffix == QLatin1String("wav"))
        *encoder = "wavenc";
    else if (suffix == QLatin1String("mp3"))
        *encoder = "lamemp3enc";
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
    const long long interval_ns = static_cast<long long>(std::max(interval_ms, 10)) * 1000000LL;
    std::string text =
        GstPipeline::DeviceElement(microphone, true) + " ! " + RawAudio(48000) +
        " ! volume name=gain ! level name=level post-messages=true interval=" + std::to_string(interval_ns);
    if (echo_speaker) {
        const long long delay_ns = static_cast<long long>(kEchoDelay.count()) * 1000000LL;
        text +=
            " ! tee name=split split. ! queue ! fakesink sync=false async=false split. ! queue "
            "max-size-buffers=0 max-size-bytes=0 max-size-time=0 min-threshold-time=" +
            std::to_string(delay_ns) + " ! audioconvert ! audioresample ! " +
            GstPipeline::DeviceElement(*echo_speaker, false, "echo") + " async=false";
    } else if (on_packet) {
        text += " ! " + audio_rtp::EncoderText() +
                " ! appsink name=rtp sync=false async=false max-buffers=50 drop=true";
    } else {
        text += " ! fakesink sync=false async=false";
    }
    if (!pipeline_.Build(text, &microphone, error))
        return false;
    if (echo_speaker && !echo_speaker->device.empty())
        g_object_set(pipeline_.Element("echo"), "device", echo_speaker->device.c_str(), nullptr);
    if (on_packet && !echo_speaker)
        pipeline_.ForwardPackets("rtp", std::move(on_packet));
    pipeline_.SetLevelHandler([on_level](double peak) { on_level(VolumeOfPeak(peak)); });
    pipeline_.SetErrorHandler(std::move(on_error));
    ApplyDeviceGain(pipeline_, gain);
    if (!pipeline_.Play(error))
        return false;
    echo_ = echo_speaker != nullptr;
    sending_ = !echo_ && pipeline_.Element("rtp") != nullptr;
    device_id_ = microphone.id;
    return true;
}

void MicrophoneMonitor::SetGain(DeviceGain gain)
{
    ApplyDeviceGain(pipeline_, gain);
}

void MicrophoneMonitor::SetInterval(int interval_ms)
{
    if (GstElement* level = pipeline_.Element("level"))
        g_object_set(level, "interval", static_cast<guint64>(std::max(interval_ms, 10)) * 1000000ULL,
                     nullptr);
}

void MicrophoneMonitor::Stop()
{
    pipeline_.Stop();
    echo_ = false;
    sending_ = false;
    device_id_.clear();
}

int MicrophoneRecorder::Start(const DeviceEntry& microphone, const std::string& path, int quality,
                              DeviceGain gain, GstPipeline::ErrorHandler on_error, std::string* error)
{
    Stop();
    std::string encoder;
    if (!EncoderFor(path, &encoder)) {
        *error = "no encoder for " + path;
        return kRtcNotSupported;
    }
    const QFileInfo target(QString::fromStdString(path));
    if (!target.absoluteDir().exists()) {
        *error = "no folder for " + path;
        return kRtcInvalidArgument;
    }
    const std::string text = GstPipeline::DeviceElement(microphone, true) + " ! " +
                             RawAudio(RateOfQuality(quality)) + " ! volume name=gain ! " + encoder +
                             " ! filesink name=file";
    if (!pipeline_.Build(text, &microphone, error))
        return kRtcFailed;
    g_object_set(pipeline_.Element("file"), "location", path.c_str(), nullptr);
    pipeline_.SetErrorHandler(std::move(on_error));
    ApplyDeviceGain(pipeline_, gain);
    return pipeline_.Play(error) ? kRtcOk : kRtcFailed;
}

void MicrophoneRecorder::Stop()
{
    pipeline_.Finish(std::chrono::milliseconds(3000));
}

void MicrophoneRecorder::SetGain(DeviceGain gain)
{
    ApplyDeviceGain(pipeline_, gain);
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
