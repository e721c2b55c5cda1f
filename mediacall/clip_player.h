#pragma once

#include <QUrl>
#include <QtGlobal>

#include <functional>

namespace velqo {

// Plays one sound file (the device test's guide and prompts) on the
// machine's speaker. Made by the media library (CallEngineLibrary), so a
// program shows its windows before the media stack is loaded.
class ClipPlayer {
public:
    enum class State { kStopped, kPlaying, kPaused };
    // Run on the thread that made the player, as the clip plays.
    struct Handlers {
        std::function<void(qint64 position_ms)> position;
        std::function<void(qint64 duration_ms)> duration;
        std::function<void()> ended;
    };

    virtual ~ClipPlayer() = default;
    // An empty address stops and forgets the clip.
    virtual void SetClip(const QUrl& clip) = 0;
    virtual QUrl Clip() const = 0;
    virtual void Play() = 0;
    virtual void Stop() = 0;
    // 0 (silent) to 100.
    virtual void SetVolume(int volume) = 0;
    virtual State GetState() const = 0;
    virtual void SetHandlers(Handlers handlers) = 0;
};

}  // namespace velqo
