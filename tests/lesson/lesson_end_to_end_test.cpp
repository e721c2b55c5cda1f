// A whole lesson on one machine: a private broker, devserver provisioning
// it, and two real clients, a teacher and a student, each driven as its user
// would: log in, enter the lesson from the home page, hold it, and end it.
// MIROLAN_LESSON_SHOTS=<folder> keeps the pictures of both classrooms.
#include "tests/lesson/lesson_client.h"

#include "tools/devserver/seed_data.h"

#include "tests/support/dev_server_process.h"
#include "tests/support/mosquitto_broker.h"
#include "tests/support/test_environment.h"

#include <QDir>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace velqo::test {
namespace {

constexpr char kClassroom[] = "velqo::ClassroomWidget";
constexpr char kMainWindow[] = "velqo::MainWindow";

QString ShotFolder()
{
    const QString kept = qEnvironmentVariable("MIROLAN_LESSON_SHOTS");
    if (kept.isEmpty())
        return TestEnvironment::MakeFolder(QStringLiteral("shots"));
    QDir().mkpath(kept);
    return kept;
}

class LessonEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_ = TestEnvironment::MakeFolder(QStringLiteral("lesson"));
        ASSERT_TRUE(broker_.Start()) << broker_.Error();
        const QStringList broker{QStringLiteral("--broker"), QString::fromStdString(broker_.Address()),
                                 QStringLiteral("--broker-admin-file"),
                                 QString::fromStdString(broker_.AdminFile())};
        // The client keeps its heartbeat on the backend's fixed port. When
        // another devserver holds it, that one answers the heartbeats.
        if (!server_.Start(broker + QStringList{QStringLiteral("--heartbeat-port"), QStringLiteral("30000")}))
            ASSERT_TRUE(server_.Start(broker)) << server_.Log().toStdString();
    }

    // Starts the role's client and logs its seeded account in.
    void LogIn(LessonClient& client, int role)
    {
        ASSERT_TRUE(client.Start(server_, QString::fromStdString(broker_.Address())))
            << client.Output().toStdString();
        const SeedAccount& account = SeedData::AccountOf(role);
        ASSERT_TRUE(client.Command(QStringLiteral("login %1 %2").arg(account.account, account.password)))
            << client.LastDetail().toStdString() << client.Output().toStdString();
        ASSERT_TRUE(client.Command(QStringLiteral("wait-visible ") + kMainWindow))
            << client.Output().toStdString();
    }

    // "进入教室" on the home page, through the page bridge, to the classroom.
    void Enter(LessonClient& client)
    {
        ASSERT_TRUE(client.Command(
            QStringLiteral("page-click button.enter[data-course=\"%1\"]").arg(SeedData::kUpcomingCourse)))
            << client.LastDetail().toStdString() << client.Output().toStdString();
        ASSERT_TRUE(client.Command(QStringLiteral("wait-visible ") + kClassroom))
            << client.Output().toStdString();
        EXPECT_TRUE(client.Command(QStringLiteral("wait-hidden ") + kMainWindow))
            << client.Output().toStdString();
        EXPECT_TRUE(
            client.Output().contains(QRegularExpression("modal velqo::(Student)?ClassroomEnterWidget")))
            << "the entering dialog ran";
    }

    QImage Grab(LessonClient& client, const char* widget, const QString& name)
    {
        const QString file = shots_ + QLatin1Char('/') + name + QStringLiteral(".png");
        EXPECT_TRUE(client.Command(QStringLiteral("grab %1 %2").arg(QLatin1String(widget), file)))
            << client.LastDetail().toStdString();
        return QImage(file);
    }

    QString root_;
    QString shots_ = ShotFolder();
    MosquittoBroker broker_;
    DevServerProcess server_;
};

TEST_F(LessonEndToEnd, TeacherAndStudentHoldALessonAndReturnToTheirMainWindows)
{
    LessonClient teacher(root_, QStringLiteral("teacher"), 0);
    LessonClient student(root_, QStringLiteral("student"), 1);
    LogIn(teacher, 0);
    LogIn(student, 1);
    Enter(teacher);
    Enter(student);
    // Both joined the lesson's signalling channel on the broker.
    EXPECT_TRUE(teacher.WaitForOutput(QStringLiteral("OnChannelJoin => code:0")))
        << teacher.Output().toStdString();
    EXPECT_TRUE(student.WaitForOutput(QStringLiteral("OnChannelJoin => code:0")))
        << student.Output().toStdString();

    const QImage teacher_room = Grab(teacher, kClassroom, QStringLiteral("teacher-classroom"));
    const QImage student_room = Grab(student, kClassroom, QStringLiteral("student-classroom"));
    EXPECT_FALSE(teacher_room.isNull());
    EXPECT_FALSE(student_room.isNull());

    // Leaving: each classroom window closes and its main window comes back.
    for (LessonClient* client : {&teacher, &student}) {
        SCOPED_TRACE(client->Name().toStdString());
        ASSERT_TRUE(client->Command(QStringLiteral("close ") + kClassroom));
        EXPECT_TRUE(client->Command(QStringLiteral("wait-visible ") + kMainWindow))
            << client->Output().toStdString();
        EXPECT_TRUE(client->Command(QStringLiteral("wait-hidden ") + kClassroom))
            << client->Output().toStdString();
    }
    // Closing the main window (answered yes) ends each client normally.
    for (LessonClient* client : {&teacher, &student}) {
        SCOPED_TRACE(client->Name().toStdString());
        ASSERT_TRUE(client->Command(QStringLiteral("invoke %1 OnCloseWidget").arg(kMainWindow)));
        const int code = client->WaitForExit(5000);
        if (code != 0 && client->Command("windows"))
            ADD_FAILURE() << "still open: " << client->LastDetail().toStdString();
        EXPECT_EQ(code, 0) << client->Output().toStdString();
    }
}

}  // namespace
}  // namespace velqo::test
