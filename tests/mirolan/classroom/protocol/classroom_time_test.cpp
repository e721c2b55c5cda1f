/*
 * Checks how the lesson clock places itself in a lesson from the start, end and server times held
 * by a ClassroomModel: waiting for the start, counting down, or idle when the times are unusable.
 * Except in the one test with running timers, the lesson tests set an hour's interval and call the
 * timer slots by hand, each call standing for one second of lesson. Outcomes are read from the
 * model's counters and flags, the clock's signals and the notice callback. The model must be
 * filled before the clock is built, because the constructor already works out the position.
 */
#include "mirolan/classroom/protocol/classroom_time.h"

#include "mirolan/classroom/protocol/classroom_model.h"
#include "tests/support/wait_until.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace velqo {
namespace {

using AgoraUser = ClassroomAllAgoraUser::AgoraUser;

constexpr uint32_t kTeacher = 10;
constexpr uint32_t kStudent = 11;
constexpr uint32_t kAdviser = 13;
constexpr uint32_t kHeadTeacher = 14;

// Server time of a day-of-lesson time in UTC+8, whatever the machine's zone.
int64_t ServerMs(int hour, int minute, int second)
{
    // The clock sets this instant against course texts that hold only a time of day, so the date
    // does not enter into the expected numbers.
    return QDateTime(QDate(2026, 12, 12), QTime(hour, minute, second), Qt::OffsetFromUTC, 8 * 3600)
        .toMSecsSinceEpoch();
}

// The default lesson lasts 3600 s, the base of the sums below. The uid fields and the roster
// entries must agree on the same constants, since the presence cases switch members online by uid.
ClassRoomModuleInfo Lesson(int64_t server_ms, const std::string& start = "09:00",
                           const std::string& end = "10:00")
{
    ClassRoomModuleInfo info;
    info.course_.startTime = start;
    info.course_.endTime = end;
    info.sysTime_ = server_ms;
    info.agoraUids_.teaAgoraUid = kTeacher;
    info.agoraUids_.stuAgoraUid = kStudent;
    info.agoraUsers_.teacher = AgoraUser(kTeacher, "t");
    info.agoraUsers_.student = AgoraUser(kStudent, "s");
    info.agoraUsers_.cc = AgoraUser(kAdviser, "cc");
    info.agoraUsers_.cr = AgoraUser(kHeadTeacher, "cr");
    return info;
}

// The clock is handed a pointer to model_. Members are destroyed in reverse order, so declaring
// model_ before clock_ keeps the model alive until the clock is gone.
class ClassroomTimeTest : public ::testing::Test {
protected:
    // A clock whose timers never fire on their own: the test ticks it.
    void Start(const ClassRoomModuleInfo& info, int role = kRoleTeacher)
    {
        // Info and role go in first: tests read the started flag and the elapsed seconds straight
        // after Start, before any tick.
        model_.SetClassroomInfo(info);
        model_.SetRole(role);
        clock_ = std::make_unique<ClassroomTime>(&model_, 3600 * 1000,
                                                 [this](const QString& text) { notices_ << text; });
    }

    // One tick of the running lesson; the remaining-time text it showed.
    QString Tick()
    {
        // A fresh spy for each call, so only the text of this tick is seen. An empty result means
        // the tick showed nothing, which is how a stopped clock is recognised.
        QSignalSpy shown(clock_.get(), &ClassroomTime::SigCourseTime);
        clock_->OnTimerOut();
        return shown.isEmpty() ? QString() : shown.takeFirst().at(0).toString();
    }

