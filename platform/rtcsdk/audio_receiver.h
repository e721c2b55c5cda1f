#pragma once

#include "platform/rtcsdk/audio_pipelines.h"
#include "platform/rtcsdk/media_channel.h"

#include <atomic>
#include <chrono>
#include <string>

typedef struct _GstAppSrc GstAppSrc;

namespace velqo::rtcsdk {

// Plays one member's audio: its RTP packets are decoded and played on the
// speaker, and their level (before the playback volume, so a member muted
// here still shows as speaking) is kept for the volume indication.
class AudioReceiver final : public MediaReceiver {
public:
    using Clock = std::chrono::steady_clock;

    ~AudioReceiver() override;

    bool Start(const DeviceEntry& speaker, int interval_ms, DeviceGain gain,
               GstPipeline::ErrorHandler on_error, std::string* error);
    void Push(const uint8_t* data, size_t size) override;
    void SetGain(DeviceGain gain);
    void SetInterval(int interval_ms);
    // The last level, 0 when none came within max_age or while the member
    // says it is muted (what is still on its way then is no speaking).
    unsigned Level(std::chrono::milliseconds max_age) const;
    void SetSenderMuted(bool muted) { sender_muted_ = muted; }
    uint64_t Packets() const { return packets_; }

private:
    GstPipeline pipeline_;
    GstAppSrc* source_ = nullptr;
    std::atomic<unsigned> level_{0};
    std::atomic<Clock::rep> level_at_{0};
    std::atomic<uint64_t> packets_{0};
    std::atomic<bool> sender_muted_{false};
};

}  // namespace velqo::rtcsdk
