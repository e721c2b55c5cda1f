#pragma once

namespace velqo::sigsdk {

class SignalInstance;

// The instances alive in the process. The program's end shuts every one of
// them down (their event threads and broker connections stop), whether or
// not its owner ever deletes it.
void RegisterInstance(SignalInstance* instance);
// Called by the instance as it goes, before it shuts itself down.
void UnregisterInstance(SignalInstance* instance);

}  // namespace velqo::sigsdk
