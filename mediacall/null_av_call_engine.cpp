/*
 * Answers false to each call engine operation and does nothing else. No argument is read, no
 * output is written and no state is kept, so the calls may come in any order and repeating one
 * changes nothing. A derived engine overrides the operations it cares about and inherits the
 * refusal for the rest.
 */
#include "mediacall/null_av_call_engine.h"

namespace velqo {

bool NullAvCallEngine::ReleaseManager()
{
    return false;
}

bool NullAvCallEngine::SetLogPath(const std::wstring&)
{
    return false;
}

bool NullAvCallEngine::SetAudioProfile(int)
{
    return false;
}

// Joining reports failure straight away, and no callback follows to tell the caller more.
bool NullAvCallEngine::JoinCall(const std::string&, const std::string&, unsigned, bool)
{
    return false;
}

bool NullAvCallEngine::LeaveCall()
{
    return false;
}

bool NullAvCallEngine::SetClientRole(bool)
{
    return false;
}

bool NullAvCallEngine::ShowLocalVideo(bool, WindowHandle)
{
    return false;
}

bool NullAvCallEngine::ShowRemoteVideo(unsigned, WindowHandle)
{
    return false;
}

bool NullAvCallEngine::StopPreView()
{
    return false;
}

bool NullAvCallEngine::MuteLocalVideo(bool)
{
    return false;
}

bool NullAvCallEngine::MuteLocalAudio(bool)
{
    return false;
}

bool NullAvCallEngine::MuteRemoteVideo(unsigned, bool)
{
    return false;
}

bool NullAvCallEngine::MuteRemoteAudio(unsigned, bool)
{
    return false;
}

bool NullAvCallEngine::StartAudioRecording(const std::string&)
{
    return false;
}

bool NullAvCallEngine::StopAudioRecording()
{
    return false;
}

// Here false also reads as "not recording", which agrees with StartAudioRecording always refusing.
bool NullAvCallEngine::IsAudioRecording()
{
    return false;
}

bool NullAvCallEngine::EnableAudio(bool)
{
    return false;
}

// The list is left as the caller passed it, neither filled nor cleared, so its content means
// nothing after a false result.
bool NullAvCallEngine::GetCameraDeviceInfo(DeviceNames&)
{
    return false;
}

bool NullAvCallEngine::GetAudioDeviceInfo(DeviceNames&)
{
    return false;
}

bool NullAvCallEngine::GetPlayoutDeviceInfo(DeviceNames&)
{
    return false;
}

// The text keeps its earlier value, as in the other two device getters.
bool NullAvCallEngine::GetCameraDevice(std::wstring&)
{
    return false;
}

bool NullAvCallEngine::GetAudioDevice(std::wstring&)
{
    return false;
}

bool NullAvCallEngine::GetPlayoutDevice(std::wstring&)
{
    return false;
}

bool NullAvCallEngine::SetCameraDevice(const std::wstring&)
{
    return false;
}

bool NullAvCallEngine::SetAudioDevice(const std::wstring&)
{
    return false;
}

bool NullAvCallEngine::SetPlayoutDevice(const std::wstring&)
{
    return false;
}

// The pointer is never dereferenced, so null is accepted and a caller's variable stays unset
// unless it was initialised.
bool NullAvCallEngine::GetAudioVolume(int*)
{
    return false;
}

bool NullAvCallEngine::GetPlayoutVolume(int*)
{
    return false;
}

bool NullAvCallEngine::SetAudioVolume(int)
{
    return false;
}

bool NullAvCallEngine::SetPlayoutVolume(int)
{
    return false;
}

bool NullAvCallEngine::SetPlayoutDeviceMute(bool)
{
    return false;
}

// A caller cannot tell this failure from "not muted"; both are false.
bool NullAvCallEngine::GetPlayoutDeviceMute()
{
    return false;
}

bool NullAvCallEngine::SetAudioDeviceMute(bool)
{
    return false;
}

bool NullAvCallEngine::GetAudioDeviceMute()
{
    return false;
}

bool NullAvCallEngine::NetworkTest(bool)
{
    return false;
}

bool NullAvCallEngine::CameraTest(WindowHandle)
{
    return false;
}

bool NullAvCallEngine::AudioTest(bool)
{
    return false;
}

bool NullAvCallEngine::PlayoutTest(const char*)
{
    return false;
}

}  // namespace velqo
