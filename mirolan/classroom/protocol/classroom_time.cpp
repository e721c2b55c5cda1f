/*
 * Turns a course's start and end times into a countdown held in the shared model. The constructor
 * copies the classroom and runs SetCourseTime, which leaves the clock idle, starts wait_timer_
 * before the lesson, or enters StartCountdown at once; a wait that runs out enters it too. From
 * then on each tick reads the remaining seconds back from the model, so a change made there takes
 * effect on the next tick. At zero the finished flag is set and ShouldRequestFinish decides
 * whether this client asks for the end.
 */
#include "mirolan/classroom/protocol/classroom_time.h"

#include "libbedrock/time_stamps.h"
#include "libuiparts/shared_toast.h"
#include "mirolan/classroom/protocol/classroom_model.h"

#include <QStringList>
#include <QTimer>

#include <glog/logging.h>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace velqo {

namespace {

// A classroom with this flag runs to the end of the day.
constexpr int kAllDayFlag = 2;
const char* const kEndOfDay = "23:59:59";

void ShowToast(const QString& text)
{
    transientInformation(nullptr, text, QString(), 2);
}

}  // namespace

ClassroomTime::ClassroomTime(ClassroomModel* model, int tick_ms, Notice notice)
    : model_(model), tick_ms_(tick_ms), notice_(notice ? std::move(notice) : Notice(ShowToast))
{
    if (model_ != nullptr)
        classroom_info_ = model_->GetClassroomInfo();
    SetCourseTime();
}

ClassroomTime::~ClassroomTime() = default;

QString ClassroomTime::GetLengthText() const
{
    return FormatSeconds(length_seconds_);
}

// Hours up to 24 are accepted, which lets a course end at midnight: "24:00" gives 86400 and
// "08:30:45" gives 30600. Spaces around a number are dropped; a part that is not a number gives
// -1.
int ClassroomTime::ParseClockText(const std::string& text)
{
    const QStringList parts = QString::fromStdString(text).split(':');
    if (parts.size() < 2)
        return -1;
    bool hour_ok = false;
    bool minute_ok = false;
    const int hour = parts[0].trimmed().toInt(&hour_ok);
    const int minute = parts[1].trimmed().toInt(&minute_ok);
    if (!hour_ok || !minute_ok || hour < 0 || hour > 24 || minute < 0 || minute > 59)
        return -1;
    return hour * 3600 + minute * 60;
}

QString ClassroomTime::FormatSeconds(int seconds)
{
    // The label holds two digits of hours.
    seconds = std::clamp(seconds, 0, kMaxClockSeconds);
    const int hours = seconds / 3600;
    const int minutes = seconds / 60 - hours * 60;
    char text[48];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", hours, minutes, seconds % 60);
    return QString::fromLatin1(text);
}

void ClassroomTime::Stop()
{
    if (class_timer_)
        class_timer_->stop();
    if (wait_timer_)
        wait_timer_->stop();
}

bool ClassroomTime::IsWaiting() const
{
    return wait_timer_ && wait_timer_->isActive();
}

bool ClassroomTime::IsRunning() const
{
    return class_timer_ && class_timer_->isActive();
}

void ClassroomTime::SetCourseTime()
{
    const Course& course = classroom_info_.course_;
    if (model_ == nullptr || course.startTime.empty() || course.endTime.empty())
        return;
    const std::string end_text = classroom_info_.classRoomFlag_ == kAllDayFlag ? kEndOfDay : course.endTime;
    start_second_ = ParseClockText(course.startTime);
    // ParseClockText drops the seconds, so the all-day end counts as 23:59, that is 86340.
    end_second_ = ParseClockText(end_text);
    LOG(INFO) << "course_.startTime_=" << course.startTime << " start_total_time " << start_second_;
    LOG(INFO) << "course_.endTime_=" << end_text << " end_total_time " << end_second_;
    LOG(INFO) << "room_info_.sysTime_=" << classroom_info_.sysTime_;
    // A time that does not read, or an end before the start, would count
    // past zero for ever (or finish the course at once): the clock stays idle.
    if (start_second_ < 0 || end_second_ < 0 || end_second_ < start_second_) {
        LOG(WARNING) << "lesson clock idle: unusable course times";
        start_second_ = end_second_ = 0;
        return;
    }

    const std::tm* day = TimeStampToTimeStruct(classroom_info_.sysTime_ / 1000);
    const int now = day->tm_hour * 3600 + day->tm_min * 60 + day->tm_sec;
    // Negative before the start and capped at the lesson length after the end. For 10:00 to 10:45,
    // 09:50 gives -600, 10:15 gives 900 and 11:00 gives 2700, which leaves nothing to count.
    elapsed_seconds_ = now > end_second_ ? end_second_ - start_second_ : now - start_second_;
    length_seconds_ = remaining_at_start_ = end_second_ - start_second_;
    // Both go in before StartCountdown, which reads the lesson length back from the model.
    model_->SetRemainingSeconds(length_seconds_);
    model_->SetLessonSeconds(length_seconds_);

    if (elapsed_seconds_ >= 0) {
        StartCountdown(elapsed_seconds_);
        model_->SetStarted(true);
        return;
    }
    seconds_to_start_ = start_second_ - now;
    model_->SetStarted(false);
    wait_timer_ = MakeTimer(&ClassroomTime::OnBeforeCourseTimeOut);
}

