#pragma once

#include "mediacall/sdk_device_list.h"

namespace velqo {

// The speakers, through the SDK's audio device manager.
class CAgoraPlayoutManager : public SdkDeviceList<rtcsdk::AudioDeviceManager> {
public:
    CAgoraPlayoutManager();
};

}  // namespace velqo
