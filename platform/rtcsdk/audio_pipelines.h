#pragma once

#include "platform/rtcsdk/device_catalog.h"
#include "platform/rtcsdk/gst_pipeline.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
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
// packet handler it encodes the sound and hands over its RTP packets.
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
    void Stop();
    bool Running() const { return pipeline_.Running(); }
    bool Echoing() const { return echo_; }
    bool Sending() const { return sending_; }
    const std::string& DeviceId() const { return device_id_; }

private:
    GstPipeline pipeline_;
    bool echo_ = false;
    bool sending_ = false;
    std::string device_id_;
};

// Records the microphone into a file whose name ends in ".aac" (AAC in
// ADTS frames), ".wav" or ".mp3"; quality 0, 1, 2 records at 16, 32 or
// 48 kHz.
class MicrophoneRecorder {
public:
    // kRtcOk, or why the file cannot be recorded.
    int Start(const DeviceEntry& microphone, const std::string& path, int quality, DeviceGain gain,
              GstPipeline::ErrorHandler on_error, std::string* error);
    // Ends the file properly (encoders flush, the WAV header gets its size).
    void Stop();
    void SetGain(DeviceGain gain);
    bool Running() const { return pipeline_.Running(); }

private:
    GstPipeline pipeline_;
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
