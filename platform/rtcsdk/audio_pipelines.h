#pragma once

#include "platform/rtcsdk/audio_rtp.h"
#include "platform/rtcsdk/capture_tap.h"
#include "platform/rtcsdk/device_catalog.h"
#include "platform/rtcsdk/gst_pipeline.h"
#include "platform/rtcsdk/level_meter.h"
#include "platform/rtcsdk/link_input.h"
#include "platform/rtcsdk/sound_encoder_settings.h"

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
// packet handler it encodes the sound and hands over its RTP packets. Its
// tap hands the sound on as captured, after the gain stage, 48 kHz mono
// S16LE.
class MicrophoneMonitor {
public:
    using LevelHandler = std::function<void(unsigned level)>;
    // On GStreamer's streaming thread, one RTP packet at a time.
    using PacketHandler = GstPipeline::PacketHandler;

    using Clock = std::chrono::steady_clock;
    // Delay of the echo.
    static constexpr std::chrono::milliseconds kEchoDelay{1500};
    // Sound older than this when its packet is made is not sent: a frame,
    // the receiver's jitter buffer and a frame of capture later it would
    // come too late to be played.
    static constexpr std::chrono::milliseconds kStaleSound{2 * audio_rtp::kFrameMs + audio_rtp::kJitterMs};

    bool Start(const DeviceEntry& microphone, const DeviceEntry* echo_speaker, PacketHandler on_packet,
               int interval_ms, DeviceGain gain, LevelHandler on_level, GstPipeline::ErrorHandler on_error,
               std::string* error);
    void SetGain(DeviceGain gain);
    void SetInterval(int interval_ms);
    // The share of packets the receivers lose (percent): the encoder puts
    // that much redundancy into each packet to rebuild the one before;
    // kept across restarts.
    void SetExpectedLoss(int percent);
    // The encoder's bitrate (bits a second) and the sound each packet
    // carries (ms: 20, 40 or 60); kept across restarts.
    void SetBitrate(int bps, int frame_ms = audio_rtp::kFrameMs);
    void Stop();
    bool Running() const { return pipeline_.Running(); }
    bool Echoing() const { return echo_; }
    bool Sending() const { return sending_; }
    const std::string& DeviceId() const { return device_id_; }
    CaptureTap& Tap() { return tap_; }

private:
    SoundEncoderSettings::Values EncoderValues() const;

    CaptureTap tap_;
    LevelMeter meter_;
    SoundEncoderSettings encoder_;
    GstPipeline pipeline_;
    bool echo_ = false;
    bool sending_ = false;
    std::string device_id_;
    int expected_loss_percent_ = 0;
    int bitrate_ = audio_rtp::kBitrate;
    int frame_ms_ = audio_rtp::kFrameMs;
};

// Records what a microphone monitor captures into a file whose name ends
// in ".aac" (AAC in ADTS frames), ".wav" or ".mp3"; quality 0, 1, 2 records
// at 16, 32 or 48 kHz. It takes the sound from the monitor's tap, on the
// capture's own thread: the microphone is not opened a second time, and the
// recording goes on through the capture's restarts (their gaps left out).
class MicrophoneRecorder {
public:
    // How long a stop waits for the capture to deliver the sound up to it.
    static constexpr std::chrono::milliseconds kLastSoundWait{1000};

    ~MicrophoneRecorder();
    // kRtcOk, or why the file cannot be recorded. tap outlives the recorder.
    int Start(CaptureTap& tap, const std::string& path, int quality, GstPipeline::ErrorHandler on_error,
              std::string* error);
    // Ends the file properly, with the sound up to now (encoders flush, the
    // WAV header gets its size).
    void Stop();
    bool Running() const { return pipeline_.Running(); }

private:
    void Receive(const uint8_t* data, size_t size);
    void End();

    GstPipeline pipeline_;
    LinkInput input_;
    CaptureTap* tap_ = nullptr;
    uint64_t samples_ = 0;
    int rate_ = 0;
    // The encoder's frame when it needs silence after the last sound.
    int frame_ = 0;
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

// What goes between a device and raw sound of our own format ("" or ends
// in " ! "): converters only where the device may not take or give that
// format itself.
std::string Converter(const DeviceEntry& device);

// Sets a pipeline's "gain" stage (a volume element) to gain.
void ApplyDeviceGain(GstPipeline& pipeline, DeviceGain gain);

// A peak (dB of full scale) as a volume from 0 to 255.
unsigned VolumeOfPeak(double peak_db);

}  // namespace velqo::rtcsdk
