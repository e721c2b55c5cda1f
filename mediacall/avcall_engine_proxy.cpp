/*
 * Puts a log line beside calls to an audio/video engine and otherwise changes nothing: arguments
 * go through as given and the engine's own result comes back. The constructor has the factory make
 * the engine, the operations then use it without a null check, and the destructor deletes it.
 * Operations whose line carries a result have to forward first; the other lines are written before
 * the call, so they are there even if the engine does not return. No lock is taken, and the engine
 * pointer is the only state.
 */
#include "mediacall/avcall_engine_proxy.h"

#include "mediacall/av_call_engine_factory.h"
#include "mediacall/narrow_text.h"

#include <glog/logging.h>

namespace velqo {

AvCallEngineProxy::AvCallEngineProxy(AvCallEngineFactory* factory, AvCallEngineCallback* callback,
                                     bool enable_video)
{
    LOG(INFO) << "AvCallEngineProxy::AvCallEngineProxy()";
    // The factory is used here and not stored, so it may be a local of the caller. It must not
    // return null, as the operations dereference the pointer unchecked.
    engine_ = factory->Create(callback, enable_video);
}

// Does not call ReleaseManager itself; the owner does that beforehand, as
// AvcEngineManagerImpl::Release does.
AvCallEngineProxy::~AvCallEngineProxy()
{
    delete engine_;
}

bool AvCallEngineProxy::ReleaseManager()
{
    LOG(INFO) << "AvCallEngineProxy::ReleaseManager()";
    // The engine object stays allocated after this; the destructor deletes it.
    return engine_->ReleaseManager();
}

bool AvCallEngineProxy::SetLogPath(const std::wstring& folder)
{
    // The path is narrowed for the log line alone, since a narrow stream cannot print a
    // std::wstring as text. The engine receives the original wide string.
    LOG(INFO) << "AvCallEngineProxy::SetLogPath() path: " << NarrowForLog(folder);
    return engine_->SetLogPath(folder);
}

bool AvCallEngineProxy::SetAudioProfile(int type)
{
    LOG(INFO) << "AvCallEngineProxy::SetAudioProfile() type: " << type;
    return engine_->SetAudioProfile(type);
}

bool AvCallEngineProxy::SetRelayCredentials(const std::string& username, const std::string& password)
{
    // Forwarded without a log line, which keeps the username and password out of the log. The
    // override itself is needed: the base class version just returns true, so without this one the
    // credentials would be dropped here and the caller would still see success.
    return engine_->SetRelayCredentials(username, password);
}

bool AvCallEngineProxy::JoinCall(const std::string& key, const std::string& channel, unsigned uid,
                                 bool communication)
{
    // The key is deliberately absent from this line. Flags print as 1 or 0: channel "room", uid 42
    // and communication true give "channel: room uid: 42 communication: 1".
    LOG(INFO) << "AvCallEngineProxy::JoinCall()"
              << " channel: " << channel << " uid: " << uid << " communication: " << communication;
    return engine_->JoinCall(key, channel, uid, communication);
}

bool AvCallEngineProxy::LeaveCall()
{
    LOG(INFO) << "AvCallEngineProxy::LeaveCall()";
    return engine_->LeaveCall();
}

bool AvCallEngineProxy::SetClientRole(bool broadcaster)
{
    LOG(INFO) << "AvCallEngineProxy::SetClientRole() broadcaster: " << broadcaster;
    return engine_->SetClientRole(broadcaster);
}

bool AvCallEngineProxy::ShowLocalVideo(bool show, WindowHandle view)
{
    // The view is not part of the line, so the log does not tell a null view from a real window.
    LOG(INFO) << "AvCallEngineProxy::ShowLocalVideo() show: " << show;
    return engine_->ShowLocalVideo(show, view);
}

bool AvCallEngineProxy::ShowRemoteVideo(unsigned uid, WindowHandle view)
{
    LOG(INFO) << "AvCallEngineProxy::ShowRemoteVideo() uid: " << uid;
    return engine_->ShowRemoteVideo(uid, view);
}

bool AvCallEngineProxy::StopPreView()
{
    LOG(INFO) << "AvCallEngineProxy::StopPreView()";
    return engine_->StopPreView();
}

bool AvCallEngineProxy::MuteLocalVideo(bool mute)
{
    LOG(INFO) << "AvCallEngineProxy::MuteLocalVideo() mute: " << mute;
    return engine_->MuteLocalVideo(mute);
}

bool AvCallEngineProxy::MuteLocalAudio(bool mute)
{
    LOG(INFO) << "AvCallEngineProxy::MuteLocalAudio() mute: " << mute;
    return engine_->MuteLocalAudio(mute);
}

bool AvCallEngineProxy::MuteRemoteVideo(unsigned uid, bool mute)
{
    LOG(INFO) << "AvCallEngineProxy::MuteRemoteVideo() uid: " << uid << "mute: " << mute;
    return engine_->MuteRemoteVideo(uid, mute);
}

bool AvCallEngineProxy::MuteRemoteAudio(unsigned uid, bool mute)
{
    LOG(INFO) << "AvCallEngineProxy::MuteRemoteAudio() uid: " << uid << "mute: " << mute;
    return engine_->MuteRemoteAudio(uid, mute);
}

bool AvCallEngineProxy::StartAudioRecording(const std::string& path)
{
    // This path is already a narrow string, so unlike the log folder it is streamed without
    // conversion.
    LOG(INFO) << "AvCallEngineProxy::StartAudioRecording() path: " << path;
    return engine_->StartAudioRecording(path);
}

bool AvCallEngineProxy::StopAudioRecording()
{
    LOG(INFO) << "AvCallEngineProxy::StopAudioRecording()";
    return engine_->StopAudioRecording();
}

bool AvCallEngineProxy::IsAudioRecording()
{
    // The state is read once into a local, so the logged value and the returned one cannot differ.
    const bool result = engine_->IsAudioRecording();
    LOG(INFO) << "AvCallEngineProxy::IsAudioRecording() return: " << result;
    return result;
}

bool AvCallEngineProxy::EnableAudio(bool enable)
{
    LOG(INFO) << "AvCallEngineProxy::EnableAudio() enable: " << enable;
    return engine_->EnableAudio(enable);
}

bool AvCallEngineProxy::GetCameraDeviceInfo(DeviceNames& devices)
{
    // Written before the engine fills the map, so the line shows that the query was made, not
    // which devices were found. The other two device lists work the same way.
    LOG(INFO) << "AvCallEngineProxy::GetCameraDeviceInfo()";
    return engine_->GetCameraDeviceInfo(devices);
}

bool AvCallEngineProxy::GetAudioDeviceInfo(DeviceNames& devices)
{
    LOG(INFO) << "AvCallEngineProxy::GetAudioDeviceInfo()";
    return engine_->GetAudioDeviceInfo(devices);
}

bool AvCallEngineProxy::GetPlayoutDeviceInfo(DeviceNames& devices)
{
    LOG(INFO) << "AvCallEngineProxy::GetPlayoutDeviceInfo()";
    return engine_->GetPlayoutDeviceInfo(devices);
}

bool AvCallEngineProxy::GetCameraDevice(std::wstring& id)
{
    // The id is an output that is not filled yet at this point, so it is not logged; the setters
    // below do log theirs.
    LOG(INFO) << "AvCallEngineProxy::GetCameraDevice()";
    return engine_->GetCameraDevice(id);
}

bool AvCallEngineProxy::GetAudioDevice(std::wstring& id)
{
    LOG(INFO) << "AvCallEngineProxy::GetAudioDevice()";
    return engine_->GetAudioDevice(id);
}

bool AvCallEngineProxy::GetPlayoutDevice(std::wstring& id)
{
    LOG(INFO) << "AvCallEngineProxy::GetPlayoutDevice()";
    return engine_->GetPlayoutDevice(id);
}

bool AvCallEngineProxy::SetCameraDevice(const std::wstring& id)
{
    // Only the log gets the narrowed id. The engine needs the exact wide id to find the device, so
    // the converted text must not be passed on.
    LOG(INFO) << "AvCallEngineProxy::SetCameraDevice() id: " << NarrowForLog(id);
    return engine_->SetCameraDevice(id);
}

bool AvCallEngineProxy::SetAudioDevice(const std::wstring& id)
{
    LOG(INFO) << "AvCallEngineProxy::SetAudioDevice() id: " << NarrowForLog(id);
    return engine_->SetAudioDevice(id);
}

bool AvCallEngineProxy::SetPlayoutDevice(const std::wstring& id)
{
    LOG(INFO) << "AvCallEngineProxy::SetPlayoutDevice() id: " << NarrowForLog(id);
    return engine_->SetPlayoutDevice(id);
}

bool AvCallEngineProxy::GetAudioVolume(int* volume)
{
    // Has to run before the log line, which reads the volume the engine stored through the
    // pointer.
    const bool result = engine_->GetAudioVolume(volume);
    // A null pointer is logged as volume 0, so a 0 in the log can also mean that no output was
    // given. The pointer itself is forwarded unchecked.
    LOG(INFO) << "AvCallEngineProxy::GetAudioVolume() result: " << result
              << " volume: " << (volume ? *volume : 0);
    return result;
}

bool AvCallEngineProxy::GetPlayoutVolume(int* volume)
{
    const bool result = engine_->GetPlayoutVolume(volume);
    LOG(INFO) << "AvCallEngineProxy::GetPlayoutVolume() result: " << result
              << " volume: " << (volume ? *volume : 0);
    return result;
}

bool AvCallEngineProxy::SetAudioVolume(int volume)
{
    LOG(INFO) << "AvCallEngineProxy::SetAudioVolume() volume: " << volume;
    return engine_->SetAudioVolume(volume);
}

bool AvCallEngineProxy::SetPlayoutVolume(int volume)
{
    LOG(INFO) << "AvCallEngineProxy::SetPlayoutVolume() volume: " << volume;
    return engine_->SetPlayoutVolume(volume);
}

bool AvCallEngineProxy::SetPlayoutDeviceMute(bool mute)
{
    LOG(INFO) << "AvCallEngineProxy::SetPlayoutDeviceMute() mute: " << mute;
    return engine_->SetPlayoutDeviceMute(mute);
}

bool AvCallEngineProxy::GetPlayoutDeviceMute()
{
    const bool result = engine_->GetPlayoutDeviceMute();
    LOG(INFO) << "AvCallEngineProxy::GetPlayoutDeviceMute() return: " << result;
    return result;
}

bool AvCallEngineProxy::SetAudioDeviceMute(bool mute)
{
    LOG(INFO) << "AvCallEngineProxy::SetAudioDeviceMute() mute: " << mute;
    return engine_->SetAudioDeviceMute(mute);
}

bool AvCallEngineProxy::GetAudioDeviceMute()
{
    LOG(INFO) << "AvCallEngineProxy::GetAudioDeviceMute()";
    return engine_->GetAudioDeviceMute();
}

bool AvCallEngineProxy::NetworkTest(bool start)
{
    // The line shows both the result and the requested start flag, so starting and stopping can be
    // told apart in the log.
    const bool result = engine_->NetworkTest(start);
    LOG(INFO) << "AvCallEngineProxy::NetworkTest() return: " << result << "test: " << start;
    return result;
}

bool AvCallEngineProxy::CameraTest(WindowHandle view)
{
    const bool result = engine_->CameraTest(view);
    // The view is not logged, so a stop by null view leaves the same kind of line as a start.
    LOG(INFO) << "AvCallEngineProxy::CameraTest() return: " << result;
    return result;
}

bool AvCallEngineProxy::AudioTest(bool start)
{
    const bool result = engine_->AudioTest(start);
    LOG(INFO) << "AvCallEngineProxy::AudioTest()"
              << " return: " << result;
    return result;
}

bool AvCallEngineProxy::PlayoutTest(const char* wav_file)
{
    const bool result = engine_->PlayoutTest(wav_file);
    // Streaming a null char pointer is undefined behaviour, so the stop request is logged as the
    // word "null" instead.
    LOG(INFO) << "AvCallEngineProxy::PlayoutTest() return: " << result
              << " filename: " << (wav_file ? wav_file : "null");
    return result;
}

}  // namespace velqo
