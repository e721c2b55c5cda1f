#pragma once

#include "mediacall/sdk_device_list.h"

namespace velqo {

// The cameras, through the SDK's video device manager.
class CAgoraCameraManager : public SdkDeviceList<rtcsdk::VideoDeviceManager> {
public:
    CAgoraCameraManager();
};

}  // namespace velqo
