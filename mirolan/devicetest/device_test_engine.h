#pragma once

#include "mediacall/av_call_engine.h"

namespace velqo {

// The call engine the device-test pages use, reached afresh before every
// call: the engine manager's (null before the application shell initialises
// the engines; a page then lists no devices and starts no test), unless
// another one has been put in its place.
AvCallEngine* GetDeviceTestEngine();
// Puts engine in place of the manager's (tools, tests); null gives the
// manager's back. Not owned.
void SetDeviceTestEngine(AvCallEngine* engine);

}  // namespace velqo
