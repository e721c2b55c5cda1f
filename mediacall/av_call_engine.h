#pragma once

#include <map>
#include <string>

namespace velqo {

// A native window the video is drawn into (null: none).
using WindowHandle = void*;

using DeviceNames = std::map<std::wstring, std::wstring>;

// The audio/video call engine. Results are true when the engine accepted the
// request unless the operation says otherwise; outcomes of asynchronous
// requests arrive through AvCallEngineCallback.
class AvCallEngine {
public:
    virtual ~AvCallEngine() = default;
    virtual bool ReleaseManager() = 0;
    virtual bool SetLogPath(const std::wstring& folder) = 0;
    virtual bool SetAudioProfile(int type) = 0;
    virtual bool JoinCall(const std::string& key, const std::string& channel, unsigned uid,
                          bool communication) = 0;
    virtual bool LeaveCall() = 0;
    // The TURN relay's credentials of this lesson's admission, for the next
    // JoinCall (empty: the configured ones). Engines without relays ignore them.
    virtual bool SetRelayCredentials(const std::string& /*username*/, const std::string& /*password*/)
    {
        return true;
    }
    virtual bool SetClientRole(bool broadcaster) = 0;
    virtual bool ShowLocalVideo(bool show, WindowHandle view) = 0;
    virtual bool ShowRemoteVideo(unsigned uid, WindowHandle view) = 0;
    virtual bool StopPreView() = 0;
    virtual bool MuteLocalVideo(bool mute) = 0;
    virtual bool MuteLocalAudio(bool mute) = 0;
    virtual bool MuteRemoteVideo(unsigned uid, bool mute) = 0;
    virtual bool MuteRemoteAudio(unsigned uid, bool mute) = 0;
    virtual bool StartAudioRecording(const std::string& path) = 0;
    virtual bool StopAudioRecording() = 0;
    // The recording state.
    virtual bool IsAudioRecording() = 0;
    virtual bool EnableAudio(bool enable) = 0;
    virtual bool GetCameraDeviceInfo(DeviceNames& devices) = 0;
    virtual bool GetAudioDeviceInfo(DeviceNames& devices) = 0;
    virtual bool GetPlayoutDeviceInfo(DeviceNames& devices) = 0;
    virtual bool GetCameraDevice(std::wstring& id) = 0;
    virtual bool GetAudioDevice(std::wstring& id) = 0;
    virtual bool GetPlayoutDevice(std::wstring& id) = 0;
    virtual bool SetCameraDevice(const std::wstring& id) = 0;
    virtual bool SetAudioDevice(const std::wstring& id) = 0;
    virtual bool SetPlayoutDevice(const std::wstring& id) = 0;
    virtual bool GetAudioVolume(int* volume) = 0;
    virtual bool GetPlayoutVolume(int* volume) = 0;
    virtual bool SetAudioVolume(int volume) = 0;
    virtual bool SetPlayoutVolume(int volume) = 0;
    virtual bool SetPlayoutDeviceMute(bool mute) = 0;
    // Muted or not.
    virtual bool GetPlayoutDeviceMute() = 0;
    virtual bool SetAudioDeviceMute(bool mute) = 0;
    // Muted or not.
    virtual bool GetAudioDeviceMute() = 0;
    virtual bool NetworkTest(bool start) = 0;
    // A null view stops the test.
    virtual bool CameraTest(WindowHandle view) = 0;
    virtual bool AudioTest(bool start) = 0;
    // A null file stops the test.
    virtual bool PlayoutTest(const char* wav_file) = 0;
};

}  // namespace velqo
