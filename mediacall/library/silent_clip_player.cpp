/*
 * Imitates a player's state without any sound: SetClip and Stop lead to kStopped, Play to
 * kPlaying, and kPaused is never reached.
 */
#include "mediacall/library/silent_clip_player.h"

namespace velqo {

void SilentClipPlayer::SetClip(const QUrl& clip)
{
    clip_ = clip;
    state_ = State::kStopped;
}

QUrl SilentClipPlayer::Clip() const
{
    return clip_;
}

void SilentClipPlayer::Play()
{
    // With no clip set, Play leaves the state as it was.
    if (!clip_.isEmpty())
        state_ = State::kPlaying;
}

void SilentClipPlayer::Stop()
{
    state_ = State::kStopped;
}

void SilentClipPlayer::SetVolume(int) {}

ClipPlayer::State SilentClipPlayer::GetState() const
{
    return state_;
}

// Handlers are dropped, so code waiting for ended is never called back.
void SilentClipPlayer::SetHandlers(Handlers) {}

}  // namespace velqo
