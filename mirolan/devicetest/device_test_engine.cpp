#include "mirolan/devicetest/device_test_engine.h"

#include <atomic>

namespace velqo {

namespace {

std::atomic<DeviceTestEngine*>& InstalledEngine()
{
    static std::atomic<DeviceTestEngine*> engine{nullptr};
    return engine;
}

}  // namespace

DeviceTestEngine* GetDeviceTestEngine()
{
    return InstalledEngine().load();
}

void SetDeviceTestEngine(DeviceTestEngine* engine)
{
    InstalledEngine().store(engine);
}

}  // namespace velqo
