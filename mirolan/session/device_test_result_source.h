#pragma once

namespace velqo {

// Where the inventory report reads the stored device-test result. The
// device-test folder sits above this one and implements it; start-up
// installs that implementation. Until then (and after Install(nullptr)) the
// result reads as absent.
class DeviceTestResultSource {
public:
    virtual ~DeviceTestResultSource();

    // The flags of the stored result; false when there is none. May be
    // called from any thread.
    virtual bool LoadTestResult(bool& playout, bool& microphone, bool& camera) = 0;

    static DeviceTestResultSource* Instance();
    // The previous source is not deleted.
    static void Install(DeviceTestResultSource* source);
};

}  // namespace velqo
