#pragma once

#include <QString>

namespace velqo {

// The lesson clock of the multi-member window: the time left and the whole
// lesson time, "02 : 13 : 20 / 02 : 13 : 20", counting down once a tick and
// staying at zero.
class MultiLessonClock {
public:
    explicit MultiLessonClock(int seconds);

    // "HH : MM : SS"; hours are not wrapped.
    static QString Format(int seconds);

    // The text of this tick; a second less remains afterwards, while any
    // remains.
    QString Tick();
    int Remaining() const { return remaining_; }
    const QString& Total() const { return total_; }

private:
    int remaining_;
    QString total_;
};

}  // namespace velqo
