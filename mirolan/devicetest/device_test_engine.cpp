/*
 * Holds an optional replacement engine in one atomic pointer, so lookups and swaps may come from
 * different threads; with none set, every lookup asks the engine manager again.
 */
#include "mirolan/devicetest/device_test_engine.h"

#include "mediacall/avc_engine_manager.h"
#include "mediacall/library/call_engine_library.h"

#include <atomic>

namespace velqo {

namespace {

std::atomic<AvCallEngine*>& ReplacementEngine()
{
    static std::atomic<AvCallEngine*> engine{nullptr};
    return engine;
}

}  // namespace

AvCallEngine* GetDeviceTestEngine()
{
    if (AvCallEngine* engine = ReplacementEngine().load())
        return engine;
    return CallEngineLibrary::Manager()->GetAvCallEngine();
}

void SetDeviceTestEngine(AvCallEngine* engine)
{
    ReplacementEngine().store(engine);
}

}  // namespace velqo
