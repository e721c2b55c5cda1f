// Courses and lessons: the lists of every role, entering a lesson with its
// channels and keys, who is in it, and finishing or extending it.

#include "tests/devserver/devserver_calls.h"

#include "tools/devserver/endpoint_table.h"
#include "tools/devserver/lesson_access.h"
#include "tools/devserver/server_clock.h"

#include "libbedrock/api/course_list_records.h"
#include "libbedrock/api/course_room_records.h"
#include "libbedrock/api/member_records.h"
#include "libcomms/api_get_connects.h"
#include "libcomms/api_post_connects.h"
#include "libcomms/struct_json_writer.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>

namespace velqo::test {
namespace {

using Course = CourseListResponse::Data::ListItem;

// Logs in as role, asks for that role's list and returns the parsed reply. The defaults put up to
// 10000 lessons on page 1, so a test that is not about paging sees the whole list, and the empty
// course_type leaves the list unfiltered.
CourseListResponse CoursesOf(int role, const std::string& page_no = "1",
                             const std::string& page_size = "10000", const std::string& course_type = "")
{
    CourseListRequest request;
    request.set_token(TokenOf(role));
    request.set_pageNo(page_no);
    request.set_pageSize(page_size);
    request.set_courseType(course_type);
    // The role goes out twice, as the owner of the token and as the second argument of the connect
    // class. Here the two agree; EveryRoleHasItsListAndOnlyItsList sets them apart and expects a
    // refusal.
    return Parse<CourseListResponseEx>(Send<CourseListConnect>(request, static_cast<RoleType>(role)));
}

// The pointer leads into the vector held by list, so the response must stay alive while the result
// is used; callers keep it in a named local. A uuid that is not in the list gives nullptr.
const Course* Find(const CourseListResponse& list, const std::string& uuid)
{
    const auto found = std::find_if(list.data.list.begin(), list.data.list.end(),
                                    [&](const Course& course) { return course.courseUuid == uuid; });
    return found == list.data.list.end() ? nullptr : &*found;
}

// TokenOf logs in again on each call, so two calls of Enter for one role are two logins followed
// by two entries.
EnterCourseRoomResponse Enter(int role, const std::string& course)
{
    EnterCourseRoomRequest request;
    request.set_token(TokenOf(role));
    request.set_courseUuid(course);
    return Parse<EnterCourseRoomResponseEx>(Send<EnterCourseRoomConnect>(request));
}

// Accepts exactly 32 lowercase hex digits: the empty string, 31 digits or an uppercase A all fail,
// so a missing key is caught as well as a malformed one.
bool IsKey(const std::string& key)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{32}$"));
    return hex.match(QString::fromStdString(key)).hasMatch();
}

// Reads the teacher's list from the shared server and compares its two lessons with the seed.
// Times are checked against the real clock, so the bounds allow for the server having run for a
// while; exact times are the matter of ThePinnedClockPlacesTheLesson.
TEST(DevServerCourses, TheTeachersListHoldsTheUpcomingAndTheEndedLesson)
{
    const CourseListResponse list = CoursesOf(kRoleTeacher);
    ASSERT_FALSE(list.hasError) << list.message;
    EXPECT_EQ(list.data.total, 2);
    const Course* upcoming = Find(list, SeedData::kUpcomingCourse);
    // Fatal on purpose, since the lines below dereference the pointer; the size check on
    // studentList guards the index 0 in the same way.
    ASSERT_NE(upcoming, nullptr);
    EXPECT_EQ(upcoming->classType, "1T1");
    ASSERT_EQ(upcoming->studentList.size(), 1u);
    EXPECT_EQ(upcoming->studentList[0].channelStudentId, Seeded(kRoleStudent).agora_uid);
    EXPECT_EQ(upcoming->studentList[0].studentName, Seeded(kRoleStudent).name);
    EXPECT_EQ(upcoming->channelTeacherId, Seeded(kRoleTeacher).agora_uid);
    EXPECT_EQ(upcoming->teacherName, Seeded(kRoleTeacher).name);
    EXPECT_EQ(upcoming->channelPatriarchId, 0u);
    EXPECT_EQ(upcoming->courseType, 1u);
    // It starts a few minutes after the server started and lasts a while.
    const int64_t start = LessonMoment(upcoming->courseDate, upcoming->startTime);
    const int64_t end = LessonMoment(upcoming->courseDate, upcoming->endTime);
    // Read after the list arrived, so it is later than the moment the server placed the lesson.
    // That makes lead time after now an upper bound for the start. There is no lower bound,
    // because the lesson may have begun already.
    const int64_t now = QDateTime::currentSecsSinceEpoch();
    EXPECT_GT(end, now);
    // The lesson's times are whole minutes, so one minute above the lead leaves room for rounding.
    EXPECT_LE(start, now + (SeedData::kLeadMinutes + 1) * 60);
    // The length can be compared exactly, as it does not depend on when the test runs.
    EXPECT_EQ(end - start, SeedData::kLessonMinutes * 60);

    const Course* ended = Find(list, SeedData::kEndedCourse);
    ASSERT_NE(ended, nullptr);
    EXPECT_LT(LessonMoment(ended->courseDate, ended->endTime), now);
    EXPECT_FALSE(ended->classAppraiseUuid.empty());
}

// Runs the list request for each role of the table, then once with a token and a role that do not
// match.
TEST(DevServerCourses, EveryRoleHasItsListAndOnlyItsList)
{
    struct Case {
        int role;
        std::string course_type;
        // Compared with both the reported total and the number of items; the two agree only
        // because the page size of 10000 leaves nothing for a second page.
        int total;
    };
    // The 1Tn rows show that the filter is applied: the upcoming lesson is 1T1, so the same
    // teacher and student who see 2 lessons unfiltered see 0 here.
    const Case cases[] = {
        {kRoleTeacher, "", 2},     {kRoleTeacher, "1Tn", 0},       {kRoleStudent, "", 2},
        {kRoleStudent, "1Tn", 0},  {kRoleClassMonitor, "", 2},     {kRoleCourseAdviser, "", 2},
        {kRoleHeadTeacher, "", 2}, {kRoleTechnicalSupport, "", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.role) + " " + c.course_type);
        const CourseListResponse list = CoursesOf(c.role, "1", "10000", c.course_type);
        EXPECT_FALSE(list.hasError) << list.message;
        EXPECT_EQ(list.data.total, c.total);
        EXPECT_EQ(list.data.list.size(), static_cast<std::size_t>(c.total));
    }
    // Another role's list is not the caller's to read.
    CourseListRequest request;
    // Built by hand because CoursesOf uses one role for both the token and the list. A student's
    // token sent for the teacher's list has to give code 403.
    request.set_token(TokenOf(kRoleStudent));
    request.set_pageNo("1");
    request.set_pageSize("10");
    EXPECT_EQ(Parse<CourseListResponseEx>(Send<CourseListConnect>(request, kRoleTeacher)).code, 403);
}

