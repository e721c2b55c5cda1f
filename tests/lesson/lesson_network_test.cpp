// A lesson through what a home network does to it, in the namespace lab:
// the broker and devserver on the public side, the teacher behind one home
// router and the student behind the other. The student's link goes silent
// and comes back, and its machine moves to a new address; what is sent
// meanwhile arrives once, and nobody clicks to come back.
// MIROLAN_LESSON_SHOTS=<folder> keeps the pictures and logs.
#include "tests/lesson/lesson_room.h"

#include "tools/devserver/seed_data.h"

#include "tests/support/network_lab_test.h"
#include "tests/support/test_environment.h"
#include "tests/support/tls_certificates.h"
#include "tests/support/wait_until.h"

#include <QElapsedTimer>
#include <QImage>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace velqo::test {
namespace {

constexpr char kReconnectWindow[] = "velqo::NetworkReconnectWidget";
constexpr char kChatPage[] = "velqo::WebChatWidget";

uint32_t UidOf(int role)
{
    return SeedData::AccountOf(role).agora_uid;
}

// Pixels that differ between two pictures of one board.
int ChangedPixels(const QImage& before, const QImage& after)
{
    if (before.size() != after.size())
        return before.width() * before.height();
    const QImage a = before.convertToFormat(QImage::Format_RGB32);
    const QImage b = after.convertToFormat(QImage::Format_RGB32);
    int changed = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            changed += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return changed;
}

class LessonNetwork : public NetworkLabTest {
protected:
    void SetUp() override
    {
        NetworkLabTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        LabPlaces places;
        std::string error;
        ASSERT_TRUE(PlacesInLab(lab_, certificates_, NetworkLab::kHomeB, NetworkLab::kHomeA, &places, &error))
            << error;
        room_.PlaceInLab(places);
    }

    void TearDown() override
    {
        KeepClientLogs(shots_, {&room_.Teacher(), &room_.Student()}, QStringLiteral("-network"));
    }

    // How often the line shows on the client's chat page; -1 when the page
    // could not be read.
    static int TimesShown(LessonClient& client, const QString& line)
    {
        if (!client.Command(QStringLiteral("page-text %1 #chat").arg(kChatPage)))
            return -1;
        return client.LastDetail().count(line);
    }
    static bool ShowsWithin(LessonClient& client, const QString& line, int timeout_ms)
    {
        QElapsedTimer clock;
        clock.start();
        do {
            if (TimesShown(client, line) > 0)
                return true;
            QThread::msleep(50);
        } while (clock.elapsed() < timeout_ms);
        return false;
    }
    // The own lines the client's page marks as not delivered.
    static QString Undelivered(LessonClient& client)
    {
        if (!client.Command(QStringLiteral("page-text %1 .line.undelivered").arg(kChatPage)))
            return QStringLiteral("(page not read)");
        return client.LastDetail();
    }
    static bool Say(LessonClient& client, const QString& line)
    {
        return client.Command(QStringLiteral("type velqo::ChatWidget/velqo::TextEditEx ") + line) &&
               client.Command(QStringLiteral("click velqo::ChatWidget 发送"));
    }
    QImage Board(LessonClient& client, const QString& name)
    {
        return GrabInto(client, QStringLiteral("velqo::PaintWidget"), shots_, name);
    }

