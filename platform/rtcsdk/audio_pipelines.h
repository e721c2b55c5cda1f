#pragma once

#include "platform/rtcsdk/device_catalog.h"
#include "platform/rtcsdk/gst_pipeline.h"
#include "platform/rtcsdk/link_input.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace velqo::rtcsdk {

// A device's volume (0 to 255, 255 = as captured) and mute, applied by the
// pipelines' gain stage.
struct DeviceGain {
    int volume = 255;
    bool mute = false;
};

// The microphone's level (0 to 255) every interval; with an echo speaker it
// also plays what the microphone hears back on it a moment later; with a
// packet handler it encodes the sound and hands over its RTP packets; with
// a tap it hands the sound as captured (after the gain stage) on as well.
class MicrophoneMonitor {
public:
    using LevelHandler = std::function<void(unsigned level)>;
    // On GStreamer's streaming thread, one RTP packet at a time.
    using PacketHandler = GstPipeline::PacketHandler;

    // Delay of the echo.
    static constexpr std::chrono::milliseconds kEchoDelay{1500};

    bool Start(const DeviceEntry& microphone, const DeviceEntry* echo_speaker, PacketHandler on_packet,
               int interval_ms, DeviceGain gain, LevelHandler on_level, GstPipeline::ErrorHandler on_error,
               std::string* error);
    void SetGain(DeviceGain gain);
    void SetInterval(int interval_ms);
    // Where the raw sound goes besides (null: nowhere), from now on and
    // through later starts; pushed on the capture's own thread, so one
    // capture serves both.
    void SetTap(std::shared_ptr<LinkInput> input);
    void Stop();
    bool Running() const { return pipeline_.Running(); }
    bool Echoing() const { return echo_; }
    bool Sending() const { return sending_; }
    const std::string& DeviceId() const { return device_id_; }

private:
    struct Tap {
        std::mutex mutex;
        std::shared_ptr<LinkInput> input;
    };
    void InstallTap();

    std::shared_ptr<Tap> tap_ = std::make_shared<Tap>();
    GstPipeline pipeline_;
    bool echo_ = false;
    bool sending_ = false;
    std::string device_id_;
};

// Records the sound pushed into its input (the microphone monitor's tap:
// the capture is not opened twice) into a file whose name ends in ".aac"
// (AAC in ADTS frames), ".wav" or ".mp3"; quality 0, 1, 2 records at 16,
// 32 or 48 kHz.
class MicrophoneRecorder {
public:
    // kRtcOk, or why the file cannot be recorded.
    int Start(const std::string& path, int quality, GstPipeline::ErrorHandler on_error, std::string* error);
    // Ends the file properly (encoders flush, the WAV header gets its size).
    void Stop();
    bool Running() const { return pipeline_.Running(); }
    // Raw sound as the microphone monitor captures it; null when stopped.
    std::shared_ptr<LinkInput> Input() const { return input_; }

private:
    GstPipeline pipeline_;
    std::shared_ptr<LinkInput> input_;
};

// Plays a sound file on a speaker, over and over, until stopped.
class SpeakerTest {
public:
    bool Start(const DeviceEntry& speaker, const std::string& file, DeviceGain gain,
               std::function<void()> on_end, GstPipeline::ErrorHandler on_error, std::string* error);
    // From the event thread after on_end: plays the file again.
    void Again();
    void SetGain(DeviceGain gain);
    void Stop();
    bool Running() const { return pipeline_.Running(); }

private:
    GstPipeline pipeline_;
};

// Sets a pipeline's "gain" stage (a volume element) to gain.
void ApplyDeviceGain(GstPipeline& pipeline, DeviceGain gain);

// The level element's peak (dB) as a volume from 0 to 255.
unsigned VolumeOfPeak(double peak_db);

}  // namespace velqo::rtcsdk
