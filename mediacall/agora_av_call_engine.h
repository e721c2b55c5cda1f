#pragma once

#include "mediacall/av_call_engine.h"

#include <functional>
#include <string>

namespace velqo {

namespace rtcsdk {
class RtcParameters;
}

class AgoraEngineHolder;
class AvCallEngineCallback;
class CAgoraAudInputManager;
class CAgoraCameraManager;
class CAgoraPlayoutManager;
class MediaDevice;

// The call engine over the audio/video SDK. The SDK engine, the call record
// and the event handler are shared by every engine of a holder (the process
// has one): the last engine built receives the events. Results are true
// when the SDK call returned 0, unless the operation says otherwise.
class AgoraAvCallEngine : public AvCallEngine {
public:
    static constexpr char kAppId[] = "e2c05d7f3a9b41e6d8c2f07b5a3e9d14";
    static constexpr char kLogFileName[] = "agorasdk.log";
    static constexpr char kFallbackLogFileName[] = "AgoraSDK.log";

    AgoraAvCallEngine(AvCallEngineCallback* callback, bool enable_video);
    // Over a holder of its own (tests: a fresh process each).
    AgoraAvCallEngine(AvCallEngineCallback* callback, bool enable_video, AgoraEngineHolder* holder);
    virtual ~AgoraAvCallEngine();

    bool ReleaseManager() override;
    bool SetLogPath(const std::wstring& folder) override;
    bool SetAudioProfile(int type) override;
    bool SetRelayCredentials(const std::string& username, const std::string& password) override;
    bool JoinCall(const std::string& key, const std::string& channel, unsigned uid,
                  bool communication) override;
    bool LeaveCall() override;
    bool SetClientRole(bool broadcaster) override;
    bool ShowLocalVideo(bool show, WindowHandle view) override;
    bool ShowRemoteVideo(unsigned uid, WindowHandle view) override;
    bool StopPreView() override;
    bool MuteLocalVideo(bool mute) override;
    bool MuteLocalAudio(bool mute) override;
    bool MuteRemoteVideo(unsigned uid, bool mute) override;
    bool MuteRemoteAudio(unsigned uid, bool mute) override;
    bool StartAudioRecording(const std::string& path) override;
    bool StopAudioRecording() override;
    bool IsAudioRecording() override;
    bool EnableAudio(bool enable) override;
    bool GetCameraDeviceInfo(DeviceNames& devices) override;
    bool GetAudioDeviceInfo(DeviceNames& devices) override;
    bool GetPlayoutDeviceInfo(DeviceNames& devices) override;
    bool GetCameraDevice(std::wstring& id) override;
    bool GetAudioDevice(std::wstring& id) override;
    bool GetPlayoutDevice(std::wstring& id) override;
    bool SetCameraDevice(const std::wstring& id) override;
    bool SetAudioDevice(const std::wstring& id) override;
    bool SetPlayoutDevice(const std::wstring& id) override;
    bool GetAudioVolume(int* volume) override;
    bool GetPlayoutVolume(int* volume) override;
    bool SetAudioVolume(int volume) override;
    bool SetPlayoutVolume(int volume) override;
    bool SetPlayoutDeviceMute(bool mute) override;
    bool GetPlayoutDeviceMute() override;
    bool SetAudioDeviceMute(bool mute) override;
    bool GetAudioDeviceMute() override;
    bool NetworkTest(bool start) override;
    bool CameraTest(WindowHandle view) override;
    bool AudioTest(bool start) override;
    bool PlayoutTest(const char* wav_file) override;

    // The SDK log file for folder, as SetLogPath sets it.
    static std::string LogFileFor(const std::wstring& folder);

private:
    // The result of task on the parameter interface; the SDK's
    // not-initialised code without one.
    int WithParameters(const std::function<int(rtcsdk::RtcParameters&)>& task);
    // Mutes or unmutes the local audio as the role or the user asks.
    bool SetLocalAudioMuted(bool mute);
    CAgoraCameraManager* Camera() const;
    CAgoraAudInputManager* Microphone() const;
    CAgoraPlayoutManager* Speaker() const;

    // Set as the process's event callback; released when the engine goes.
    AvCallEngineCallback* callback_ = nullptr;
    MediaDevice* microphone_ = nullptr;
    MediaDevice* camera_ = nullptr;
    MediaDevice* speaker_ = nullptr;
    std::string key_;
    bool communication_ = true;
    bool video_ = false;
    AgoraEngineHolder* holder_;
};

}  // namespace velqo
