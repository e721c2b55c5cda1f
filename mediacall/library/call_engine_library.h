#pragma once

#include <memory>

namespace velqo {

class AvcEngineManager;
class ClipPlayer;

// The media library (the call and signalling engines, the clip player and
// the media stack they link), loaded when first needed: a lesson or a device
// test, so neither the login window nor the home page waits for it. The
// engines are made as the library loads, with the setup given once logged in.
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
    using EngineSetup = void (*)(AvcEngineManager* manager);

    // What makes the engines (their Init): run as the library loads, before
    // any other use of it, or at once where it is loaded already.
    static void SetEngineSetup(EngineSetup setup);

    // Loads the library (and makes the engines) ahead of its first use.
    static void Load();
    // The process's engine manager.
    static AvcEngineManager* Manager();
    // A new player, never null.
    static std::unique_ptr<ClipPlayer> CreateClipPlayer();
};

}  // namespace velqo
