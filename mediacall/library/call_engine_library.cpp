#include "mediacall/library/call_engine_library.h"

#include "mediacall/av_call_engine.h"
#include "mediacall/avc_engine_manager.h"
#include "mediacall/clip_player.h"
#include "mediacall/library/absent_engine_manager.h"
#include "mediacall/library/silent_clip_player.h"
#include "mediacall/media_clip_player.h"

#include "libbedrock/on_demand_library.h"

#include <type_traits>

namespace velqo {

static_assert(std::is_same_v<decltype(&GetAvcEngineManagerInstance), CallEngineLibrary::ManagerFunction>);
static_assert(std::is_same_v<decltype(&velqo_create_clip_player), CallEngineLibrary::ClipPlayerFunction>);

namespace {

OnDemandLibrary& Library()
{
    static OnDemandLibrary library(CallEngineLibrary::kFileName,
                                   "lessons and device tests have no sound or video",
                                   {CallEngineLibrary::kManagerSymbol, CallEngineLibrary::kClipPlayerSymbol});
    return library;
}

}  // namespace

AvcEngineManager* CallEngineLibrary::Manager()
{
    if (const auto manager = reinterpret_cast<ManagerFunction>(Library().Entry(kManagerSymbol)))
        return manager();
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
