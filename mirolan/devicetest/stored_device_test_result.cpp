/*
 * Offers the static loader of DeviceTestWidgetEx through the DeviceTestResultSource interface,
 * passing the addresses of the caller's three flags and keeping no result itself.
 */
#include "mirolan/devicetest/stored_device_test_result.h"

#include "mirolan/devicetest/device_test_widget_ex.h"

namespace velqo {

StoredDeviceTestResult* StoredDeviceTestResult::GetInstance()
{
    static StoredDeviceTestResult instance;
    return &instance;
}

bool StoredDeviceTestResult::LoadTestResult(bool& playout, bool& microphone, bool& camera)
{
    return DeviceTestWidgetEx::LoadTestResult(&playout, &microphone, &camera);
}

}  // namespace velqo
