#pragma once

#include "mediacall/media_device.h"
#include "platform/rtcsdk/rtc_engine.h"
#include "platform/rtcsdk/rtc_interfaces.h"

#include <string>

namespace velqo {

// One kind of device (cameras, microphones or speakers) through a device
// manager of the SDK: which interface to ask for, how to enumerate and how
// to read the device in use are all that differ between the kinds.
template <typename Manager>
class SdkDeviceList : public MediaDevice {
public:
    using Enumerate = rtcsdk::DeviceCollection* (Manager::*)();
    using ReadCurrent = int (Manager::*)(std::string*);

    ~SdkDeviceList() override { Release(); }

    // Remembers engine, queries a new device manager and enumerates the
    // devices; true when that gave a collection.
    bool Attach(rtcsdk::RtcEngine* engine)
    {
        engine_ = engine;
        Release();
        void* result = nullptr;
        if (!engine_ || engine_->QueryInterface(interface_id_, &result) != 0 || !result)
            return false;
        manager_ = static_cast<Manager*>(result);
        collection_ = (manager_->*enumerate_)();
        if (!collection_) {
            manager_->Release();
            manager_ = nullptr;
        }
        return collection_ != nullptr;
    }

    // Attaches again, then reads the device at index.
    bool DeviceAt(int index, std::wstring* name, std::wstring* id)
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

    bool CurrentDevice(std::wstring* id)
    {
        std::string current;
        if (!manager_ || (manager_->*read_current_)(&current) != 0)
            current.clear();
        *id = WideOfUtf8(current);
        return true;
    }

    int Count() const { return collection_ ? collection_->GetCount() : 0; }
    Manager* DeviceManager() const { return manager_; }
    rtcsdk::RtcEngine* Engine() const { return engine_; }

    // The collection, then the device manager.
    void Release()
    {
        if (collection_)
            collection_->Release();
        collection_ = nullptr;
        if (manager_)
            manager_->Release();
        manager_ = nullptr;
    }

protected:
    SdkDeviceList(int interface_id, Enumerate enumerate, ReadCurrent read_current)
        : interface_id_(interface_id), enumerate_(enumerate), read_current_(read_current)
    {
    }

private:
    const int interface_id_;
    const Enumerate enumerate_;
    const ReadCurrent read_current_;
    Manager* manager_ = nullptr;
    rtcsdk::DeviceCollection* collection_ = nullptr;
    rtcsdk::RtcEngine* engine_ = nullptr;
};

}  // namespace velqo
