#pragma once

#include <memory>

namespace velqo {

class AvcEngineManager;
class ClipPlayer;

// The media library (the call and signalling engines, the clip player and
// the media stack they link), loaded when first needed: the client makes
// its engines once logged in, so the login window is shown without it.
// Where the library cannot be loaded (said once in the log) the engines stay
// absent, as before their Init, and clips stay silent.
class CallEngineLibrary {
public:
    static constexpr const char* kFileName = "libmediacall.so";
    // extern "C" functions of the library.
    static constexpr const char* kManagerSymbol = "GetAvcEngineManagerInstance";
    static constexpr const char* kClipPlayerSymbol = "velqo_create_clip_player";
    using ManagerFunction = AvcEngineManager* (*)();
    using ClipPlayerFunction = ClipPlayer* (*)();

    // The process's engine manager.
    static AvcEngineManager* Manager();
    // A new player, never null.
    static std::unique_ptr<ClipPlayer> CreateClipPlayer();
};

}  // namespace velqo
