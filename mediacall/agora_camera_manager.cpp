/*
 * Gives SdkDeviceList the video manager's interface id and its methods for enumerating and reading
 * devices.
 */
#include "mediacall/agora_camera_manager.h"

namespace velqo {

CAgoraCameraManager::CAgoraCameraManager()
    : SdkDeviceList(rtcsdk::kVideoDeviceManagerId, &rtcsdk::VideoDeviceManager::EnumerateVideoDevices,
                    &rtcsdk::VideoDeviceManager::GetDevice)
{
}

}  // namespace velqo
