/*
 * Counts a lesson's remaining seconds down and joins them with the fixed total into one text.
 */
#include "mirolan/legacy/multi_lesson_clock.h"

namespace velqo {

MultiLessonClock::MultiLessonClock(int seconds) : remaining_(seconds), total_(Format(seconds)) {}

QString MultiLessonClock::Format(int seconds)
{
    if (seconds < 0)
        seconds = 0;
    return QString::asprintf("%02d : %02d : %02d", seconds / 3600, seconds % 3600 / 60, seconds % 60);
}

QString MultiLessonClock::Tick()
{
    if (remaining_ <= 0)
        return QStringLiteral("00 : 00 : 00 / %1").arg(total_);
    // Built before the decrement, so a clock started with 5 first shows 5.
    const QString text = QStringLiteral("%1 / %2").arg(Format(remaining_), total_);
    --remaining_;
    return text;
}

}  // namespace velqo
