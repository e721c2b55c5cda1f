#pragma once

#include <QObject>

class QWebChannel;

namespace velqo {

// QWebChannel starts a 50 ms timer whenever the page says it is idle and
// stops it only once it sends the page property updates: a page that never
// gets any (ours talk through signals) keeps the program's thread waking
// twenty times a second for as long as it is open. This takes over each
// tick: blocking and unblocking the updates stops the timer and sends what
// was pending, as the tick would have; a later update starts it again.
class ChannelTickStopper : public QObject {
public:
    // Lives as long as the channel.
    explicit ChannelTickStopper(QWebChannel* channel);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWebChannel* channel_;
};

}  // namespace velqo
