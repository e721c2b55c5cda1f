#pragma once

#include "platform/rtcsdk/rtc_event_handler.h"

#include <mutex>

namespace velqo {

class AvCallEngineCallback;

// The audio/video SDK's events, relayed to the client's callback directly
// on the SDK's event thread; other events are dropped, as are all while no
// callback is set. One process-wide instance: the last call engine built
// sets the callback.
class CAGEngineEventHandler : public rtcsdk::IRtcEngineEventHandler {
public:
    static CAGEngineEventHandler& Instance();

    CAGEngineEventHandler() = default;
    ~CAGEngineEventHandler() override;

    // Both wait for an event being delivered on another thread, so a
    // callback released here receives nothing once the call returns.
    void SetCallback(AvCallEngineCallback* callback);
    // Clears the callback only if it is still `callback` (a later engine
    // may have set its own since).
    void ReleaseCallback(AvCallEngineCallback* callback);
    AvCallEngineCallback* Callback() const;

    void OnJoinChannelSuccess(const char* channel, unsigned uid, int elapsed) override;
    void OnRejoinChannelSuccess(const char* channel, unsigned uid, int elapsed) override;
    void OnWarning(int warn, const char* msg) override;
    void OnError(int err, const char* msg) override;
    void OnAudioQuality(unsigned uid, int quality, unsigned short delay, unsigned short lost) override;
    // Only the first speaker goes on; an empty list goes nowhere.
    void OnAudioVolumeIndication(const rtcsdk::AudioVolumeInfo* speakers, unsigned speaker_count,
                                 int total_volume) override;
    void OnLeaveChannel(const rtcsdk::RtcStats& stats) override;
    void OnAudioDeviceStateChanged(const char* device_id, int device_type, int device_state) override;
    void OnVideoDeviceStateChanged(const char* device_id, int device_type, int device_state) override;
    void OnNetworkQuality(unsigned uid, int tx_quality, int rx_quality) override;
    void OnLastmileQuality(int quality) override;
    void OnFirstLocalVideoFrame(int width, int height, int elapsed) override;
    void OnFirstRemoteVideoDecoded(unsigned uid, int width, int height, int elapsed) override;
    void OnFirstRemoteVideoFrame(unsigned uid, int width, int height, int elapsed) override;
    void OnUserJoined(unsigned uid, int elapsed) override;
    void OnUserOffline(unsigned uid, int reason) override;
    void OnUserMuteAudio(unsigned uid, bool muted) override;
    void OnUserMuteVideo(unsigned uid, bool muted) override;
    void OnUserEnableVideo(unsigned uid, bool enabled) override;
    void OnApiCallExecuted(const char* api, int error) override;
    void OnConnectionLost() override;

private:
    template <typename Delivery>
    void Deliver(Delivery&& delivery)
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        if (callback_)
            delivery(callback_);
    }

    // Recursive: a callback may set the next callback from its own event.
    mutable std::recursive_mutex mutex_;
    AvCallEngineCallback* callback_ = nullptr;
};

}  // namespace velqo
