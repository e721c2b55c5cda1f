/*
 * Polls a running network reply on a timer and aborts it once its owner cancels or its total time
 * is used up. Progress signals keep the byte counts, from which each check derives the time
 * allowed so far.
 */
#include "libbedrock/reply_watch.h"

#include <QNetworkReply>

#include <algorithm>

namespace velqo {

qint64 TransferDeadline::AllowedMs(qint64 moved_bytes) const
{
    if (bytes_per_second <= 0)
        return base_ms;
    // With base_ms 10000 and 1000 bytes per second, 5000 bytes allow 15000 ms. Floating point
    // keeps the product from overflowing, and the cap keeps the cast in range.
    const double extra_ms = static_cast<double>(moved_bytes) * 1000.0 / static_cast<double>(bytes_per_second);
    return base_ms + static_cast<qint64>(std::min(extra_ms, 1e15));
}

ReplyWatch::ReplyWatch(QNetworkReply* reply, const TransferDeadline& deadline,
                       std::function<bool()> cancelled)
    : reply_(reply), deadline_(deadline), cancelled_(std::move(cancelled))
{
    clock_.start();
    connect(reply, &QNetworkReply::downloadProgress, this,
            [this](qint64 received, qint64) { received_ = std::max(received_, received); });
    // The size of what we send is our own, so its total counts at once.
    connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64 total) {
        sent_ = std::max({sent_, sent, total});
    });
    timer_ = startTimer(kCheckMs);
}

void ReplyWatch::timerEvent(QTimerEvent*)
{
    Check();
}

void ReplyWatch::Check()
{
    if (ended_ != End::kNone || reply_->isFinished())
        return;
    if (cancelled_ && cancelled_())
        ended_ = End::kCancelled;
    else if (clock_.elapsed() > deadline_.AllowedMs(received_ + sent_))
        ended_ = End::kDeadline;
    else
        return;
    // ended_ is set by now, so a slot on the finished signal that abort raises can already ask
    // Ended.
    killTimer(timer_);
    reply_->abort();
}

}  // namespace velqo
