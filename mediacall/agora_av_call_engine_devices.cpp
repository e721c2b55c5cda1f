// The call engine's device operations and device tests.
#include "mediacall/agora_aud_input_manager.h"
#include "mediacall/agora_av_call_engine.h"
#include "mediacall/agora_camera_manager.h"
#include "mediacall/agora_engine_holder.h"
#include "mediacall/agora_parameter_texts.h"
#include "mediacall/agora_playout_manager.h"
#include "platform/rtcsdk/rtc_engine.h"
#include "platform/rtcsdk/rtc_interfaces.h"

namespace velqo {

namespace {

// AudioTest passes both values to VolumeIndication, which gives the text
// {"interval":200,"smooth":3}.
constexpr int kTestIndicationInterval = 200;
constexpr int kIndicationSmooth = 3;

// Every device read attaches anew, so the list is the SDK's view of now.
// The map is not emptied: an id already there keeps its name.
template <typename Manager>
void ListDevices(Manager* manager, DeviceNames& devices)
{
    // A null manager or a failed attach counts as zero devices, so the loop does not run and the
    // map stays as the caller passed it.
    const int count = manager && manager->Attach(manager->Engine()) ? manager->Count() : 0;
    for (int index = 0; index < count; ++index) {
        std::wstring name;
        std::wstring id;
        // An index whose device cannot be read is skipped, and the rest are still listed.
        if (manager->DeviceAt(index, &name, &id))
            devices.insert({id, name});
    }
}

}  // namespace

// The result is true even when nothing was listed. A caller that needs to know whether a camera
// was found has to pass an empty map and look at what is in it afterwards.
bool AgoraAvCallEngine::GetCameraDeviceInfo(DeviceNames& devices)
{
    ListDevices(Camera(), devices);
    return true;
}

bool AgoraAvCallEngine::GetAudioDeviceInfo(DeviceNames& devices)
{
    ListDevices(Microphone(), devices);
    return true;
}

bool AgoraAvCallEngine::GetPlayoutDeviceInfo(DeviceNames& devices)
{
    ListDevices(Speaker(), devices);
    return true;
}

// False without a camera manager; otherwise the answer is whatever CurrentDevice reports.
bool AgoraAvCallEngine::GetCameraDevice(std::wstring& id)
{
    return Camera() && Camera()->CurrentDevice(&id);
}

bool AgoraAvCallEngine::GetAudioDevice(std::wstring& id)
{
    return Microphone() && Microphone()->CurrentDevice(&id);
}

bool AgoraAvCallEngine::GetPlayoutDevice(std::wstring& id)
{
    return Speaker() && Speaker()->CurrentDevice(&id);
}

// Ids go to the SDK whole, as UTF-8.
bool AgoraAvCallEngine::SetCameraDevice(const std::wstring& id)
{
    if (!Camera())
        return false;
    // The UTF-8 string is a temporary that lives until the end of this statement, so its pointer
    // is good for the call itself and no longer.
    if (Camera()->DeviceManager())
        Camera()->DeviceManager()->SetDevice(Utf8OfWide(id).c_str());
    // True says that a camera manager exists. It does not say that the SDK took the id, because
    // the result of SetDevice is not looked at.
    return true;
}

// Works as SetCameraDevice does, but through the recording half of the audio device manager;
// SetPlayoutDevice uses the playback half.
bool AgoraAvCallEngine::SetAudioDevice(const std::wstring& id)
{
    if (!Microphone())
        return false;
    if (Microphone()->DeviceManager())
        Microphone()->DeviceManager()->SetRecordingDevice(Utf8OfWide(id).c_str());
    return true;
}

bool AgoraAvCallEngine::SetPlayoutDevice(const std::wstring& id)
{
    if (!Speaker())
        return false;
    if (Speaker()->DeviceManager())
        Speaker()->DeviceManager()->SetPlaybackDevice(Utf8OfWide(id).c_str());
    return true;
}

// The output is zeroed before the managers are looked up, so with a non-null pointer the caller
// reads 0 rather than an old value when there is no microphone manager or no device manager behind
// it.
bool AgoraAvCallEngine::GetAudioVolume(int* volume)
{
    if (!volume)
        return false;
    *volume = 0;
    if (!Microphone())
        return false;
    if (Microphone()->DeviceManager())
        Microphone()->DeviceManager()->GetRecordingDeviceVolume(volume);
    return true;
}

bool AgoraAvCallEngine::GetPlayoutVolume(int* volume)
{
    if (!volume)
        return false;
    *volume = 0;
    if (!Speaker())
        return false;
    if (Speaker()->DeviceManager())
        Speaker()->DeviceManager()->GetPlaybackDeviceVolume(volume);
    return true;
}

// Unlike SetAudioDevice, this returns true even without a microphone manager; the volume is then
// simply not set. SetPlayoutVolume and the two device mute setters follow the same rule.
bool AgoraAvCallEngine::SetAudioVolume(int volume)
{
    if (Microphone() && Microphone()->DeviceManager())
        Microphone()->DeviceManager()->SetRecordingDeviceVolume(volume);
    return true;
}

bool AgoraAvCallEngine::SetPlayoutVolume(int volume)
{
    if (Speaker() && Speaker()->DeviceManager())
        Speaker()->DeviceManager()->SetPlaybackDeviceVolume(volume);
    return true;
}

bool AgoraAvCallEngine::SetPlayoutDeviceMute(bool mute)
{
    if (Speaker() && Speaker()->DeviceManager())
        Speaker()->DeviceManager()->SetPlaybackDeviceMute(mute);
    return true;
}

// Without a speaker manager the speaker counts as muted.
bool AgoraAvCallEngine::GetPlayoutDeviceMute()
{
    if (!Speaker())
        return true;
    bool mute = false;
    // The flag counts only if the SDK read returned 0. A speaker manager without a device manager,
    // or a failed read, therefore reports not muted, the opposite of the answer without a speaker
    // manager.
    return Speaker()->DeviceManager() && Speaker()->DeviceManager()->GetPlaybackDeviceMute(&mute) == 0 &&
           mute;
}

bool AgoraAvCallEngine::SetAudioDeviceMute(bool mute)
{
    if (Microphone() && Microphone()->DeviceManager())
        Microphone()->DeviceManager()->SetRecordingDeviceMute(mute);
    return true;
}

// Same three outcomes as GetPlayoutDeviceMute: true without a microphone manager, false when the
// state cannot be read, otherwise the SDK's flag.
bool AgoraAvCallEngine::GetAudioDeviceMute()
{
    if (!Microphone())
        return true;
    bool mute = false;
    return Microphone()->DeviceManager() &&
           Microphone()->DeviceManager()->GetRecordingDeviceMute(&mute) == 0 && mute;
}

bool AgoraAvCallEngine::NetworkTest(bool start)
{
    // Get with an empty id creates the engine object if there is none but does not initialise it,
    // so this test can run before the first call is joined.
    rtcsdk::RtcEngine* engine = holder_->Get(std::string());
    return engine && (start ? engine->EnableLastmileTest() : engine->DisableLastmileTest()) == 0;
}

// A view starts the local preview in it and a null view stops the preview. The result is true on
// every path, so it tells nothing about whether a picture appears.
bool AgoraAvCallEngine::CameraTest(WindowHandle view)
{
    if (!Camera())
        return true;
    if (holder_->Engine())
        WithParameters([](rtcsdk::RtcParameters& parameters) {
            return parameters.SetParameters(agora_texts::EnableLocalVideo(true).c_str());
        });
    rtcsdk::RtcEngine* engine = holder_->Engine();
    if (!Camera()->DeviceManager() || !engine)
        return true;
    rtcsdk::VideoCanvas canvas;
    canvas.view = view;
    // With a null view the canvas set below carries no window, which detaches the preview from the
    // one it had before StopPreview is called.
    canvas.render_mode = view ? rtcsdk::kRenderHidden : rtcsdk::kRenderFit;
    canvas.uid = 0;
    engine->SetupLocalVideo(canvas);
    if (view)
        engine->StartPreview();
    else
        engine->StopPreview();
    return true;
}

bool AgoraAvCallEngine::AudioTest(bool start)
{
    // Engine, unlike Get, does not create anything, so without an engine object the test does
    // nothing.
    rtcsdk::RtcEngine* engine = holder_->Engine();
    if (!Microphone() || !Microphone()->DeviceManager() || !engine)
        return true;
    if (start) {
        // The volume indication is set before the echo test starts, so the interval is already in
        // place while the test runs.
        WithParameters([](rtcsdk::RtcParameters& parameters) {
            return parameters.SetObject(
                "che.audio.volume_indication",
                agora_texts::VolumeIndication(kTestIndicationInterval, kIndicationSmooth).c_str());
        });
        engine->StartEchoTest();
    } else {
        engine->StopEchoTest();
    }
    return true;
}

// A file path starts the playback test and a null pointer stops it, so one method serves both ends
// of the test.
bool AgoraAvCallEngine::PlayoutTest(const char* wav_file)
{
    if (!Speaker() || !Speaker()->DeviceManager())
        return true;
    if (wav_file)
        Speaker()->DeviceManager()->StartPlaybackDeviceTest(wav_file);
    else
        Speaker()->DeviceManager()->StopPlaybackDeviceTest();
    return true;
}

}  // namespace velqo
