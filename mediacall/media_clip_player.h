#pragma once

#include "mediacall/clip_player.h"

#include <memory>

class QMediaPlayer;

namespace velqo {

// The clip player over Qt Multimedia's player.
class MediaClipPlayer : public ClipPlayer {
public:
    MediaClipPlayer();
    ~MediaClipPlayer() override;

    void SetClip(const QUrl& clip) override;
    QUrl Clip() const override;
    void Play() override;
    void Stop() override;
    void SetVolume(int volume) override;
    State GetState() const override;
    void SetHandlers(Handlers handlers) override;

private:
    std::unique_ptr<QMediaPlayer> player_;
    Handlers handlers_;
};

}  // namespace velqo

// The library's entry for a new clip player, owned by the caller.
extern "C" velqo::ClipPlayer* velqo_create_clip_player();
