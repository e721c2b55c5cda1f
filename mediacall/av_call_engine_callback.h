#pragma once

namespace velqo {

// The call engine's notifications, called on the engine's own threads: an
// implementation hands the work over to its own thread and never blocks.
// Texts are zero-terminated and valid only during the call.
class AvCallEngineCallback {
public:
    virtual void OnJoinChannel(const char* channel, unsigned uid) = 0;
    virtual void OnRejoinChannel(const char* channel, unsigned uid) = 0;
    virtual void OnWarning(int warn, const char* msg) = 0;
    virtual void OnError(int err, const char* msg) = 0;
    virtual void OnLeaveChannel() = 0;
    virtual void OnUserJoined(unsigned uid, int elapsed) = 0;
    virtual void OnUserOffline(unsigned uid, int reason) = 0;
    virtual void OnUserMuteAudio(unsigned uid, bool muted) = 0;
    virtual void OnUserMuteVideo(unsigned uid, bool muted) = 0;
    virtual void OnAudioQuality(unsigned uid, int quality, unsigned short delay, unsigned short lost) = 0;
    virtual void OnAudioVolumeIndication(unsigned uid, unsigned volume, int total_volume) = 0;
    virtual void OnAudioDeviceStateChanged(const char* device_id, int device_type, int device_state) = 0;
    virtual void OnVideoDeviceStateChanged(const char* device_id, int device_type, int device_state) = 0;
    virtual void onLastmileQuality(int quality) = 0;
    virtual void OnNetworkQuality(unsigned uid, int tx_quality, int rx_quality) = 0;
    virtual void OnFirstLocalVideoFrame(int width, int height, int elapsed) = 0;
    virtual void OnFirstRemoteVideoDecoded(unsigned uid, int width, int height, int elapsed) = 0;
    virtual void OnFirstRemoteVideoFrame(unsigned uid, int width, int height, int elapsed) = 0;
    virtual void OnApiCallExecuted(const char* api, int error) = 0;
    virtual void OnConnectionLost() = 0;
    virtual void OnUserEnableVideo(unsigned uid, bool enabled) = 0;
};

}  // namespace velqo