// Takes the length from the model, so seconds added during the wait count. When elapsed equals the
// length, the lesson is marked finished at once, yet the timer still starts: its first tick sends
// 00:00:00 and settles the finish request.
void ClassroomTime::StartCountdown(int elapsed)
{
    length_seconds_ = model_->GetLessonSeconds();
    remaining_at_start_ = model_->GetLessonSeconds() - elapsed;
    model_->SetRemainingSeconds(remaining_at_start_);
    model_->SetFinished(elapsed >= length_seconds_);
    class_timer_ = MakeTimer(&ClassroomTime::OnTimerOut);
    emit SigRequestFinishClassBtnEnable(true);
}

std::unique_ptr<QTimer> ClassroomTime::MakeTimer(void (ClassroomTime::*slot)())
{
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(tick_ms_);
    connect(timer.get(), &QTimer::timeout, this, slot);
    timer->start();
    return timer;
}

void ClassroomTime::OnBeforeCourseTimeOut()
{
    if (!IsWaiting())
        return;
    --seconds_to_start_;
    if (seconds_to_start_ > 0)
        return;
    // Stopped but not destroyed: this slot runs inside that timer's own timeout signal.
    wait_timer_->stop();
    model_->SetStarted(true);
    StartCountdown(0);
}

void ClassroomTime::OnTimerOut()
{
    if (!IsRunning())
        return;
    // Extensions only ever add, so a negative value is a peer's doing:
    // it counts as time up rather than running past zero.
    const int remaining = model_->GetRemainingSeconds();
    // Sent before the decrement: with 1 left the label shows 00:00:01 and 0 is stored; the next
    // tick shows 00:00:00 and ends the lesson.
    emit SigCourseTime(FormatSeconds(remaining > 0 ? remaining : 0));
    if (remaining > 0) {
        model_->SetRemainingSeconds(remaining - 1);
        // Fires on the step from 181 to 180. A lesson joined with 180 or fewer seconds left gives
        // no warning, while an extension that lifts the count above 180 makes it fire when the
        // count comes down again.
        if (remaining - 1 == kWarningSeconds)
            WarnBeforeEnd();
        return;
    }
    model_->SetFinished(true);
    class_timer_->stop();
    if (ShouldRequestFinish())
        emit SigHttpRequestFinishCourse(true);
}

void ClassroomTime::WarnBeforeEnd()
{
    const bool teacher = model_->GetRole() == kRoleTeacher;
    if (teacher && model_->IsAutoDelayAllowed() && model_->IsOnline(classroom_info_.agoraUids_.teaAgoraUid)) {
        auto_delay_minutes_ = kAutoDelayMinutes;
        emit SigAutoDelayCourse(kAutoDelayMinutes);
    }
    // The second text names three minutes outright, so it has to change along with
    // kWarningSeconds.
    notice_(teacher ? QStringLiteral("课程即将结束，若有拖堂需要，请设置延长课时！")
                    : QStringLiteral("离下课时间还有3分钟!"));
}

// Decided by who is online when time runs out: a student leaves the request to others while cc or
// cr is online, and an adviser or head teacher does so while the student is. Any other role,
// kRoleUnknown included, does not ask.
bool ClassroomTime::ShouldRequestFinish() const
{
    const ClassroomAllAgoraUser& members = classroom_info_.agoraUsers_;
    switch (model_->GetRole()) {
        case kRoleTeacher:
            return true;
        case kRoleStudent:
            return !model_->IsOnline(members.cc.agoraUid) && !model_->IsOnline(members.cr.agoraUid);
        case kRoleCourseAdviser:
        case kRoleHeadTeacher:
            return !model_->IsOnline(members.student.agoraUid);
        default:
            return false;
    }
}

}  // namespace velqo
