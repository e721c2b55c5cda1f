/*
 * Declares an AvCallEngine whose operations are overridden with plain refusals, so that a derived
 * class need only replace the ones it wants to observe. The class adds no fields and no
 * constructor of its own. Each declaration is marked override, so a signature changed in
 * AvCallEngine stops the build here instead of leaving a function that is never called through the
 * interface.
 */
#pragma once

#include "mediacall/av_call_engine.h"

namespace velqo {

// A call engine whose every operation fails (returns false) and that never
// notifies: a base for engines that only record what they are asked.
class NullAvCallEngine : public AvCallEngine {
public:
    bool ReleaseManager() override;
    bool SetLogPath(const std::wstring&) override;
    bool SetAudioProfile(int) override;
    bool JoinCall(const std::string&, const std::string&, unsigned, bool) override;
    bool LeaveCall() override;
    bool SetClientRole(bool) override;
    bool ShowLocalVideo(bool, WindowHandle) override;
    bool ShowRemoteVideo(unsigned, WindowHandle) override;
    bool StopPreView() override;
    bool MuteLocalVideo(bool) override;
    bool MuteLocalAudio(bool) override;
    bool MuteRemoteVideo(unsigned, bool) override;
    bool MuteRemoteAudio(unsigned, bool) override;
    bool StartAudioRecording(const std::string&) override;
    bool StopAudioRecording() override;
    // For the queries that return their answer directly, this one and the two mute getters, false
    // is a valid answer as well as a failure.
    bool IsAudioRecording() override;
    bool EnableAudio(bool) override;
    // The getters with an output parameter leave it untouched, so callers must look at the result
    // before the output.
    bool GetCameraDeviceInfo(DeviceNames&) override;
    bool GetAudioDeviceInfo(DeviceNames&) override;
    bool GetPlayoutDeviceInfo(DeviceNames&) override;
    bool GetCameraDevice(std::wstring&) override;
    bool GetAudioDevice(std::wstring&) override;
    bool GetPlayoutDevice(std::wstring&) override;
    bool SetCameraDevice(const std::wstring&) override;
    bool SetAudioDevice(const std::wstring&) override;
    bool SetPlayoutDevice(const std::wstring&) override;
    bool GetAudioVolume(int*) override;
    bool GetPlayoutVolume(int*) override;
    bool SetAudioVolume(int) override;
    bool SetPlayoutVolume(int) override;
    bool SetPlayoutDeviceMute(bool) override;
    bool GetPlayoutDeviceMute() override;
    bool SetAudioDeviceMute(bool) override;
    bool GetAudioDeviceMute() override;
    bool NetworkTest(bool) override;
    bool CameraTest(WindowHandle) override;
    bool AudioTest(bool) override;
    bool PlayoutTest(const char*) override;
};

}  // namespace velqo
