/*
 * Tracks the live instances in one process-wide set, so that those still registered at the
 * program's end can be shut down there. The first registration adds the end hook, and one mutex
 * guards both the set and the hooked flag.
 */
#include "platform/sigsdk/instance_registry.h"

#include "libbedrock/program_end.h"
#include "platform/sigsdk/signal_instance.h"

#include <mutex>
#include <set>

namespace velqo::sigsdk {

namespace {

struct Registry {
    std::mutex mutex;
    std::set<SignalInstance*> instances;
    bool hooked = false;
};

// Never destroyed: instances may go while the process exits.
Registry& Instances()
{
    static Registry* registry = new Registry;
    return *registry;
}

// Under the lock, so that no instance is deleted meanwhile.
void ShutDownEvery()
{
    Registry& registry = Instances();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // ShutDown must not register or unregister an instance on this thread: the mutex is held
    // throughout and is not recursive.
    for (SignalInstance* instance : registry.instances)
        instance->ShutDown();
}

}  // namespace

void RegisterInstance(SignalInstance* instance)
{
    Registry& registry = Instances();
    std::lock_guard<std::mutex> lock(registry.mutex);
    if (!registry.hooked) {
        ProgramEnd::Add(ProgramEnd::Stage::kEngines, "signalling", [](int) {
            ShutDownEvery();
            return true;
        });
        registry.hooked = true;
    }
    registry.instances.insert(instance);
}

void UnregisterInstance(SignalInstance* instance)
{
    Registry& registry = Instances();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // Waits out a running ShutDownEvery; a pointer not in the set is ignored.
    registry.instances.erase(instance);
}

}  // namespace velqo::sigsdk
