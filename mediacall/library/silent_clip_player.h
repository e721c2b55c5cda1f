#pragma once

#include "mediacall/clip_player.h"

namespace velqo {

// The clip player where the media library cannot be loaded: it keeps its
// clip and state but sounds nothing and never ends.
class SilentClipPlayer : public ClipPlayer {
public:
    void SetClip(const QUrl& clip) override;
    QUrl Clip() const override;
    void Play() override;
    void Stop() override;
    void SetVolume(int volume) override;
    State GetState() const override;
    void SetHandlers(Handlers handlers) override;

private:
    QUrl clip_;
    State state_ = State::kStopped;
};

}  // namespace velqo
