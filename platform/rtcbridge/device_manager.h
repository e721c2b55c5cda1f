#pragma once

#include "libbedrock/api/device_report_records.h"
#include "platform/rtcbridge/rtcbridge_settings.h"

#include <string>
#include <vector>

class QObject;
class QWidget;

namespace velqo::rtcbridge {

class CAgoraObject;

// The speakers, microphones and cameras of the SDK engine and their tests.
// Lists are read from the engine afresh on every call, in its order; names
// and ids are the engine's UTF-8 texts as wide text. Each Testing call
// toggles its test; the IsTesting queries tell whether it runs.
class DeviceManager {
public:
    DeviceManager(CAgoraObject* agora, RtcBridgeSettings settings);

    void GetPlayoutDeviceNameList(std::vector<DeviceInfo>& devices);
    void GetAudioInDeviceNameList(std::vector<DeviceInfo>& devices);
    void GetCameraDeviceNameList(std::vector<DeviceInfo>& devices);

    // False for an id the engine does not list.
    bool SetPlayoutCurrentDevice(const std::wstring& id);
    bool SetMicCurrentDevice(const std::wstring& id);
    bool SetCameraCurrentDevice(const std::wstring& id);

    // Plays the test sound on the speaker at index of the playout list; an
    // index outside the list starts nothing.
    void TestingPlayoutDevice(int index);
    // The microphone's levels go to window (RtcBridgeEvent 1544) while the
    // test runs.
    void TestingAudioInDevice(QObject* window);
    // The camera's picture is drawn into view while the test runs.
    void TestingCameraDevice(QWidget* view);

    bool PlayoutIsTesting() const { return playout_testing_; }
    bool MicIsTesting() const { return mic_testing_; }
    bool CameraIsTesting() const { return camera_testing_; }

private:
    CAgoraObject* agora_;
    RtcBridgeSettings settings_;
    bool playout_testing_ = false;
    bool mic_testing_ = false;
    bool camera_testing_ = false;
};

}  // namespace velqo::rtcbridge