    TlsCertificates certificates_;
    QString shots_ = LessonShotFolder();
    LessonRoom room_{TestEnvironment::MakeFolder(QStringLiteral("lesson"))};
};

// One lesson, the student's network failing in turn as a home network
// does; each case starts from the lesson as the one before left it.
TEST_F(LessonNetwork, WhatTheStudentsNetworkDoesIsBridgedWithoutAClick)
{
    QString error;
    ASSERT_TRUE(room_.Open(&error) && room_.GrantStudentPen(&error)) << error.toStdString();
    LessonClient& teacher = room_.Teacher();
    LessonClient& student = room_.Student();
    const QString student_left = QStringLiteral("OnUserLeave => uid:%1").arg(UidOf(1));
    const QString student_back = QStringLiteral("OnUserJoin => uid:%1").arg(UidOf(1));

    struct Case {
        const char* what;
        std::function<void()> run;
    };
    const std::vector<Case> cases = {
        {"the student's link drops everything silently for 25 s: both sides find it within 15 s, the "
         "student's window comes and goes by itself, and the teacher's line sent meanwhile arrives once",
         [&] {
             const int teacher_from = teacher.Output().size();
             const int student_from = student.Output().size();
             QElapsedTimer clock;
             ASSERT_TRUE(lab_.ShapeUplink(NetworkLab::kRouterA, 0, 1.0)) << lab_.Error();
             clock.start();
             // Said before the student's client knows: it cannot be
             // delivered, and its page says so until it is.
             ASSERT_TRUE(Say(student, QStringLiteral("老师我这边好像断了")));
             ASSERT_TRUE(teacher.WaitForOutput(student_left, 30000, teacher_from));
             EXPECT_LT(clock.elapsed(), 15000) << "the teacher found the student gone late";
             // Found within 15 s, then the grace of 5 s.
             ASSERT_TRUE(student.WaitForOutput(QStringLiteral("OnLogout => code:102"), 30000, student_from));
             EXPECT_LT(clock.elapsed(), 20000) << "the student found its link dead late";
             ASSERT_TRUE(
                 student.WaitForOutput(QStringLiteral("modal ") + kReconnectWindow, 10000, student_from));
             GrabInto(student, QString::fromLatin1(kReconnectWindow), shots_,
                      QStringLiteral("student-reconnect-window"));
             EXPECT_TRUE(WaitUntil(
                 [&] { return Undelivered(student).contains(QStringLiteral("老师我这边好像断了")); }, 10000))
                 << Undelivered(student).toStdString();
             QThread::msleep(500);  // the page painted with its mark
             GrabInto(student, QString::fromLatin1(kChatPage), shots_,
                      QStringLiteral("student-undelivered-line"));
             ASSERT_TRUE(Say(teacher, QStringLiteral("等你回来再讲第二题")));
             QThread::msleep(static_cast<unsigned long>(std::max<qint64>(0, 25000 - clock.elapsed())));
             ASSERT_TRUE(lab_.ShapeUplink(NetworkLab::kRouterA, 0, 0)) << lab_.Error();
             clock.restart();
             // The background tries come every 5 s, each with the engine's
             // own back-off: back well within 20 s, the window closed.
             EXPECT_TRUE(student.WaitForOutput(QStringLiteral("OnLogin => code:0"), 20000, student_from));
             EXPECT_TRUE(student.Command(QStringLiteral("wait-hidden ") + kReconnectWindow, 5000));
             EXPECT_TRUE(teacher.WaitForOutput(student_back, 15000, teacher_from));
             EXPECT_TRUE(ShowsWithin(student, QStringLiteral("等你回来再讲第二题"), 10000));
             EXPECT_TRUE(ShowsWithin(teacher, QStringLiteral("老师我这边好像断了"), 10000));
             EXPECT_TRUE(WaitUntil([&] { return Undelivered(student).isEmpty(); }, 10000))
                 << "the line went, its mark stayed: " << Undelivered(student).toStdString();
             // Whatever the broker or the teacher's client hands over again
             // later is dropped.
             QThread::msleep(2000);
             EXPECT_EQ(TimesShown(student, QStringLiteral("等你回来再讲第二题")), 1);
             EXPECT_EQ(TimesShown(teacher, QStringLiteral("老师我这边好像断了")), 1);
             EXPECT_TRUE(Undelivered(teacher).isEmpty()) << Undelivered(teacher).toStdString();
             EXPECT_FALSE(
                 student.Output().mid(student_from).contains(QStringLiteral("click ") + kReconnectWindow));
         }},
        {"the student's machine moves to a new subnet: its line and its stroke reach the teacher within "
         "3 s",
         [&] {
             const QImage before = Board(teacher, QStringLiteral("teacher-before-move"));
             ASSERT_FALSE(before.isNull());
             QElapsedTimer clock;
             ASSERT_FALSE(lab_.MoveHome(NetworkLab::kHomeA).empty()) << lab_.Error();
             clock.start();
             ASSERT_TRUE(Say(student, QStringLiteral("我换了网络")));
             ASSERT_TRUE(student.Command(QStringLiteral("drag velqo::PaintWidget 120 320 460 420")));
             EXPECT_TRUE(ShowsWithin(teacher, QStringLiteral("我换了网络"), 3000 - clock.elapsed()))
                 << "after " << clock.elapsed() << " ms";
             int changed = 0;
             while (changed == 0 && clock.elapsed() < 3000) {
                 const QImage now = Board(teacher, QStringLiteral("teacher-after-move"));
                 changed = now.isNull() ? 0 : ChangedPixels(before, now);
             }
             EXPECT_GT(changed, 0) << "the student's stroke did not reach the teacher within 3 s";
             EXPECT_TRUE(Undelivered(student).isEmpty()) << Undelivered(student).toStdString();
             EXPECT_EQ(TimesShown(teacher, QStringLiteral("我换了网络")), 1);
         }},
        {"the broker is away for 6 s: both windows come and go by themselves within 15 s of its return, and "
         "the lesson goes on",
         [&] {
             const int teacher_from = teacher.Output().size();
             const int student_from = student.Output().size();
             QElapsedTimer clock;
             room_.Broker().Stop();
             clock.start();
             for (LessonClient* client : {&teacher, &student})
                 ASSERT_TRUE(client->WaitForOutput(QStringLiteral("modal ") + kReconnectWindow, 30000,
                                                   client == &teacher ? teacher_from : student_from))
                     << client->Name().toStdString();
             QThread::msleep(static_cast<unsigned long>(std::max<qint64>(0, 6000 - clock.elapsed())));
             bool started = false;
             ASSERT_TRUE(lab_.Inside(NetworkLab::kPublic, [&] { started = room_.Broker().Start(); }));
             ASSERT_TRUE(started) << room_.Broker().Error();
             clock.restart();
             for (LessonClient* client : {&teacher, &student}) {
                 const int from = client == &teacher ? teacher_from : student_from;
                 EXPECT_TRUE(client->WaitForOutput(QStringLiteral("OnLogin => code:0"), 15000, from))
                     << client->Name().toStdString();
                 EXPECT_TRUE(client->Command(QStringLiteral("wait-hidden ") + kReconnectWindow, 5000));
             }
             EXPECT_LT(clock.elapsed(), 15000);
             ASSERT_TRUE(Say(teacher, QStringLiteral("继续上课")));
             EXPECT_TRUE(ShowsWithin(student, QStringLiteral("继续上课"), 10000));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.run();
        if (HasFatalFailure())
            return;
    }
    // The board and the chat as the lesson left them. Not the call: a
    // widget's picture holds none of the video the engine paints into the
    // tiles' own windows (an own tile shows black), this lab gives the call
    // no way between the homes (the other's tile shows no video and no
    // sound), and the title bar's network icon keeps the cross of the
    // broker's absence until the call, back in, reports again.
    GrabInto(teacher, QString::fromLatin1(LessonRoom::kClassroom), shots_, QStringLiteral("teacher-network"));
    GrabInto(student, QString::fromLatin1(LessonRoom::kClassroom), shots_, QStringLiteral("student-network"));
}

}  // namespace
}  // namespace velqo::test
