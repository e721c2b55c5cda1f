#pragma once

#include <QObject>

namespace velqo {

// The call engine's reports that the device-test pages need, as signals of
// one process-wide object. The engine's callback adapter lives above this
// folder and feeds it; the pages only listen, so no page reaches upward.
// Reports are fed on the engine's threads: receivers on the user-interface
// thread connect automatically and get them queued.
class DeviceTestEngineEvents : public QObject {
    Q_OBJECT
public:
    // Created on the first call, never destroyed.
    static DeviceTestEngineEvents* GetInstance();

    // One last-mile quality report of the engine's network probe (a lower
    // grade is a better network). Any thread.
    void ReportNetworkTest(int quality);
    // One microphone level report (uid 0 is this computer's microphone;
    // levels 0 to 255). Any thread.
    void ReportAudioVolume(unsigned uid, unsigned volume, int total_volume);

signals:
    void SigNetworkTestRet(int quality);
    void SigAudioVolumeIndication(uint uid, uint volume, int totalVolume);

private:
    DeviceTestEngineEvents();
};

}  // namespace velqo
