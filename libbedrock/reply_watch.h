#pragma once

// Ends a network reply that runs too long in all, or that its owner wants
// cancelled, without waiting for the peer: the idle time-out of the network
// layer only measures silence, so a peer sending a byte now and then would
// otherwise hold the transfer open for as long as it likes.

#include <QElapsedTimer>
#include <QObject>

#include <functional>

class QNetworkReply;

namespace velqo {

// How long one transfer may take in all: base_ms, plus one second for every
// bytes_per_second bytes it has moved (received, and sent or to send).
// bytes_per_second 0 makes the deadline fixed. The size a peer announces
// does not count, so a peer cannot buy itself time by announcing much.
struct TransferDeadline {
    qint64 base_ms = 0;
    qint64 bytes_per_second = 0;

    qint64 AllowedMs(qint64 moved_bytes) const;
};

class ReplyWatch : public QObject {
    Q_OBJECT
public:
    enum class End { kNone, kDeadline, kCancelled };

    // Checks the reply every few milliseconds from now on and aborts it when
    // cancelled (may be empty) answers true or the deadline has passed.
    ReplyWatch(QNetworkReply* reply, const TransferDeadline& deadline,
               std::function<bool()> cancelled = std::function<bool()>());

    // Why the watch aborted the reply, if it did.
    End Ended() const { return ended_; }

    static constexpr int kCheckMs = 50;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void Check();

    QNetworkReply* reply_;
    TransferDeadline deadline_;
    std::function<bool()> cancelled_;
    QElapsedTimer clock_;
    int timer_ = 0;
    qint64 received_ = 0;
    qint64 sent_ = 0;
    End ended_ = End::kNone;
};

}  // namespace velqo