// Uses the plain GET endpoints of two roles, the class monitor and the course adviser. Each has
// two lessons in its ordinary list, and the history must leave out the upcoming one and keep one.
TEST(DevServerCourses, HistoryListsHoldTheLessonsThatAreOver)
{
    const std::string query = "token=" + TokenOf(kRoleClassMonitor) + "&pageNo=1&pageSize=10";
    const auto history =
        Parse<CourseListResponseEx>(Get(UrlConfigurator::req_monitor_course_history_list, query));
    ASSERT_EQ(history.data.list.size(), 1u);
    EXPECT_EQ(history.data.list[0].courseUuid, SeedData::kEndedCourse);
    const std::string cc = "token=" + TokenOf(kRoleCourseAdviser) + "&pageNo=1&pageSize=10";
    EXPECT_EQ(
        Parse<CourseListResponseEx>(Get(UrlConfigurator::req_cccr_test_course_history_list, cc)).data.total,
        1);
}

TEST(DevServerCourses, PagesOfTheListAndBadPageValues)
{
    // With two lessons and one on a page, page 2 holds the second lesson while total still counts
    // both. Page 3 lies past the end and comes back empty.
    const CourseListResponse second = CoursesOf(kRoleTeacher, "2", "1");
    EXPECT_EQ(second.data.total, 2);
    ASSERT_EQ(second.data.list.size(), 1u);
    EXPECT_EQ(CoursesOf(kRoleTeacher, "3", "1").data.list.size(), 0u);
    // Zero, a negative number, text and an empty value are each refused with 400. The page size
    // stays at a valid 10, so the page number alone can be the cause.
    for (const char* bad : {"0", "-1", "x", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(CoursesOf(kRoleTeacher, bad, "10").code, 400);
    }
}

// Two members enter the same lesson. What belongs to the lesson, the two channel names, must be
// equal for both, and what belongs to a member, the keys, must differ.
TEST(DevServerCourses, EnteringGivesTheChannelsAndTheMembersKeys)
{
    // Taken around both entries, in milliseconds like sysTime. The teacher enters first and the
    // student last, so checking the teacher's time against before and the student's against after
    // brackets the pair.
    const int64_t before = QDateTime::currentMSecsSinceEpoch();
    const EnterCourseRoomResponse teacher = Enter(kRoleTeacher, SeedData::kUpcomingCourse);
    const EnterCourseRoomResponse student = Enter(kRoleStudent, SeedData::kUpcomingCourse);
    const int64_t after = QDateTime::currentMSecsSinceEpoch();
    ASSERT_FALSE(teacher.hasError) << teacher.message;
    ASSERT_FALSE(student.hasError) << student.message;
    auto t = teacher.data;
    auto s = student.data;
    // The expected names are computed from the course uuid alone, which is why every member of a
    // lesson meets in the same channels.
    EXPECT_EQ(t.commChannelId, LessonAccessIssuer::CommChannel(SeedData::kUpcomingCourse));
    EXPECT_EQ(t.signallingChannelId, LessonAccessIssuer::SignallingChannel(SeedData::kUpcomingCourse));
    EXPECT_EQ(s.commChannelId, t.commChannelId);
    EXPECT_EQ(s.signallingChannelId, t.signallingChannelId);
    EXPECT_NE(t.commChannelId, t.signallingChannelId);
    EXPECT_TRUE(IsKey(t.channelKey) && IsKey(t.signalingKey) && IsKey(s.channelKey) && IsKey(s.signalingKey));
    EXPECT_NE(t.signalingKey, s.signalingKey);
    EXPECT_NE(t.channelKey, s.channelKey);
    EXPECT_EQ(t.recordId, 1u);
    EXPECT_GE(t.sysTime, before);
    EXPECT_LE(s.sysTime, after);
    // An account's signalling key stays its own across entries.
    EXPECT_EQ(Enter(kRoleTeacher, SeedData::kUpcomingCourse).data.signalingKey, t.signalingKey);
}

// Three refusals with codes of their own: 150 for a lesson that is over, 404 for an unknown uuid
// and 401 for a bad token. The last request is filled by hand, since Enter sends the token of a
// real login.
TEST(DevServerCourses, EnteringALessonThatIsOverOrUnknownIsRefused)
{
    const EnterCourseRoomResponse ended = Enter(kRoleStudent, SeedData::kEndedCourse);
    EXPECT_TRUE(ended.hasError);
    EXPECT_EQ(ended.code, 150);
    EXPECT_EQ(Enter(kRoleStudent, "no-such-course").code, 404);
    EnterCourseRoomRequest request;
    request.set_token("not-a-token");
    request.set_courseUuid(SeedData::kUpcomingCourse);
    EXPECT_EQ(Parse<EnterCourseRoomResponseEx>(Send<EnterCourseRoomConnect>(request)).code, 401);
}

// Asks two endpoints for the members of one lesson. The first reply is checked against the seed
// and the second against the first, so the two endpoints cannot drift apart unnoticed.
TEST(DevServerCourses, MembersAndTheirRealTimeIds)
{
    const std::string query = "token=" + TokenOf(kRoleStudent) + "&courseUuid=" + SeedData::kUpcomingCourse;
    const auto users = Parse<AllAgoraUserResponseEx>(Get(UrlConfigurator::req_all_agora_user_info, query));
    ASSERT_FALSE(users.hasError) << users.message;
    EXPECT_EQ(users.data.teacher.agoraUid, Seeded(kRoleTeacher).agora_uid);
    EXPECT_EQ(users.data.teacher.name, Seeded(kRoleTeacher).name);
    EXPECT_EQ(users.data.student.agoraUid, Seeded(kRoleStudent).agora_uid);
    EXPECT_EQ(users.data.cc.agoraUid, Seeded(kRoleCourseAdviser).agora_uid);
    EXPECT_EQ(users.data.cr.agoraUid, Seeded(kRoleHeadTeacher).agora_uid);
    EXPECT_EQ(users.data.technical.agoraUid, Seeded(kRoleTechnicalSupport).agora_uid);
    // A lesson without a parent is still a successful reply; the place is shown by the id 0.
    EXPECT_EQ(users.data.parent.agoraUid, 0u);
    // The technical supporter is expected twice, in the single field above and in this list.
    ASSERT_EQ(users.data.tsUserList.size(), 1u);
    EXPECT_EQ(users.data.tsUserList[0].agoraUid, Seeded(kRoleTechnicalSupport).agora_uid);
    ASSERT_EQ(users.data.qcUserList.size(), 1u);
    EXPECT_EQ(users.data.qcUserList[0].name, Seeded(kRoleClassMonitor).name);

    AllAgoraUidRequest request;
    request.set_token(TokenOf(kRoleTeacher));
    request.set_courseUuid(SeedData::kUpcomingCourse);
    const auto uids = Parse<AllAgoraUidResponseEx>(Send<AllAgoraUidConnect>(request)).data;
    EXPECT_EQ(uids.teaAgoraUid, users.data.teacher.agoraUid);
    EXPECT_EQ(uids.stuAgoraUid, users.data.student.agoraUid);
    EXPECT_EQ(uids.ccAgoraUid, users.data.cc.agoraUid);
    EXPECT_EQ(uids.crAgoraUid, users.data.cr.agoraUid);
    EXPECT_EQ(uids.tsAgoraUidList, std::vector<uint32_t>{Seeded(kRoleTechnicalSupport).agora_uid});
    EXPECT_EQ(uids.qcAgoraUidList, std::vector<uint32_t>{Seeded(kRoleClassMonitor).agora_uid});
}

// Finishing changes the lesson, so it runs on a server of its own.
TEST(DevServerCourses, ExtendingAndFinishingALesson)
{
    DevServerProcess server;
    ASSERT_TRUE(server.Start()) << server.Log().toStdString();
    // Tokens are fetched from this server by LogInAt; TokenOf would log in at the shared one.
    const std::string token = LogInAt(server, kRoleTeacher);
    // Finds the path by key in the server's endpoint table and posts the record as JSON. The
    // address is asked of server at each call, so the lambda goes on working after the restart
    // below.
    const auto post = [&](UrlConfigurator::Url key, const auto& record) {
        const QString path = QString::fromStdString(FindEndpoint(key)->path);
        return HttpPostJson(server.Url(path), StructJsonWriter().Serialize(record)).body.toStdString();
    };
    // Fetches the list anew at each call, so a call after the extension sees the new end.
    const auto end_time = [&] {
        const QString path =
            QString::fromStdString(FindEndpoint(UrlConfigurator::req_teacher_course_list)->path);
        const auto list = Parse<CourseListResponseEx>(
            HttpGet(server.Url(path) + "?token=" + QString::fromStdString(token) + "&pageNo=1&pageSize=9")
                .body.toStdString());
        return Find(list, SeedData::kUpcomingCourse)->endTime;
    };
    const std::string before = end_time();

    DelayCourseRequest delay;
    delay.set_token(token);
    delay.set_courseUuid(SeedData::kUpcomingCourse);
    delay.set_overtime(10);
    EXPECT_FALSE(Parse<DelayCourseResponseEx>(post(UrlConfigurator::req_delay_course, delay)).hasError);
    // Both times get the same date, so the difference is that of the times of day in seconds: an
    // end moved from 19:45 to 19:55 gives 600.
    const int64_t moved = LessonMoment("2000-01-01", end_time()) - LessonMoment("2000-01-01", before);
    // Late in the day the end stops at 23:59, so the move may be shorter: from 23:55 it is 4
    // minutes, or 240 seconds, and the second condition accepts it.
    EXPECT_TRUE(moved == 600 || end_time() == "23:59") << before << " -> " << end_time();
    delay.set_overtime(0);
    EXPECT_EQ(Parse<DelayCourseResponseEx>(post(UrlConfigurator::req_delay_course, delay)).code, 400);

    FinishCourseRequest finish;
    finish.set_token(token);
    finish.set_courseUuid(SeedData::kUpcomingCourse);
    const auto finished = Parse<FinishCourseResponseEx>(post(UrlConfigurator::req_finish_course, finish));
    EXPECT_FALSE(finished.hasError);
    // A client whose first finish reply was lost to the network sends it
    // again: the finished lesson takes it as a success too.
    EXPECT_FALSE(Parse<FinishCourseResponseEx>(post(UrlConfigurator::req_finish_course, finish)).hasError);
    EnterCourseRoomRequest enter;
    enter.set_token(token);
    enter.set_courseUuid(SeedData::kUpcomingCourse);
    // The same code 150 that a lesson ended by the clock gives in
    // EnteringALessonThatIsOverOrUnknownIsRefused.
    EXPECT_EQ(Parse<EnterCourseRoomResponseEx>(post(UrlConfigurator::req_enter_course_room, enter)).code,
              150);

    // A new start of the server has the lesson ahead again.
    ASSERT_TRUE(server.Stop());
    ASSERT_TRUE(server.Start()) << server.Log().toStdString();
    // The restarted server gets a fresh login; the token taken before the stop is not used again.
    enter.set_token(LogInAt(server, kRoleTeacher));
    EXPECT_FALSE(
        Parse<EnterCourseRoomResponseEx>(post(UrlConfigurator::req_enter_course_room, enter)).hasError);
}

// The lesson is placed by the server's clock, pinned here; late in the day
// it is moved back so it ends by 23:59 (a lesson never runs past midnight).
TEST(DevServerCourses, ThePinnedClockPlacesTheLesson)
{
    // The lesson zone is eight hours ahead of UTC. In the first row 16:30 UTC is 00:30 on the next
    // day, and the lesson runs 45 minutes from 00:34. In the second, 23:54 plus 45 minutes would
    // pass midnight, so the end becomes 23:59 and the start 23:14, which is before now. The ended
    // lesson lies on the day before, 29 February in that leap year.
    const struct {
        int64_t now;  // UTC
        const char* date;
        const char* start;
        const char* end;
        const char* ended_date;
    } cases[] = {
        {1709310600, "2024-03-02", "00:34", "01:19", "2024-03-01"},  // 00:30 in the lesson zone
        {1709308200, "2024-03-01", "23:14", "23:59", "2024-02-29"},  // 23:50 in the lesson zone
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        // One server for each row, because the clock is pinned by an argument of the start.
        DevServerProcess server;
        ASSERT_TRUE(server.Start({"--now", QString::number(c.now)})) << server.Log().toStdString();
        const QString path =
            QString::fromStdString(FindEndpoint(UrlConfigurator::req_teacher_course_list)->path);
        const QString query =
            "?pageNo=1&pageSize=9&token=" + QString::fromStdString(LogInAt(server, kRoleTeacher));
        const auto list = Parse<CourseListResponseEx>(HttpGet(server.Url(path) + query).body.toStdString());
        const Course* upcoming = Find(list, SeedData::kUpcomingCourse);
        const Course* ended = Find(list, SeedData::kEndedCourse);
        ASSERT_TRUE(upcoming && ended);
        EXPECT_EQ(upcoming->courseDate, c.date);
        EXPECT_EQ(upcoming->startTime, c.start);
        EXPECT_EQ(upcoming->endTime, c.end);
        EXPECT_EQ(ended->courseDate, c.ended_date);
    }
}

}  // namespace
}  // namespace velqo::test
