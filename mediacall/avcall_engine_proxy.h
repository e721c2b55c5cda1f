/*
 * Declares a logging wrapper that is itself an AvCallEngine, so clients holding the interface
 * pointer need not know that a wrapper is in between. An operation added to the interface must be
 * overridden here too: a pure virtual one would fail to compile, but one with a default body would
 * silently stop at the proxy and not reach the engine.
 */
#pragma once

#include "mediacall/av_call_engine.h"

namespace velqo {

// Forward declarations are enough, as this header uses both types only through pointers.
class AvCallEngineCallback;
class AvCallEngineFactory;

// Writes one glog INFO line per operation and forwards it to the engine the
// factory made. Operations that report a result log after forwarding, the
// others before; the call key is never logged.
class AvCallEngineProxy : public AvCallEngine {
public:
    // Owns the engine the factory makes.
    AvCallEngineProxy(AvCallEngineFactory* factory, AvCallEngineCallback* callback, bool enable_video);
    // Deletes the engine, so pointers to it must not be used after the proxy is gone.
    ~AvCallEngineProxy() override;
    // Copying is ruled out because two proxies with the same engine pointer would both delete it.
    AvCallEngineProxy(const AvCallEngineProxy&) = delete;
    AvCallEngineProxy& operator=(const AvCallEngineProxy&) = delete;

    bool ReleaseManager() override;
    bool SetLogPath(const std::wstring& folder) override;
    bool SetAudioProfile(int type) override;
    // Overrides a base version that has a default body, so removing this line would still compile.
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

private:
    // Owned. Set once in the constructor and not replaced or cleared until destruction.
    AvCallEngine* engine_;
};

}  // namespace velqo
