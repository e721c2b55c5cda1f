// Who may end, extend and record a lesson: every role against the finish,
// delay and recording endpoints; the teacher's finish ends the lesson for
// everyone, another member's only for that member while the teacher is in
// the lesson, and for everyone when no teacher is.

#include "tests/devserver/devserver_calls.h"

#include "tools/devserver/endpoint_table.h"

#include "libbedrock/api/course_room_records.h"
#include "libbedrock/api/recording_records.h"
#include "libcomms/struct_json_writer.h"

#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>

#include <map>
#include <string>

namespace velqo::test {
namespace {

enum class Call { kFinish, kDelay, kRecordStart, kRecordStop, kRecordUpload };

// A server of the test's own with every seeded member logged in.
class Lesson {
public:
    Lesson()
    {
        EXPECT_TRUE(server_.Start()) << server_.Log().toStdString();
        for (int role = kRoleTeacher; role <= kRoleTechnicalSupport; ++role)
            tokens_[role] = LogInAt(server_, role);
    }

    const std::string& Token(int role) { return tokens_[role]; }

    // The envelope's code of the role's call about the upcoming lesson.
    int Code(int role, Call call)
    {
        const std::string course = SeedData::kUpcomingCourse;
        switch (call) {
            case Call::kFinish: {
                FinishCourseRequest finish;
                finish.set_token(Token(role));
                finish.set_courseUuid(course);
                return Post(UrlConfigurator::req_finish_course, StructJsonWriter().Serialize(finish));
            }
            case Call::kDelay: {
                DelayCourseRequest delay;
                delay.set_token(Token(role));
                delay.set_courseUuid(course);
                delay.set_overtime(1);
                return Post(UrlConfigurator::req_delay_course, StructJsonWriter().Serialize(delay));
            }
            case Call::kRecordStart: {
                StartRecordRequest start;
                start.set_token(Token(role));
                start.set_courseUuid(course);
                return Post(UrlConfigurator::req_startrecord, StructJsonWriter().Serialize(start));
            }
            case Call::kRecordStop: {
                StopRecordRequest stop;
                stop.set_token(Token(role));
                stop.set_courseUuid(course);
                return Post(UrlConfigurator::req_stoprecord, StructJsonWriter().Serialize(stop));
            }
            case Call::kRecordUpload:
                return Upload(role, course);
        }
        return -1;
    }

    int Enter(int role)
    {
        EnterCourseRoomRequest enter;
        enter.set_token(Token(role));
        enter.set_courseUuid(SeedData::kUpcomingCourse);
        return Post(UrlConfigurator::req_enter_course_room, StructJsonWriter().Serialize(enter));
    }

    // The teacher's client in the lesson: entered, and keeping the heartbeat
    // channel.
    void TeacherIn()
    {
        ASSERT_EQ(Enter(kRoleTeacher), 200);
        heartbeat_.connectToHost(QStringLiteral("127.0.0.1"), server_.HeartbeatPort());
        ASSERT_TRUE(heartbeat_.waitForConnected(5000));
        heartbeat_.write(QByteArray::fromStdString("{\"type\":2,\"userMark\":\"m\",\"token\":\"" +
                                                   Token(kRoleTeacher) + "\"}"));
        // The answer tells that the heartbeat was read.
        ASSERT_TRUE(heartbeat_.waitForReadyRead(5000));
    }

private:
    static int CodeOf(const ExchangeOutcome& outcome)
    {
        return QJsonDocument::fromJson(outcome.body).object().value(QStringLiteral("code")).toInt(-1);
    }

    int Post(UrlConfigurator::Url key, const std::string& body)
    {
        const QString path = QString::fromStdString(FindEndpoint(key)->path);
        return CodeOf(HttpPostJson(server_.Url(path), body));
    }

    int Upload(int role, const std::string& course)
    {
        auto* parts = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        const auto add = [parts](const QString& disposition, const QByteArray& body) {
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentDispositionHeader, disposition);
            part.setBody(body);
            parts->append(part);
        };
        add(QStringLiteral("form-data; name=\"token\""), QByteArray::fromStdString(Token(role)));
        add(QStringLiteral("form-data; name=\"courseUuid\""), QByteArray::fromStdString(course));
        add(QStringLiteral("form-data; name=\"file\"; filename=\"lesson.db\""), "board messages");
        const QString path =
            QString::fromStdString(FindEndpoint(UrlConfigurator::req_upload_record_file)->path);
        // As the client does, the form's token rides in the address too.
        return CodeOf(NetworkExchange::PostMultipart(
            QUrl(server_.Url(path) + "?token=" + QString::fromStdString(Token(role))), parts));
    }

    DevServerProcess server_;
    std::map<int, std::string> tokens_;
    QTcpSocket heartbeat_;
};

TEST(DevServerLessonRights, EachRoleOnTheFinishDelayAndRecordingEndpoints)
{
    Lesson lesson;
    ASSERT_NO_FATAL_FAILURE(lesson.TeacherIn());
    // 200: answered; 403: refused. The finishes of the other members come
    // while the teacher is in, so none of them ends the lesson for the
    // teacher; the teacher's own comes last.
    const struct {
        int role;
        int finish, delay, record;
    } cases[] = {
        {kRoleStudent, 200, 403, 403},          {kRoleClassMonitor, 403, 200, 403},
        {kRoleCourseAdviser, 200, 200, 403},    {kRoleHeadTeacher, 200, 200, 403},
        {kRoleTechnicalSupport, 403, 200, 403}, {kRoleTeacher, 200, 200, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("role " + std::to_string(c.role));
        EXPECT_EQ(lesson.Code(c.role, Call::kDelay), c.delay);
        EXPECT_EQ(lesson.Code(c.role, Call::kRecordStart), c.record);
        EXPECT_EQ(lesson.Code(c.role, Call::kRecordStop), c.record);
        EXPECT_EQ(lesson.Code(c.role, Call::kRecordUpload), c.record);
        if (c.role != kRoleTeacher) {
            EXPECT_EQ(lesson.Code(c.role, Call::kFinish), c.finish);
            // A finish ends the lesson for its sender alone; a refused one
            // changes nothing.
            EXPECT_EQ(lesson.Enter(c.role), c.finish == 200 ? 150 : 200);
            EXPECT_EQ(lesson.Enter(kRoleTeacher), 200);
        }
    }
    EXPECT_EQ(lesson.Code(kRoleTeacher, Call::kFinish), 200);
    for (int role = kRoleTeacher; role <= kRoleTechnicalSupport; ++role)
        EXPECT_EQ(lesson.Enter(role), 150) << "role " << role;
}

// With no teacher in the lesson (never entered, or its client gone) a
// member's finish ends it for everyone, as when its time is up.
TEST(DevServerLessonRights, WithoutTheTeacherAMembersFinishEndsTheLesson)
{
    for (const bool entered : {false, true}) {
        SCOPED_TRACE(entered ? "entered without a heartbeat" : "never entered");
        Lesson lesson;
        if (entered)
            ASSERT_EQ(lesson.Enter(kRoleTeacher), 200);
        ASSERT_EQ(lesson.Enter(kRoleStudent), 200);
        EXPECT_EQ(lesson.Code(kRoleStudent, Call::kFinish), 200);
        EXPECT_EQ(lesson.Enter(kRoleTeacher), 150);
        EXPECT_EQ(lesson.Enter(kRoleCourseAdviser), 150);
    }
}

}  // namespace
}  // namespace velqo::test
