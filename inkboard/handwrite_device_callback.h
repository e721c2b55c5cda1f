#pragma once

#include "inkboard/inkboard_state_notify.h"
#include "inkboard/pen_info.h"

namespace velqo {

// Receives the pad's samples and connection states. Both arrive on threads of
// the driver: an implementation hands the work over to its own thread.
class HandwriteDeviceCallback {
public:
    HandwriteDeviceCallback();
    HandwriteDeviceCallback(const HandwriteDeviceCallback& other);
    HandwriteDeviceCallback& operator=(const HandwriteDeviceCallback& other);
    virtual ~HandwriteDeviceCallback();

    virtual void OnPointData(const pen_info& point) = 0;
    virtual void OnDeviceConnectState(const InkboardStateNotify& state) = 0;
};

}  // namespace velqo
