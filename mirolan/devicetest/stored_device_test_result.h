#pragma once

#include "mirolan/session/device_test_result_source.h"

namespace velqo {

// The device-test result kept in the device settings file, for the
// inventory report.
class StoredDeviceTestResult : public DeviceTestResultSource {
public:
    static StoredDeviceTestResult* GetInstance();

    bool LoadTestResult(bool& playout, bool& microphone, bool& camera) override;
};

}  // namespace velqo
