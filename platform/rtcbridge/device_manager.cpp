/*
 * Lists, selects and tests the engine's speakers, microphones and cameras. Listing and selecting
 * borrow an audio or video device manager from the engine through Query and release it before
 * returning, so no engine interface is kept between calls. Each test is a toggle driven by its own
 * flag, which is set only when the engine reports a start with 0; the next call then stops the
 * test. The microphone test also redirects level events through the agora object while it runs.
 */
#include "platform/rtcbridge/device_manager.h"

#include "platform/rtcbridge/agora_object.h"
#include "platform/rtcsdk/rtc_engine.h"
#include "platform/rtcsdk/rtc_interfaces.h"

#include <QString>
#include <QWidget>

namespace velqo::rtcbridge {

namespace {

constexpr int kIndicationSmooth = 3;

// The id must match Interface, because the cast from void* is unchecked. Null means no engine or a
// refused query; otherwise the caller must call Release on the result.
template <typename Interface>
Interface* Query(rtcsdk::RtcEngine* engine, int id)
{
    void* result = nullptr;
    if (!engine || engine->QueryInterface(id, &result) != 0)
        return nullptr;
    return static_cast<Interface*>(result);
}

std::wstring Wide(const std::string& text)
{
    return QString::fromStdString(text).toStdWString();
}

std::string Utf8(const std::wstring& text)
{
    return QString::fromStdWString(text).toStdString();
}

// Takes over the collection and releases it.
std::vector<DeviceInfo> ListOf(rtcsdk::DeviceCollection* collection)
{
    std::vector<DeviceInfo> devices;
    if (!collection)
        return devices;
    for (int index = 0; index < collection->GetCount(); ++index) {
        std::string name;
        std::string id;
        // An entry the engine cannot describe is skipped, so later devices move up: if the second
        // of three fails, the third gets index 1.
        if (collection->GetDevice(index, &name, &id) == 0)
            devices.push_back({Wide(name), Wide(id)});
    }
    collection->Release();
    return devices;
}

std::vector<DeviceInfo> AudioList(rtcsdk::RtcEngine* engine, bool playback)
{
    auto* manager = Query<rtcsdk::AudioDeviceManager>(engine, rtcsdk::kAudioDeviceManagerId);
    if (!manager)
        return {};
    std::vector<DeviceInfo> devices =
        ListOf(playback ? manager->EnumeratePlaybackDevices() : manager->EnumerateRecordingDevices());
    // The collection has already been released by ListOf; this gives back the manager itself.
    manager->Release();
    return devices;
}

}  // namespace

DeviceManager::DeviceManager(CAgoraObject* agora, RtcBridgeSettings settings)
    : agora_(agora), settings_(std::move(settings))
{
}

void DeviceManager::GetPlayoutDeviceNameList(std::vector<DeviceInfo>& devices)
{
    devices = AudioList(agora_->Engine(), true);
}

void DeviceManager::GetAudioInDeviceNameList(std::vector<DeviceInfo>& devices)
{
    devices = AudioList(agora_->Engine(), false);
}

void DeviceManager::GetCameraDeviceNameList(std::vector<DeviceInfo>& devices)
{
    // Cleared first, so the caller's old entries do not survive when the engine offers no video
    // device manager.
    devices.clear();
    auto* manager = Query<rtcsdk::VideoDeviceManager>(agora_->Engine(), rtcsdk::kVideoDeviceManagerId);
    if (!manager)
        return;
    devices = ListOf(manager->EnumerateVideoDevices());
    manager->Release();
}

bool DeviceManager::SetPlayoutCurrentDevice(const std::wstring& id)
{
    auto* manager = Query<rtcsdk::AudioDeviceManager>(agora_->Engine(), rtcsdk::kAudioDeviceManagerId);
    if (!manager)
        return false;
    const bool done = manager->SetPlaybackDevice(Utf8(id).c_str()) == 0;
    manager->Release();
    return done;
}

bool DeviceManager::SetMicCurrentDevice(const std::wstring& id)
{
    auto* manager = Query<rtcsdk::AudioDeviceManager>(agora_->Engine(), rtcsdk::kAudioDeviceManagerId);
    if (!manager)
        return false;
    const bool done = manager->SetRecordingDevice(Utf8(id).c_str()) == 0;
    manager->Release();
    return done;
}

bool DeviceManager::SetCameraCurrentDevice(const std::wstring& id)
{
    auto* manager = Query<rtcsdk::VideoDeviceManager>(agora_->Engine(), rtcsdk::kVideoDeviceManagerId);
    if (!manager)
        return false;
    const bool done = manager->SetDevice(Utf8(id).c_str()) == 0;
    manager->Release();
    return done;
}

void DeviceManager::TestingPlayoutDevice(int index)
{
    auto* manager = Query<rtcsdk::AudioDeviceManager>(agora_->Engine(), rtcsdk::kAudioDeviceManagerId);
    if (!manager)
        return;
    // A running test is stopped whatever index is passed; switching to another speaker takes a
    // second call.
    if (playout_testing_) {
        manager->StopPlaybackDeviceTest();
        playout_testing_ = false;
    } else {
        // Read through the same filter as GetPlayoutDeviceNameList, so index means the same
        // position as long as the devices have not changed. Starting the test also makes that
        // speaker the current playback device, and it stays so after the test stops.
        const std::vector<DeviceInfo> speakers = ListOf(manager->EnumeratePlaybackDevices());
        if (index >= 0 && index < static_cast<int>(speakers.size()) &&
            manager->SetPlaybackDevice(Utf8(speakers[index].id).c_str()) == 0)
            playout_testing_ = manager->StartPlaybackDeviceTest(settings_.test_sound.c_str()) == 0;
    }
    manager->Release();
}

void DeviceManager::TestingAudioInDevice(QObject* window)
{
    rtcsdk::RtcEngine* engine = agora_->Engine();
    // The window argument is ignored when stopping. Levels go back to the message window once the
    // volume window is cleared.
    if (mic_testing_) {
        engine->StopEchoTest();
        agora_->SetVolumeWindow(nullptr);
        mic_testing_ = false;
        return;
    }
    if (auto* parameters = Query<rtcsdk::RtcParameters>(engine, rtcsdk::kParameterEngineId)) {
        // With a volume interval of 200 this yields {"interval":200,"smooth":3}. An engine without
        // the parameter interface skips this step and the test still starts.
        const QString indication = QStringLiteral("{\"interval\":%1,\"smooth\":%2}")
                                       .arg(settings_.volume_interval_ms)
                                       .arg(kIndicationSmooth);
        parameters->SetObject("che.audio.volume_indication", indication.toUtf8().constData());
        parameters->Release();
    }
    // Set before the start so the first levels already reach this window; undone below if the
    // engine refuses.
    agora_->SetVolumeWindow(window);
    mic_testing_ = engine->StartEchoTest() == 0;
    if (!mic_testing_)
        agora_->SetVolumeWindow(nullptr);
}

void DeviceManager::TestingCameraDevice(QWidget* view)
{
    rtcsdk::RtcEngine* engine = agora_->Engine();
    rtcsdk::VideoCanvas canvas;
    if (camera_testing_) {
        engine->StopPreview();
        // The canvas is still in its default state here and replaces the one that carried the
        // view's window id, so the engine is no longer set up with that view.
        engine->SetupLocalVideo(canvas);
        camera_testing_ = false;
        return;
    }
    if (!view)
        return;
    // winId() gives the widget a native window if it has none yet, which the engine needs to draw
    // into. The canvas is set before the preview starts.
    canvas.view = reinterpret_cast<void*>(view->winId());
    canvas.render_mode = rtcsdk::kRenderFit;
    engine->EnableVideo();
    engine->SetupLocalVideo(canvas);
    camera_testing_ = engine->StartPreview() == 0;
}

}  // namespace velqo::rtcbridge
