/*
 * Resolves the media library's two exported functions on demand and falls back to an absent
 * manager or a silent player where one is not available. SetEngineSetup parks a setup in
 * PendingSetup; as the library loads, StartEngines takes it out, runs it and raises Started, after
 * which further setups run at once. This state sits in function-local statics, so the whole
 * process shares it.
 */
#include "mediacall/library/call_engine_library.h"

#include "mediacall/av_call_engine.h"
#include "mediacall/avc_engine_manager.h"
#include "mediacall/clip_player.h"
#include "mediacall/library/absent_engine_manager.h"
#include "mediacall/library/silent_clip_player.h"
#include "mediacall/media_clip_player.h"

#include "libbedrock/on_demand_library.h"

#include <QLibrary>

#include <type_traits>
#include <utility>

namespace velqo {

// Symbols resolved by name carry no type, so these checks tie the casts below to the real
// signatures.
static_assert(std::is_same_v<decltype(&GetAvcEngineManagerInstance), CallEngineLibrary::ManagerFunction>);
static_assert(std::is_same_v<decltype(&velqo_create_clip_player), CallEngineLibrary::ClipPlayerFunction>);

namespace {

CallEngineLibrary::EngineSetup& PendingSetup()
{
    static CallEngineLibrary::EngineSetup setup = nullptr;
    return setup;
}

// Set once the library has loaded and the setup given so far has run.
bool& Started()
{
    static bool started = false;
    return started;
}

AvcEngineManager* ManagerOf(QLibrary& library)
{
    // Resolves from library directly instead of calling Manager(), because this runs during the
    // very load that Manager() would ask for.
    return reinterpret_cast<CallEngineLibrary::ManagerFunction>(
        library.resolve(CallEngineLibrary::kManagerSymbol))();
}

void StartEngines(QLibrary& library)
{
    // The slot is emptied before the setup is called, so a parked setup runs at most once.
    if (const CallEngineLibrary::EngineSetup setup = std::exchange(PendingSetup(), nullptr))
        setup(ManagerOf(library));
    Started() = true;
}

OnDemandLibrary& Library()
{
    static OnDemandLibrary library(
        CallEngineLibrary::kFileName, "lessons and device tests have no sound or video",
        {CallEngineLibrary::kManagerSymbol, CallEngineLibrary::kClipPlayerSymbol}, &StartEngines);
    return library;
}

}  // namespace

void CallEngineLibrary::SetEngineSetup(EngineSetup setup)
{
    // Until the engines have started only the latest setup is kept; a second one replaces the
    // first.
    if (Started())
        setup(Manager());
    else
        PendingSetup() = setup;
}

void CallEngineLibrary::Load()
{
    Library().Load();
}

AvcEngineManager* CallEngineLibrary::Manager()
{
    if (const auto manager = reinterpret_cast<ManagerFunction>(Library().Entry(kManagerSymbol)))
        return manager();
    // One shared object, so callers must not delete what Manager() returns.
    static AbsentEngineManager absent;
    return &absent;
}

std::unique_ptr<ClipPlayer> CallEngineLibrary::CreateClipPlayer()
{
    if (const auto create = reinterpret_cast<ClipPlayerFunction>(Library().Entry(kClipPlayerSymbol)))
        return std::unique_ptr<ClipPlayer>(create());
    return std::make_unique<SilentClipPlayer>();
}

}  // namespace velqo
