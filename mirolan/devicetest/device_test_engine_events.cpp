#include "mirolan/devicetest/device_test_engine_events.h"

#include <QCoreApplication>

namespace velqo {

DeviceTestEngineEvents::DeviceTestEngineEvents()
{
    // The first report may come from an engine thread; the object still
    // belongs with the pages, on the application's thread.
    if (QCoreApplication* app = QCoreApplication::instance())
        moveToThread(app->thread());
}

DeviceTestEngineEvents* DeviceTestEngineEvents::GetInstance()
{
    static DeviceTestEngineEvents* const instance = new DeviceTestEngineEvents();
    return instance;
}

void DeviceTestEngineEvents::ReportNetworkTest(int quality)
{
    emit SigNetworkTestRet(quality);
}

void DeviceTestEngineEvents::ReportAudioVolume(unsigned uid, unsigned volume, int total_volume)
{
    emit SigAudioVolumeIndication(uid, volume, total_volume);
}

}  // namespace velqo
