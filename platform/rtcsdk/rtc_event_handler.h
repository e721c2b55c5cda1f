#pragma once

namespace velqo::rtcsdk {

// One entry of a volume indication: uid 0 is the local user.
struct AudioVolumeInfo {
    unsigned uid = 0;
    unsigned volume = 0;  // 0 to 255
};

struct RtcStats {
    unsigned duration_s = 0;
    unsigned user_count = 0;
};

// The engine's events, delivered one at a time on the engine's own event
// thread. Every event has an empty default; texts are valid only during the
// call.
class IRtcEngineEventHandler {
public:
    virtual ~IRtcEngineEventHandler() = default;

    virtual void OnJoinChannelSuccess(const char* /*channel*/, unsigned /*uid*/, int /*elapsed*/) {}
    virtual void OnRejoinChannelSuccess(const char* /*channel*/, unsigned /*uid*/, int /*elapsed*/) {}
    virtual void OnWarning(int /*warn*/, const char* /*msg*/) {}
    virtual void OnError(int /*err*/, const char* /*msg*/) {}
    virtual void OnAudioQuality(unsigned /*uid*/, int /*quality*/, unsigned short /*delay*/,
                                unsigned short /*lost*/)
    {
    }
    // Speakers loudest first, the local user (uid 0) ahead of them while its
    // microphone is open; total is the loudest volume.
    virtual void OnAudioVolumeIndication(const AudioVolumeInfo* /*speakers*/, unsigned /*speaker_count*/,
                                         int /*total_volume*/)
    {
    }
    virtual void OnLeaveChannel(const RtcStats& /*stats*/) {}
    virtual void OnRtcStats(const RtcStats& /*stats*/) {}
    virtual void OnAudioDeviceStateChanged(const char* /*device_id*/, int /*device_type*/,
                                           int /*device_state*/)
    {
    }
    virtual void OnVideoDeviceStateChanged(const char* /*device_id*/, int /*device_type*/,
                                           int /*device_state*/)
    {
    }
    virtual void OnNetworkQuality(unsigned /*uid*/, int /*tx_quality*/, int /*rx_quality*/) {}
    virtual void OnLastmileQuality(int /*quality*/) {}
    virtual void OnFirstLocalVideoFrame(int /*width*/, int /*height*/, int /*elapsed*/) {}
    virtual void OnFirstRemoteVideoDecoded(unsigned /*uid*/, int /*width*/, int /*height*/, int /*elapsed*/)
    {
    }
    virtual void OnFirstRemoteVideoFrame(unsigned /*uid*/, int /*width*/, int /*height*/, int /*elapsed*/) {}
    virtual void OnUserJoined(unsigned /*uid*/, int /*elapsed*/) {}
    virtual void OnUserOffline(unsigned /*uid*/, int /*reason*/) {}
    virtual void OnUserMuteAudio(unsigned /*uid*/, bool /*muted*/) {}
    virtual void OnUserMuteVideo(unsigned /*uid*/, bool /*muted*/) {}
    virtual void OnUserEnableVideo(unsigned /*uid*/, bool /*enabled*/) {}
    virtual void OnApiCallExecuted(const char* /*api*/, int /*error*/) {}
    virtual void OnConnectionInterrupted() {}
    virtual void OnConnectionLost() {}
};

}  // namespace velqo::rtcsdk
