/*
 * Binds the shared device list to the SDK's calls for listing and fetching recording devices.
 */
#include "mediacall/agora_aud_input_manager.h"

namespace velqo {

CAgoraAudInputManager::CAgoraAudInputManager()
    : SdkDeviceList(rtcsdk::kAudioDeviceManagerId, &rtcsdk::AudioDeviceManager::EnumerateRecordingDevices,
                    &rtcsdk::AudioDeviceManager::GetRecordingDevice)
{
}

}  // namespace velqo
