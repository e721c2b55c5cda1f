#pragma once

#include "mediacall/sdk_device_list.h"

namespace velqo {

// The microphones, through the SDK's audio device manager.
class CAgoraAudInputManager : public SdkDeviceList<rtcsdk::AudioDeviceManager> {
public:
    CAgoraAudInputManager();
};

}  // namespace velqo
