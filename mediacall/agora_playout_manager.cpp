/*
 * Gives SdkDeviceList the audio manager's playback methods; that manager handles recording devices
 * as well.
 */
#include "mediacall/agora_playout_manager.h"

namespace velqo {

CAgoraPlayoutManager::CAgoraPlayoutManager()
    : SdkDeviceList(rtcsdk::kAudioDeviceManagerId, &rtcsdk::AudioDeviceManager::EnumeratePlaybackDevices,
                    &rtcsdk::AudioDeviceManager::GetPlaybackDevice)
{
}

}  // namespace velqo
