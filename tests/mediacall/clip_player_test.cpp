// The device test's clip player over Qt Multimedia, playing one of the
// program's own sounds to its end.
#include "mediacall/media_clip_player.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace velqo {
namespace {

TEST(ClipPlayerTest, AClipPlaysToItsEndOnceWithItsProgressAndStops)
{
    const QUrl clip = QUrl::fromLocalFile(QStringLiteral(MIROLAN_SHORT_SOUND));
    std::unique_ptr<ClipPlayer> player(velqo_create_clip_player());
    qint64 duration = 0;
    qint64 last_position = -1;
    int ended = 0;
    player->SetHandlers({[&](qint64 position) { last_position = position; },
                         [&](qint64 length) { duration = length; }, [&] { ++ended; }});
    player->SetVolume(0);
    player->SetClip(clip);
    EXPECT_EQ(player->Clip(), clip);
    player->Play();
    EXPECT_EQ(player->GetState(), ClipPlayer::State::kPlaying);
    QElapsedTimer waited;
    waited.start();
    while (ended == 0 && waited.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
    // A moment more: no second end follows the first.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(ended, 1);
    EXPECT_GT(duration, 300) << "the clip is half a second long";
    EXPECT_GE(last_position, 0);
    EXPECT_EQ(player->GetState(), ClipPlayer::State::kStopped);

    player->SetClip(QUrl());
    EXPECT_TRUE(player->Clip().isEmpty());
}

}  // namespace
}  // namespace velqo