    ClassroomModel model_;
    std::unique_ptr<ClassroomTime> clock_;
    QStringList notices_;
};

TEST(ClassroomTimeTextTest, ParsesAndFormatsClockTexts)
{
    struct Case {
        std::string text;
        int seconds;
    };
    // Seconds in the text are dropped: "09:30:59" gives 9 * 3600 + 30 * 60 = 34200. A text without
    // a colon, with letters or with minutes above 59 gives -1, which keeps it apart from
    // midnight's valid 0.
    const Case cases[] = {
        {"09:00", 32400}, {"09:30:59", 34200}, {"23:59:59", 86340}, {"00:00", 0}, {"9", -1},
        {"", -1},         {"ab:10", -1},       {"10:75", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.seconds, ClassroomTime::ParseClockText(c.text)) << c.text;

    EXPECT_EQ(QStringLiteral("00:00:00"), ClassroomTime::FormatSeconds(0));
    EXPECT_EQ(QStringLiteral("00:29:40"), ClassroomTime::FormatSeconds(1780));
    EXPECT_EQ(QStringLiteral("01:00:00"), ClassroomTime::FormatSeconds(3600));
    EXPECT_EQ(QStringLiteral("14:59:00"), ClassroomTime::FormatSeconds(53940));
    // The label never grows past two digits of hours.
    EXPECT_EQ(QStringLiteral("99:59:59"), ClassroomTime::FormatSeconds(INT32_MAX));
    EXPECT_EQ(QStringLiteral("00:00:00"), ClassroomTime::FormatSeconds(-5));
}

TEST_F(ClassroomTimeTest, LessonUnderWayCountsDownFromWhatIsLeft)
{
    // 09:30:20 is 1820 s after the start, which leaves 3600 - 1820 = 1780 s, shown as 00:29:40.
    Start(Lesson(ServerMs(9, 30, 20)));
    EXPECT_TRUE(model_.IsStarted());
    EXPECT_TRUE(clock_->IsRunning());
    EXPECT_FALSE(clock_->IsWaiting());
    EXPECT_EQ(1820, clock_->GetElapsedSeconds());
    EXPECT_EQ(3600, model_.GetLessonSeconds());
    EXPECT_EQ(1780, model_.GetRemainingSeconds());
    EXPECT_EQ(QStringLiteral("01:00:00"), clock_->GetLengthText());
    // A tick shows the remaining time first and then takes one second off, so two ticks show 1780
    // and 1779 and leave 1778 in the model.
    EXPECT_EQ(QStringLiteral("00:29:40"), Tick());
    EXPECT_EQ(QStringLiteral("00:29:39"), Tick());
    EXPECT_EQ(1778, model_.GetRemainingSeconds());
    EXPECT_FALSE(model_.IsFinished());
}

TEST_F(ClassroomTimeTest, EarlyEntryWaitsForTheStart)
{
    Start(Lesson(ServerMs(8, 59, 50)));
    EXPECT_FALSE(model_.IsStarted());
    EXPECT_TRUE(clock_->IsWaiting());
    EXPECT_EQ(10, clock_->GetSecondsToStart());
    QSignalSpy shown(clock_.get(), &ClassroomTime::SigCourseTime);
    QSignalSpy enabled(clock_.get(), &ClassroomTime::SigRequestFinishClassBtnEnable);
    // Entry is 10 s early: nine waiting ticks must start nothing, show no time and enable no
    // button. The tenth, below, starts the lesson.
    for (int tick = 1; tick < 10; ++tick) {
        clock_->OnBeforeCourseTimeOut();
        EXPECT_FALSE(model_.IsStarted()) << tick;
    }
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_TRUE(enabled.isEmpty());
    clock_->OnBeforeCourseTimeOut();
    EXPECT_TRUE(model_.IsStarted());
    EXPECT_FALSE(clock_->IsWaiting());
    EXPECT_TRUE(clock_->IsRunning());
    ASSERT_EQ(1, enabled.size());
    EXPECT_TRUE(enabled.at(0).at(0).toBool());
    // The tick that ended the wait has used up none of the lesson, so the countdown opens with the
    // full hour.
    EXPECT_EQ(QStringLiteral("01:00:00"), Tick());
    EXPECT_EQ(QStringLiteral("00:59:59"), Tick());
}

TEST_F(ClassroomTimeTest, TheTimersDriveTheClock)
{
    // Two seconds before a one-minute lesson. With an interval of 1 ms the wait and the first
    // countdown ticks pass quickly, and the texts must still begin at the full minute without a
    // skipped second.
    model_.SetClassroomInfo(Lesson(ServerMs(8, 59, 58), "09:00", "09:01"));
    model_.SetRole(kRoleTeacher);
    ClassroomTime clock(&model_, 1, [](const QString&) {});
    QSignalSpy shown(&clock, &ClassroomTime::SigCourseTime);
    ASSERT_TRUE(test::WaitUntil([&] { return shown.size() >= 3; }));
    EXPECT_TRUE(model_.IsStarted());
    EXPECT_EQ(QStringLiteral("00:01:00"), shown.at(0).at(0).toString());
    EXPECT_EQ(QStringLiteral("00:00:59"), shown.at(1).at(0).toString());
}

TEST_F(ClassroomTimeTest, EntryAfterTheEndFinishesAtTheFirstTick)
{
    // Five minutes past the end the remaining time is held at 0 instead of going negative, and the
    // model is finished before any tick. The request to finish still waits for the first tick.
    Start(Lesson(ServerMs(10, 5, 0)));
    EXPECT_TRUE(model_.IsStarted());
    EXPECT_TRUE(model_.IsFinished());
    EXPECT_EQ(0, model_.GetRemainingSeconds());
    QSignalSpy finish(clock_.get(), &ClassroomTime::SigHttpRequestFinishCourse);
    EXPECT_EQ(QStringLiteral("00:00:00"), Tick());
    EXPECT_FALSE(clock_->IsRunning());
    ASSERT_EQ(1, finish.size());
    EXPECT_TRUE(finish.at(0).at(0).toBool());
    // Over: further ticks change nothing.
    EXPECT_TRUE(Tick().isEmpty());
    EXPECT_EQ(1, finish.size());
}

TEST_F(ClassroomTimeTest, WhoAsksToFinishDependsOnRoleAndPresence)
{
    struct Case {
        int role;
        std::vector<uint32_t> online;
        bool asks;
    };
    // As the rows show, the teacher asks whoever is online, a student only while adviser and head
    // teacher are both away, and those two only while the student is away. The monitor and
    // technical support do not ask even when alone.
    const Case cases[] = {
        {kRoleTeacher, {kStudent, kAdviser}, true},
        {kRoleStudent, {}, true},
        {kRoleStudent, {kAdviser}, false},
        {kRoleStudent, {kHeadTeacher}, false},
        {kRoleCourseAdviser, {kTeacher}, true},
        {kRoleCourseAdviser, {kStudent}, false},
        {kRoleHeadTeacher, {}, true},
        {kRoleHeadTeacher, {kStudent}, false},
        {kRoleClassMonitor, {}, false},
        {kRoleTechnicalSupport, {}, false},
    };
    for (const Case& c : cases) {
        ClassroomModel model;
        // One second is left. The tick that shows it must not finish the lesson; the next one,
        // showing zero, does so for every role, whether or not that role sends the request.
        model.SetClassroomInfo(Lesson(ServerMs(9, 59, 59)));
        model.SetRole(c.role);
        for (const uint32_t uid : c.online)
            model.SetUserOnline(uid, true);
        ClassroomTime clock(&model, 3600 * 1000, [](const QString&) {});
        QSignalSpy finish(&clock, &ClassroomTime::SigHttpRequestFinishCourse);
        clock.OnTimerOut();  // 00:00:01
        EXPECT_FALSE(model.IsFinished());
        clock.OnTimerOut();  // 00:00:00
        EXPECT_TRUE(model.IsFinished());
        EXPECT_EQ(c.asks ? 1 : 0, finish.size()) << "role " << c.role;
    }
}

TEST_F(ClassroomTimeTest, WarnsOnceThreeMinutesBeforeTheEnd)
{
    struct Case {
        int role;
        bool teacher_online;
        bool auto_delay_allowed;
        int extensions;
        const char* notice;
    };
    const char* const teacher_text = "课程即将结束，若有拖堂需要，请设置延长课时！";
    const char* const others_text = "离下课时间还有3分钟!";
    // The notice depends on the role alone. The extension needs three things together: the
    // teacher's role, the teacher online and automatic delay allowed; rows two and three each take
    // one away.
    const Case cases[] = {
        {kRoleTeacher, true, true, 1, teacher_text},         {kRoleTeacher, false, true, 0, teacher_text},
        {kRoleTeacher, true, false, 0, teacher_text},        {kRoleStudent, true, true, 0, others_text},
        {kRoleTechnicalSupport, true, true, 0, others_text},
    };
    for (const Case& c : cases) {
        notices_.clear();
        ClassroomModel model;
        model.SetClassroomInfo(Lesson(ServerMs(9, 56, 57)));  // 183 s left
        model.SetRole(c.role);
        model.SetAutoDelayAllowed(c.auto_delay_allowed);
        model.SetUserOnline(kTeacher, c.teacher_online);
        ClassroomTime clock(&model, 3600 * 1000, [this](const QString& text) { notices_ << text; });
        QSignalSpy delay(&clock, &ClassroomTime::SigAutoDelayCourse);
        // Ten ticks show 183 down to 174 and so pass 180 once; exactly one notice may result,
        // although later ticks are also below three minutes.
        for (int tick = 0; tick < 10; ++tick)
            clock.OnTimerOut();
        EXPECT_EQ(173, model.GetRemainingSeconds());
        EXPECT_EQ(QStringList{QString::fromUtf8(c.notice)}, notices_) << "role " << c.role;
        ASSERT_EQ(c.extensions, delay.size()) << "role " << c.role;
        if (c.extensions == 1) {
            EXPECT_EQ(5, delay.at(0).at(0).toInt());
        }
    }
}

TEST_F(ClassroomTimeTest, ExtensionsLetTheClockCountOn)
{
    Start(Lesson(ServerMs(9, 59, 58)));
    EXPECT_EQ(QStringLiteral("00:00:02"), Tick());
    // The first tick left 1 s, so adding 600 gives 601 s, shown as 00:10:01, and the length grows
    // to 3600 + 600 = 4200.
    model_.AddLessonSeconds(600);
    EXPECT_TRUE(clock_->IsRunning());
    EXPECT_EQ(QStringLiteral("00:10:01"), Tick());
    EXPECT_EQ(4200, model_.GetLessonSeconds());
}

TEST_F(ClassroomTimeTest, AllDayClassroomsEndAtTheLastMinuteOfTheDay)
{
    ClassRoomModuleInfo info = Lesson(ServerMs(9, 0, 0), "09:00", "10:00");
    // With this flag the course's own end of 10:00 is ignored and 23:59 taken instead: 86340 -
    // 32400 = 53940 s, or 14:59:00.
    info.classRoomFlag_ = 2;
    Start(info);
    EXPECT_EQ(86340 - 32400, model_.GetLessonSeconds());
    EXPECT_EQ(QStringLiteral("14:59:00"), clock_->GetLengthText());
}

TEST_F(ClassroomTimeTest, UnusableCourseTimesLeaveTheClockIdle)
{
    struct Case {
        const char* start;
        const char* end;
    };
    // Either text missing, either text unreadable, or an end before the start: each must leave the
    // clock neither waiting nor running.
    const Case cases[] = {{"", "10:00"}, {"09:00", ""}, {"9", "10:00"}, {"09:00", "x"}, {"10:00", "09:00"}};
    for (const Case& c : cases) {
        ClassroomModel model;
        model.SetClassroomInfo(Lesson(ServerMs(9, 30, 0), c.start, c.end));
        model.SetRole(kRoleTeacher);
        ClassroomTime clock(&model, 3600 * 1000, [](const QString&) {});
        QSignalSpy finish(&clock, &ClassroomTime::SigHttpRequestFinishCourse);
        // A tick forced on an idle clock must not be taken for the end of a lesson: with no time
        // left to count, it still may not ask to finish.
        clock.OnTimerOut();
        EXPECT_FALSE(clock.IsRunning()) << c.start << " " << c.end;
        EXPECT_FALSE(clock.IsWaiting()) << c.start << " " << c.end;
        EXPECT_FALSE(model.IsStarted()) << c.start << " " << c.end;
        EXPECT_TRUE(finish.isEmpty());
        EXPECT_EQ(QStringLiteral("00:00:00"), clock.GetLengthText());
    }
}

}  // namespace
}  // namespace velqo
