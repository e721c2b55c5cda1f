#include "mediacall/agora_playout_manager.h"

#include "platform/rtcsdk/rtc_engine.h"
#include "platform/rtcsdk/rtc_interfaces.h"

namespace velqo {

CAgoraPlayoutManager::~CAgoraPlayoutManager()
{
    Release();
}

void CAgoraPlayoutManager::Release()
{
    if (collection_)
        collection_->Release();
    collection_ = nullptr;
    if (manager_)
        manager_->Release();
    manager_ = nullptr;
}

bool CAgoraPlayoutManager::Attach(rtcsdk::RtcEngine* engine)
{
    engine_ = engine;
    Release();
    void* result = nullptr;
    if (!engine_ || engine_->QueryInterface(rtcsdk::kAudioDeviceManagerId, &result) != 0 || !result)
        return false;
    manager_ = static_cast<rtcsdk::AudioDeviceManager*>(result);
    collection_ = manager_->EnumeratePlaybackDevices();
    if (!collection_) {
        manager_->Release();
        manager_ = nullptr;
    }
    return collection_ != nullptr;
}

bool CAgoraPlayoutManager::DeviceAt(int index, std::wstring* name, std::wstring* id)
{
    if (!Attach(engine_) || index >= collection_->GetCount())
        return false;
    std::string device_name;
    std::string device_id;
    if (collection_->GetDevice(index, &device_name, &device_id) != 0)
        return false;
    *name = WideOfUtf8(device_name);
    *id = WideOfUtf8(device_id);
    return true;
}

bool CAgoraPlayoutManager::CurrentDevice(std::wstring* id)
{
    std::string current;
    if (!manager_ || manager_->GetPlaybackDevice(&current) != 0)
        current.clear();
    *id = WideOfUtf8(current);
    return true;
}

int CAgoraPlayoutManager::Count() const
{
    return collection_ ? collection_->GetCount() : 0;
}

}  // namespace velqo
