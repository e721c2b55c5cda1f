#pragma once

#include "platform/rtcsdk/audio_pipelines.h"
#include "platform/rtcsdk/level_meter.h"
#include "platform/rtcsdk/media_channel.h"
#include "platform/rtcsdk/rtp_source.h"

#include <atomic>
#include <chrono>
#include <string>

namespace velqo::rtcsdk {

// Plays one member's audio: its RTP packets are decoded and played on the
// speaker, and their level (before the playback volume, so a member muted
// here still shows as speaking) is kept for the volume indication.
class AudioReceiver final : public MediaReceiver {
public:
    using Clock = std::chrono::steady_clock;

    ~AudioReceiver() override;

    // Before Start: the packets come from a link, timed (PushTimed).
    void SetTimed(bool timed) { rtp_.SetTimed(timed); }
    bool Start(const DeviceEntry& speaker, int interval_ms, DeviceGain gain,
               GstPipeline::ErrorHandler on_error, std::string* error);
    void Push(const uint8_t* data, size_t size) override;
    void PushTimed(const uint8_t* data, size_t size, Clock::time_point timed_at) override;
    void SetGain(DeviceGain gain);
    void SetInterval(int interval_ms);
    // The last level, 0 when none came within max_age or while the member
    // says it is muted (what is still on its way then is no speaking).
    unsigned Level(std::chrono::milliseconds max_age) const;
    void SetSenderMuted(bool muted) { sender_muted_ = muted; }
    uint64_t Packets() const { return packets_; }
    // The packets the decoder made sound of, concealed ones included.
    uint64_t DecodedPackets() const;
    // Over a link, in samples: the sound the sender sent since the first
    // packet that came up to the last one (by their sequence numbers and
    // timestamps; packets may carry 40 or 60 ms), what of it came in time
    // to be decoded, and what the decoder made up for the rest (concealed,
    // or rebuilt from the next packet's redundancy).
    struct Played {
        uint64_t expected_samples = 0;
        uint64_t arrived_samples = 0;
        uint64_t made_up_samples = 0;
    };
    Played PlayedSound() const;

private:
    // Frames between the last packet and this one that never came.
    void MarkMissing(const uint8_t* data, size_t size, Clock::time_point timed_at);

    GstPipeline pipeline_;
    RtpSource rtp_;
    LevelMeter meter_;
    std::atomic<unsigned> level_{0};
    std::atomic<Clock::rep> level_at_{0};
    std::atomic<uint64_t> packets_{0};
    std::atomic<bool> sender_muted_{false};
    // On the streaming thread: the last packet's, and the sound a packet
    // carried last.
    int last_sequence_ = -1;
    uint32_t last_timestamp_ = 0;
    uint32_t packet_samples_ = audio_rtp::kClockRate / 1000 * audio_rtp::kFrameMs;
    std::atomic<uint64_t> expected_{0};  // samples
    std::atomic<uint64_t> arrived_{0};   // samples
};

}  // namespace velqo::rtcsdk
