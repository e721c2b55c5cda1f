/*
 * Drives a QMediaPlayer and translates its signals into the caller's handlers. The constructor
 * connects the signals once; the lambdas look up handlers_ at the time of each signal, so
 * SetHandlers can be called at any point and takes effect from the next signal on.
 */
#include "mediacall/media_clip_player.h"

#include <QMediaPlayer>

namespace velqo {

MediaClipPlayer::MediaClipPlayer() : player_(std::make_unique<QMediaPlayer>())
{
    QObject::connect(player_.get(), &QMediaPlayer::positionChanged, [this](qint64 position) {
        // A handler left unset is an empty std::function, and calling one would throw, hence the
        // test here and in the other two.
        if (handlers_.position)
            handlers_.position(position);
    });
    QObject::connect(player_.get(), &QMediaPlayer::durationChanged, [this](qint64 duration) {
        if (handlers_.duration)
            handlers_.duration(duration);
    });
    QObject::connect(player_.get(), &QMediaPlayer::mediaStatusChanged,
                     [this](QMediaPlayer::MediaStatus status) {
                         // The media status also changes on loading and buffering; only EndOfMedia
                         // counts as the end, so Stop() does not report ended.
                         if (status == QMediaPlayer::EndOfMedia && handlers_.ended)
                             handlers_.ended();
                     });
}

MediaClipPlayer::~MediaClipPlayer()
{
    // No handler runs for the stop of a player going away.
    handlers_ = Handlers();
    player_->stop();
}

void MediaClipPlayer::SetClip(const QUrl& clip)
{
    // An empty address becomes null content, which unloads the current clip.
    player_->setMedia(clip.isEmpty() ? QMediaContent() : QMediaContent(clip));
}

QUrl MediaClipPlayer::Clip() const
{
    // Read back from the player, so no second copy can drift from what is loaded.
    return player_->media().request().url();
}

void MediaClipPlayer::Play()
{
    player_->play();
}

void MediaClipPlayer::Stop()
{
    player_->stop();
}

void MediaClipPlayer::SetVolume(int volume)
{
    player_->setVolume(volume);
}

ClipPlayer::State MediaClipPlayer::GetState() const
{
    switch (player_->state()) {
        case QMediaPlayer::PlayingState:
            return State::kPlaying;
        case QMediaPlayer::PausedState:
            return State::kPaused;
        case QMediaPlayer::StoppedState:
            break;
    }
    return State::kStopped;
}

void MediaClipPlayer::SetHandlers(Handlers handlers)
{
    // Replaces the whole set: a handler missing from the new one is no longer called.
    handlers_ = std::move(handlers);
}

}  // namespace velqo

velqo::ClipPlayer* velqo_create_clip_player()
{
    return new velqo::MediaClipPlayer;
}
