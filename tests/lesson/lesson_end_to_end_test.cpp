// A whole lesson on one machine: a private broker, devserver provisioning
// it, and two real clients, a teacher and a student, each driven as its user
// would: log in, enter the lesson from the home page, hold it, and end it.
// MIROLAN_LESSON_SHOTS=<folder> keeps the pictures of both classrooms.
#include "tests/lesson/lesson_room.h"
#include "tests/lesson/own_screen.h"

#include "libbedrock/password_hash.h"
#include "libbedrock/time_stamps.h"
#include "platform/sigsdk/signal_topics.h"
#include "tools/devserver/dev_store.h"
#include "tools/devserver/lesson_access.h"
#include "tools/devserver/seed_data.h"
#include "tools/devserver/server_context.h"
#include "product_version.h"

#include "tests/support/raw_mqtt_client.h"
#include "tests/support/resident_memory.h"
#include "tests/support/test_environment.h"
#include "tests/support/wait_until.h"
#include "tests/support/tls_certificates.h"
#include "tests/support/window_manager.h"
#include "tests/support/wire_mqtt_client.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QRegularExpression>

#include <gtest/gtest.h>
#include <mqtt_protocol.h>

#include <algorithm>
#include <initializer_list>
#include <iostream>
#include <memory>
#include <signal.h>
#include <string>
#include <utility>
#include <vector>

namespace velqo::test {
namespace {

constexpr const char* kClassroom = LessonRoom::kClassroom;
constexpr const char* kMainWindow = LessonRoom::kMainWindow;
constexpr int kSupportRole = 5;

// The system's own name of this machine's system (os-release's PRETTY_NAME).
QString MachineSystemName()
{
    QFile file(QStringLiteral("/etc/os-release"));
    file.open(QIODevice::ReadOnly);
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("PRETTY_NAME=")))
            return line.mid(12).remove(QLatin1Char('"'));
    return QString();
}

// A board as a coarse grid of cells with ink: boards of other sizes show
// the same drawing scaled, so they are compared cell by cell.
constexpr int kGridColumns = 48;
constexpr int kGridRows = 30;
using InkGrid = std::vector<std::vector<bool>>;

InkGrid GridOf(const QImage& board)
{
    InkGrid grid(kGridRows, std::vector<bool>(kGridColumns, false));
    const QImage image = board.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128)
                grid[y * kGridRows / image.height()][x * kGridColumns / image.width()] = true;
        }
    }
    return grid;
}

int InkCells(const InkGrid& grid)
{
    int count = 0;
    for (const auto& row : grid)
        count += static_cast<int>(std::count(row.begin(), row.end(), true));
    return count;
}

// Cells with ink in one grid that have none in the other, at the same place
// or next to it (scaling moves an edge by up to a cell).
int UnmatchedCells(const InkGrid& from, const InkGrid& to)
{
    int unmatched = 0;
    for (int r = 0; r < kGridRows; ++r) {
        for (int c = 0; c < kGridColumns; ++c) {
            if (!from[r][c])
                continue;
            bool near = false;
            for (int dr = -1; dr <= 1 && !near; ++dr) {
                for (int dc = -1; dc <= 1 && !near; ++dc) {
                    const int rr = r + dr;
                    const int cc = c + dc;
                    near = rr >= 0 && rr < kGridRows && cc >= 0 && cc < kGridColumns && to[rr][cc];
                }
            }
            unmatched += !near;
        }
    }
    return unmatched;
}

// How far two boards differ: ink of either that the other lacks.
int BoardDifference(const QImage& first, const QImage& second)
{
    if (first.isNull() || second.isNull())
        return kGridColumns * kGridRows;
    const InkGrid a = GridOf(first);
    const InkGrid b = GridOf(second);
    return UnmatchedCells(a, b) + UnmatchedCells(b, a);
}

class LessonEndToEnd : public ::testing::Test {
protected:
    // Whether the client's chat page comes to show the line.
    static bool PageShows(LessonClient& client, const QString& line)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            if (client.Command(QStringLiteral("page-text velqo::WebChatWidget #chat")) &&
                client.LastDetail().contains(line))
                return true;
            QThread::msleep(100);
        }
        return false;
    }

    QImage Grab(LessonClient& client, const char* widget, const QString& name)
    {
        const QImage picture = GrabInto(client, QLatin1String(widget), shots_, name);
        EXPECT_FALSE(picture.isNull()) << client.LastDetail().toStdString();
        return picture;
    }

    // Grabs the client's board until it shows what wanted shows: the cells
    // of ink that only one of them has, 0 once they agree.
    int DifferenceOnceSettled(LessonClient& client, const QImage& wanted, const QString& name)
    {
        int difference = -1;
        for (int attempt = 0; attempt < 100; ++attempt) {
            difference = BoardDifference(wanted, Grab(client, "velqo::PaintWidget", name));
            if (difference == 0)
                break;
            QThread::msleep(100);
        }
        return difference;
    }

    // The teacher's board once the student's shows the same: where each
    // drew a stroke, the other's comes a moment later (the last grab when
    // they never agree, which the caller's check then shows).
    QImage BoardBothShow(const QString& name)
    {
        QImage board;
        for (int attempt = 0; attempt < 100; ++attempt) {
            board = Grab(room_.Teacher(), "velqo::PaintWidget", name + QStringLiteral("-teacher"));
            const QImage student =
                Grab(room_.Student(), "velqo::PaintWidget", name + QStringLiteral("-student"));
            if (BoardDifference(board, student) == 0)
                break;
            QThread::msleep(100);
        }
        return board;
    }

    // The teacher draws a rectangle (the shape tool's rectangle, a drag
    // "x1 y1 x2 y2") and the student's board comes to show it: the teacher's
    // board, or a null picture when it was not drawn or never shown.
    QImage RectangleBothSee(const QString& drag, const QString& name)
    {
        LessonClient& teacher = room_.Teacher();
        if (!teacher.Command(QStringLiteral("click-radio velqo::ToolBarWidget 2")) ||
            !teacher.Command(QStringLiteral("invoke velqo::ToolBarWidget OnSuspendChangedIndex 2 1")) ||
            !teacher.Command(QStringLiteral("drag velqo::PaintWidget ") + drag))
            return QImage();
        const QImage drawn = Grab(teacher, "velqo::PaintWidget", QStringLiteral("teacher-") + name);
        const int difference =
            DifferenceOnceSettled(room_.Student(), drawn, QStringLiteral("student-") + name);
        return difference == 0 ? drawn : QImage();
    }

    // The teacher grants the board; the student takes the pen, and so does
    // the teacher.
    bool GrantAndTakePens(QString* error)
    {
        return room_.GrantStudentPen(error) && room_.StartDrawing(error);
    }

    // The teacher closes its classroom with "✕", the student sees it go, and
    // the teacher enters again up to its tool bar: the teacher's output
    // offset from before it left, or -1 with the reason.
    int TeacherLeavesAndEntersAgain(QString* error)
    {
        LessonClient& teacher = room_.Teacher();
        LessonClient& student = room_.Student();
        const int left_at = teacher.Output().size();
        if (!teacher.Command(QStringLiteral("close ") + kClassroom) ||
            !teacher.Command(QStringLiteral("wait-visible ") + kMainWindow) ||
            !student.WaitForOutput(QStringLiteral("OnUserLeave => uid:10001"))) {
            *error = QStringLiteral("the teacher did not leave: ") + student.Output();
            return -1;
        }
        if (!room_.Enter(teacher, error))
            return -1;
        if (!teacher.WaitForOutput(QStringLiteral("OnChannelJoin => code:0"), 60000, left_at) ||
            !teacher.Command(QStringLiteral("wait-enabled velqo::ToolBarWidget"))) {
            *error = QStringLiteral("the teacher's classroom did not open again");
            return -1;
        }
        return left_at;
    }

    void BothDrawThroughAnOutage(const char* grace_ms, bool asked);

    // The lesson opened with the signalling's reconnect grace of grace_ms.
    bool OpenWithGrace(const char* grace_ms, QString* error)
    {
        qputenv("MIROLAN_SIGNAL_GRACE_MS", grace_ms);
        const bool opened = room_.Open(error);
        qunsetenv("MIROLAN_SIGNAL_GRACE_MS");
        return opened;
    }

    // "再试一次" on both reconnect windows, until each is in the channel again.
    // A window the lesson's own tries closed already needs no click.
    void TryAgainBoth()
    {
        for (LessonClient* client : {&room_.Teacher(), &room_.Student()}) {
            SCOPED_TRACE(client->Name().toStdString());
            const int from = std::max(0, static_cast<int>(client->Output().lastIndexOf(
                                             QStringLiteral("modal velqo::NetworkReconnectWidget"))));
            if (!client->Command(QStringLiteral("click velqo::NetworkReconnectWidget 再试一次")))
                ASSERT_TRUE(client->Command(QStringLiteral("wait-hidden velqo::NetworkReconnectWidget")))
                    << client->LastDetail().toStdString();
            EXPECT_TRUE(client->WaitForOutput(QStringLiteral("OnChannelJoin => code:0"), 30000, from))
                << client->Output().toStdString();
        }
    }

    // Each client is told "已下课!" and is back at its main window.
    static void ExpectLessonOverFor(std::initializer_list<LessonClient*> clients)
    {
        for (LessonClient* client : clients) {
            SCOPED_TRACE(client->Name().toStdString());
            EXPECT_TRUE(client->WaitForOutput(QStringLiteral("MessageWidget 已下课!"), 30000))
                << client->Output().toStdString();
            EXPECT_TRUE(client->Command(QStringLiteral("wait-visible ") + kMainWindow))
                << client->Output().toStdString();
        }
    }

    static constexpr char kStaffWindow[] = "velqo::TechnicalSupportClassroomWidget";
    // Technical support logged in and entered, its lesson window shown.
    bool SupportEnters(LessonClient& support, QString* error)
    {
        if (!room_.LogIn(support, kSupportRole, error) || !room_.Enter(support, error))
            return false;
        if (support.Command(QStringLiteral("wait-visible ") + QLatin1String(kStaffWindow)))
            return true;
        *error = QStringLiteral("no support window: ") + support.Output();
        return false;
    }

    // The lesson open with both cameras on, and technical support entered
    // on a screen of its own (what its tiles show is read from there, never
    // from a window of another client over them), in the call.
    bool SupportJoinsOnItsOwnScreen(QString* error)
    {
        if (!support_screen_.Start()) {
            *error = QStringLiteral("no screen for support: ") + support_screen_.Error();
            return false;
        }
        support_.SetEnvironment(QStringLiteral("DISPLAY"), support_screen_.Display());
        if (!room_.Open(error) || !room_.SetCameras(true, error) || !SupportEnters(support_, error))
            return false;
        if (support_.WaitForOutput(QStringLiteral("OnJoinAVChannel"), 30000))
            return true;
        *error = QStringLiteral("support not in the call: ") + support_.Output();
        return false;
    }

    void GrabClassrooms(const QString& name)
    {
        Grab(room_.Teacher(), kClassroom, name + QStringLiteral("_teacher"));
        Grab(room_.Student(), kClassroom, name + QStringLiteral("_student"));
    }

    // The clients' output stays beside the pictures, to be read.
    void TearDown() override { KeepClientLogs(shots_, {&room_.Teacher(), &room_.Student()}); }

    QString shots_ = LessonShotFolder();
    LessonRoom room_{TestEnvironment::MakeFolder(QStringLiteral("lesson"))};
    // Technical support on a screen of its own, for the cases that read its tiles.
    OwnScreen support_screen_;
    LessonClient support_{TestEnvironment::MakeFolder(QStringLiteral("support")), QStringLiteral("support"),
                          kSupportRole};
};

TEST_F(LessonEndToEnd, TeacherAndStudentHoldALessonAndReturnToTheirMainWindows)
{
    // Both log in, enter from their home pages through the entering dialog,
    // and the teacher, seeing the student come in, takes the floor, which
    // starts the lesson and hands the board to the teacher.
    QString error;
    ASSERT_TRUE(room_.Open(&error)) << error.toStdString();
    LessonClient& teacher = room_.Teacher();
    LessonClient& student = room_.Student();

    // A rectangle: the shape tool, the rectangle of its picker, a drag.
    ASSERT_TRUE(teacher.Command(QStringLiteral("click-radio velqo::ToolBarWidget 2")));
    ASSERT_TRUE(teacher.Command(QStringLiteral("invoke velqo::ToolBarWidget OnSuspendChangedIndex 2 1")));
    ASSERT_TRUE(teacher.Command(QStringLiteral("drag velqo::PaintWidget 60 60 300 200")));
    // A text: the text tool, a click on the board, typing, then back to the
    // pen, which puts the text on the board.
    ASSERT_TRUE(teacher.Command(QStringLiteral("click-radio velqo::ToolBarWidget 1")));
    ASSERT_TRUE(teacher.Command(QStringLiteral("click-at velqo::PaintWidget 360 100")));
    ASSERT_TRUE(teacher.Command(QStringLiteral("wait-visible velqo::PaintTextDialog/velqo::TextEditEx")));
    ASSERT_TRUE(teacher.Command(QStringLiteral("type velqo::PaintTextDialog/velqo::TextEditEx 分数 1/2")));
    ASSERT_TRUE(teacher.Command(QStringLiteral("click-radio velqo::ToolBarWidget 0")));

    // The student's board comes to show what the teacher's shows, scaled
    // to its own width.
    const QImage teacher_board = Grab(teacher, "velqo::PaintWidget", QStringLiteral("teacher-board"));
    EXPECT_GT(InkCells(GridOf(teacher_board)), 20) << "the teacher drew a rectangle and a text";
    EXPECT_EQ(DifferenceOnceSettled(student, teacher_board, QStringLiteral("student-board")), 0)
        << "cells of ink that only one board has";

    // Chat both ways, each line shown on the other's chat page.
    const QString to_student = QStringLiteral("同学们好，今天学分数");
    const QString to_teacher = QStringLiteral("老师好");
    ASSERT_TRUE(teacher.Command(QStringLiteral("type velqo::ChatWidget/velqo::TextEditEx ") + to_student));
    ASSERT_TRUE(teacher.Command(QStringLiteral("click velqo::ChatWidget 发送")));
    EXPECT_TRUE(PageShows(student, to_student)) << student.Output().toStdString();
    ASSERT_TRUE(student.Command(QStringLiteral("type velqo::ChatWidget/velqo::TextEditEx ") + to_teacher));
    ASSERT_TRUE(student.Command(QStringLiteral("click velqo::ChatWidget 发送")));
    EXPECT_TRUE(PageShows(teacher, to_teacher)) << teacher.Output().toStdString();

    Grab(teacher, kClassroom, QStringLiteral("teacher-classroom"));
    Grab(student, kClassroom, QStringLiteral("student-classroom"));

    // The teacher ends the lesson with the title bar's clock button; the
    // student agrees (its question is answered yes), the backend records the
    // end, the teacher's rating form is closed unrated and the teacher is
    // back at the main window. The lesson is over for the student too: told
    // so, its rating form closed unrated, back at its main window.
    ASSERT_TRUE(teacher.Command(QStringLiteral("answer velqo::TeacherFeedbackWidget 0")));
    ASSERT_TRUE(student.Command(QStringLiteral("answer velqo::StudentFeedbackWidget 0")));
    ASSERT_TRUE(teacher.Command(QStringLiteral("click velqo::ClassroomTitleWidget 下课")));
    EXPECT_TRUE(student.WaitForOutput(QStringLiteral("对方请求下课？是否同意?")))
        << student.Output().toStdString();
    EXPECT_TRUE(teacher.WaitForOutput(QStringLiteral("对方同意了您的下课请求")))
        << teacher.Output().toStdString();
    EXPECT_TRUE(teacher.WaitForOutput(QStringLiteral("modal velqo::MessageWidget 已下课!")));
    EXPECT_TRUE(teacher.WaitForOutput(QStringLiteral("modal velqo::TeacherFeedbackWidget")));
    // The student's boxes are of its own class.
    EXPECT_TRUE(student.WaitForOutput(QStringLiteral("MessageWidget 已下课!")))
        << student.Output().toStdString();
    EXPECT_TRUE(student.WaitForOutput(QStringLiteral("modal velqo::StudentFeedbackWidget")));
    EXPECT_FALSE(student.Output().contains(QStringLiteral("确定离开教室?"))) << "nothing left to ask";
    for (LessonClient* client : {&teacher, &student}) {
        SCOPED_TRACE(client->Name().toStdString());
        EXPECT_TRUE(client->Command(QStringLiteral("wait-hidden ") + kClassroom))
            << client->Output().toStdString();
        EXPECT_TRUE(client->Command(QStringLiteral("wait-visible ") + kMainWindow))
            << client->Output().toStdString();
    }

    // Closing the main window (answered yes) ends each client normally.
    for (LessonClient* client : {&teacher, &student}) {
        SCOPED_TRACE(client->Name().toStdString());
        ASSERT_TRUE(client->Command(QStringLiteral("invoke %1 OnCloseWidget").arg(kMainWindow)));
        const int code = client->WaitForExit(10000);
        if (code != 0 && client->Command("windows"))
            ADD_FAILURE() << "still open: " << client->LastDetail().toStdString();
        EXPECT_EQ(code, 0) << client->Output().toStdString();
    }
}

// Whether a process has a library whose file name contains name loaded.
bool Holds(qint64 pid, const char* name)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
}

TEST_F(LessonEndToEnd, TheWebEngineAndTheMediaStackComeAfterTheLoginWindow)
{
    // The login window shows no page and holds no call: the client starts
    // without the web engine, the media stack and OpenGL, and loads the
    // engine, with OpenGL, for the home page. The home page holds no call
    // either: the media library comes with a lesson or a device test.
    struct Library {
        const char* name;
        bool at_home_page;
    };
    static const Library kLibraries[] = {
        {"libQt5WebEngineCore", true},
        {"libmediacall.so", false},
        {"librtcsdk.so", false},
        {"libgstreamer-1.0", false},
        {"libQt5Multimedia", false},
        {"libmosquitto", false},
        // Qt's OpenGL for windows: the login window is drawn without it.
        {"libqxcb-glx-integration", true},
        // Only the older windows, which the program never shows, call through it.
        {"librtcbridge.so", false},
    };
    QString error;
    ASSERT_TRUE(room_.StartServices(&error)) << error.toStdString();
    LessonClient& student = room_.Student();
    ASSERT_TRUE(room_.StartClient(student, &error)) << error.toStdString();
    ASSERT_TRUE(student.Command(QStringLiteral("wait-visible velqo::LoginWindow")));
    for (const Library& library : kLibraries)
        EXPECT_FALSE(Holds(student.Pid(), library.name)) << library.name << " is loaded at the login window";

    const SeedAccount& account = SeedData::AccountOf(1);
    ASSERT_TRUE(student.Command(QStringLiteral("login %1 %2").arg(account.account, account.password)));
    ASSERT_TRUE(
        student.Command(QStringLiteral("page-wait velqo::HomePageWebWidget button.enter[data-course=\"%1\"]")
                            .arg(SeedData::kUpcomingCourse)))
        << student.Output().toStdString();
    for (const Library& library : kLibraries) {
        EXPECT_EQ(Holds(student.Pid(), library.name), library.at_home_page)
            << library.name << (library.at_home_page ? " is not" : " is") << " loaded at the home page";
    }
    Grab(student, kMainWindow, QStringLiteral("student-home-page"));
}

// A program folder without the media library: the client says so once in
// its log, and still logs in to its main window and opens its device test
// (silent, without devices) instead of failing or crashing.
TEST_F(LessonEndToEnd, WithoutTheMediaLibraryTheClientSaysSoOnceAndGoesOn)
{
    QString error;
    ASSERT_TRUE(room_.StartServices(&error)) << error.toStdString();
    LessonClient& student = room_.Student();
    student.LeaveOut(QStringLiteral("libmediacall.so"));
    ASSERT_TRUE(room_.LogIn(student, 1, &error)) << error.toStdString();
    ASSERT_TRUE(student.Command(QStringLiteral("invoke %1 OnDeviceSetting").arg(kMainWindow)));
    ASSERT_TRUE(student.Command(QStringLiteral("wait-visible velqo::DeviceTestWidgetEx"), 20000))
        << student.Output().toStdString();
    ASSERT_TRUE(student.Command(QStringLiteral("invoke velqo::DeviceTestWidgetEx OnCloseWidget")));
    EXPECT_TRUE(student.Command(QStringLiteral("wait-hidden velqo::DeviceTestWidgetEx")));
    EXPECT_TRUE(student.Running());
    const QString missing =
        QStringLiteral("lessons and device tests have no sound or video - its library is missing");
    EXPECT_EQ(student.Output().count(missing), 1) << student.Output().toStdString();
}

// The lesson as its two members live it: the student draws too, the
// teacher opens a courseware with the mouse and comes back to the board,
// mutes its microphone, leaves and enters again; no stroke is lost on
// either side.
// The X window of a client's shown window of that class; 0 when none
// shows within a few seconds.
WId ShownWindow(LessonClient& client, const char* widget)
{
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (client.Command(QStringLiteral("window-id ") + QLatin1String(widget), 5000))
            return client.LastDetail().toULongLong();
        QThread::msleep(100);
    }
    return 0;
}

// Notices in the lesson show, as the X server says, above the lesson
// window for their time, and the next one too: without a window manager,
// then under openbox.
TEST_F(LessonEndToEnd, NoticesShowAboveTheLessonWindowWithAndWithoutAWindowManager)
{
    QString error;
    ASSERT_TRUE(room_.Open(&error)) << error.toStdString();
    LessonClient& teacher = room_.Teacher();
    const WId lesson = ShownWindow(teacher, kClassroom);
    ASSERT_NE(lesson, 0u) << teacher.LastDetail().toStdString();
    for (const bool managed : {false, true}) {
        SCOPED_TRACE(managed ? "under openbox" : "without a window manager");
        std::unique_ptr<test::WindowManager> manager;
        if (managed) {
            manager = std::make_unique<test::WindowManager>();
            ASSERT_TRUE(manager->Running()) << manager->Output().toStdString();
        }
        for (int notice = 0; notice < 2; ++notice) {
            SCOPED_TRACE(notice == 0 ? "a notice" : "the next one");
            // "课件和白板只能同时打开3个" for two seconds.
            ASSERT_TRUE(teacher.Command(QStringLiteral("invoke velqo::ClassroomWidget OnCreateBoardLimite")));
            const WId toast = ShownWindow(teacher, "velqo::TransientMessage");
            ASSERT_NE(toast, 0u) << "Qt shows no toast";
            EXPECT_TRUE(test::WaitUntil(
                [&] { return test::IsViewable(toast) && test::ShownAbove(toast, lesson); }, 3000))
                << "the toast is not shown above the lesson window";
            EXPECT_TRUE(test::WaitUntil([&] { return !test::IsViewable(toast); }, 5000))
                << "the toast outstays its time";
        }
    }
    Grab(teacher, kClassroom, QStringLiteral("notices_teacher"));
}

TEST_F(LessonEndToEnd, StrokesSurviveBoardSwitchesAndTheTeacherEnteringAgain)
{
    QString error;
    ASSERT_TRUE(room_.Open(&error)) << error.toStdString();
    LessonClient& teacher = room_.Teacher();
    LessonClient& student = room_.Student();

    // The teacher lets the student write; each draws a stroke of its own.
    ASSERT_TRUE(teacher.Command(QStringLiteral("invoke velqo::ClassroomWidget OnAllowDraw true")));
    ASSERT_TRUE(student.Command(QStringLiteral("wait-enabled velqo::ToolBarWidget")));
    ASSERT_TRUE(student.Command(QStringLiteral("click-radio velqo::ToolBarWidget 0")));
    ASSERT_TRUE(student.Command(QStringLiteral("drag velqo::PaintWidget 80 300 420 380")));
    const QImage student_board =
        Grab(student, "velqo::PaintWidget", QStringLiteral("student-stroke-student"));
    EXPECT_GT(InkCells(GridOf(student_board)), 4) << "the student's own stroke";
    EXPECT_EQ(DifferenceOnceSettled(teacher, student_board, QStringLiteral("student-stroke-teacher")), 0)
        << "the student's stroke reaches the teacher";
    ASSERT_TRUE(room_.StartDrawing(&error)) << error.toStdString();
    ASSERT_TRUE(teacher.Command(QStringLiteral("drag velqo::PaintWidget 80 80 420 160")));
    const QImage teacher_board = Grab(teacher, "velqo::PaintWidget", QStringLiteral("both-strokes-teacher"));
    EXPECT_GT(BoardDifference(teacher_board, student_board), 0) << "the teacher's own stroke";
    EXPECT_EQ(DifferenceOnceSettled(student, teacher_board, QStringLiteral("both-strokes-student")), 0)
        << "the student's board shows both strokes";
    Grab(teacher, kClassroom, QStringLiteral("i68_strokes_teacher"));
    Grab(student, kClassroom, QStringLiteral("i68_strokes_student"));

    // The courseware list, and its "打开" clicked with the mouse: the page
    // comes to both boards and its thumbnails to the teacher's window.
    ASSERT_TRUE(teacher.Command(QStringLiteral("invoke velqo::ToolBarWidget OnShowCourseware")));
    ASSERT_TRUE(teacher.Command(QStringLiteral("wait-visible velqo::CourseWebWidget")));
    ASSERT_TRUE(teacher.Command(QStringLiteral("web-click velqo::CourseWebWidget button.open")))
        << teacher.LastDetail().toStdString();
    ASSERT_TRUE(teacher.Command(QStringLiteral("wait-visible velqo::CoursewareThumbnailWithMenu")))
        << teacher.Output().toStdString();
    ASSERT_TRUE(teacher.Command(QStringLiteral("wait-hidden velqo::CourseWebWidget")));
    QImage page = Grab(teacher, "velqo::PaintWidget", QStringLiteral("courseware-teacher"));
    for (int attempt = 0; attempt < 100 && BoardDifference(page, teacher_board) < 20; ++attempt) {
        QThread::msleep(100);
        page = Grab(teacher, "velqo::PaintWidget", QStringLiteral("courseware-teacher"));
    }
    EXPECT_GT(BoardDifference(page, teacher_board), 20) << "the courseware's page replaced the board";
    EXPECT_EQ(DifferenceOnceSettled(student, page, QStringLiteral("courseware-student")), 0)
        << "the student's board shows the page";
    Grab(teacher, kClassroom, QStringLiteral("i68_courseware_teacher"));
    Grab(student, kClassroom, QStringLiteral("i68_courseware_student"));

    // Back to 白板1: the courseware stays in the thumbnails, and both
    // strokes are back on both boards.
    ASSERT_TRUE(teacher.Command(QStringLiteral("invoke velqo::ClassroomWidget OnBoardClicked 0 true")));
    EXPECT_EQ(DifferenceOnceSettled(teacher, teacher_board, QStringLiteral("back-teacher")), 0);
    EXPECT_EQ(DifferenceOnceSettled(student, teacher_board, QStringLiteral("back-student")), 0)
        << "the student's stroke came back with the board";
    EXPECT_TRUE(teacher.Command(QStringLiteral("wait-visible velqo::CoursewareThumbnailWithMenu"), 5000));
    Grab(teacher, kClassroom, QStringLiteral("i68_board_again_teacher"));
    Grab(student, kClassroom, QStringLiteral("i68_board_again_student"));

    // The teacher switches its microphone off: the student's tile of the
    // teacher shows it off, and keeps showing it while sound reports come.
    const QString teacher_name = QString::fromUtf8(SeedData::AccountOf(0).name);
    // The switch is offered once the teacher's microphone is on in the call.
    ASSERT_TRUE(teacher.Command(
        QStringLiteral("wait-button velqo::VideoUserWidget %1 关闭麦克风").arg(teacher_name), 20000));
    ASSERT_TRUE(teacher.Command(
        QStringLiteral("click-button velqo::VideoUserWidget %1 关闭麦克风").arg(teacher_name)));
    EXPECT_TRUE(student.Command(
        QStringLiteral("wait-button velqo::VideoUserWidget %1 打开麦克风").arg(teacher_name), 20000));
    QThread::msleep(3000);
    EXPECT_TRUE(student.Command(
        QStringLiteral("wait-button velqo::VideoUserWidget %1 打开麦克风").arg(teacher_name), 2000))
        << "the microphone came back on by itself";
    Grab(teacher, kClassroom, QStringLiteral("i68_mute_teacher"));
    Grab(student, kClassroom, QStringLiteral("i68_mute_student"));

    // The teacher leaves with the window's "✕" and enters again: its board
    // comes back, and the student's board is never wiped.
    const int left_at = TeacherLeavesAndEntersAgain(&error);
    ASSERT_GE(left_at, 0) << error.toStdString();
    EXPECT_EQ(DifferenceOnceSettled(teacher, teacher_board, QStringLiteral("again-teacher")), 0)
        << "the teacher's board came back";
    QThread::msleep(2000);
    EXPECT_EQ(
        BoardDifference(teacher_board, Grab(student, "velqo::PaintWidget", QStringLiteral("again-student"))),
        0)
        << "the student's board stayed";
    Grab(teacher, kClassroom, QStringLiteral("i68_again_teacher"));
    Grab(student, kClassroom, QStringLiteral("i68_again_student"));
}

// The teacher leaves a lesson it had built up, a granted student's ink and
// its own on two boards and on page 2 of a courseware, and enters again:
// the student who stayed hands it all back, so both show the same boards,
// tabs, page and ink, and the student's next stroke reaches the teacher.
TEST_F(LessonEndToEnd, TheTeacherEnteringAgainFindsTheBoardsPageAndGrantAsTheyWere)
{
    QString error;
    ASSERT_TRUE(room_.Open(&error)) << error.toStdString();
    LessonClient& teacher = room_.Teacher();
    LessonClient& student = room_.Student();
    ASSERT_TRUE(GrantAndTakePens(&error)) << error.toStdString();
    ASSERT_TRUE(student.Command(QStringLiteral("drag velqo::PaintWidget 80 300 420 380")));
    ASSERT_TRUE(teacher.Command(QStringLiteral("drag velqo::PaintWidget 80 80 420 160")));
    const QImage board_one = BoardBothShow(QStringLiteral("reentry-board1"));
    ASSERT_EQ(DifferenceOnceSettled(student, board_one, QStringLiteral("reentry-board1-student")), 0);
    // A second board with a stroke.
    ASSERT_TRUE(teacher.Command(QStringLiteral("invoke velqo::WhiteBoardBarWidget OnCreateWhiteBoard")));
    ASSERT_TRUE(teacher.Command(QStringLiteral("drag velqo::PaintWidget 500 100 700 400")));
    const QImage board_two = Grab(teacher, "velqo::PaintWidget", QStringLiteral("reentry-board2-teacher"));
    EXPECT_GT(BoardDifference(board_one, board_two), 0);
    ASSERT_EQ(DifferenceOnceSettled(student, board_two, QStringLiteral("reentry-board2-student")), 0);
    // The courseware, its second page, a stroke on it.
    ASSERT_TRUE(teacher.Command(QStringLiteral("invoke velqo::ToolBarWidget OnShowCourseware")));
    ASSERT_TRUE(teacher.Command(QStringLiteral("wait-visible velqo::CourseWebWidget")));
    ASSERT_TRUE(teacher.Command(QStringLiteral("web-click velqo::CourseWebWidget button.open")))
        << teacher.LastDetail().toStdString();
    ASSERT_TRUE(teacher.Command(QStringLiteral("wait-visible velqo::CoursewareThumbnailWithMenu")));
    ASSERT_TRUE(teacher.Command(QStringLiteral("wait-hidden velqo::CourseWebWidget")));
    ASSERT_TRUE(teacher.Command(QStringLiteral("invoke velqo::PaginationBarWidget OnNextPage")));
    const auto page_shown = [](LessonClient& client) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            if (client.Command(QStringLiteral("checkables velqo::PaginationBarWidget")) &&
                client.LastDetail().split(QLatin1Char(',')).contains(QStringLiteral("2*")))
                return true;
            QThread::msleep(100);
        }
        return false;
    };
    ASSERT_TRUE(page_shown(teacher)) << teacher.LastDetail().toStdString();
    QThread::msleep(1500);  // the page's picture
    ASSERT_TRUE(teacher.Command(QStringLiteral("drag velqo::PaintWidget 150 450 600 520")));
    const QImage page_two = Grab(teacher, "velqo::PaintWidget", QStringLiteral("reentry-page2-teacher"));
    ASSERT_EQ(DifferenceOnceSettled(student, page_two, QStringLiteral("reentry-page2-student")), 0);
    const auto tabs = [](LessonClient& client) {
        EXPECT_TRUE(client.Command(QStringLiteral("checkables velqo::WhiteBoardBarWidget")));
        // Tabs have no text: each is "" or "*" (checked).
        const QString detail = client.LastDetail();
        return detail.isEmpty() ? 0 : detail.split(QLatin1Char(',')).size();
    };
    // The checked tab, -1 for none: the checked tab is the board shown.
    const auto checked_tab = [](LessonClient& client) {
        EXPECT_TRUE(client.Command(QStringLiteral("checkables velqo::WhiteBoardBarWidget")));
        return client.LastDetail().split(QLatin1Char(',')).indexOf(QStringLiteral("*"));
    };
    GrabClassrooms(QStringLiteral("i88_before"));
    ASSERT_EQ(tabs(teacher), 2) << teacher.LastDetail().toStdString();
    EXPECT_EQ(checked_tab(teacher), -1) << "the courseware is shown";

    // Out with "✕" and in again.
    const int left_at = TeacherLeavesAndEntersAgain(&error);
    ASSERT_GE(left_at, 0) << error.toStdString();
    EXPECT_EQ(DifferenceOnceSettled(teacher, page_two, QStringLiteral("reentry-again-teacher")), 0)
        << "the courseware's second page with its ink";
    EXPECT_TRUE(page_shown(teacher)) << teacher.LastDetail().toStdString();
    EXPECT_EQ(tabs(teacher), 2) << "both boards";
    EXPECT_EQ(checked_tab(teacher), -1)
        << "the courseware is shown, no whiteboard tab: " << teacher.LastDetail().toStdString();
    EXPECT_EQ(BoardDifference(page_two,
                              Grab(student, "velqo::PaintWidget", QStringLiteral("reentry-again-student"))),
              0)
        << "the student's board stayed";
    GrabClassrooms(QStringLiteral("i88_again"));

    // Each board as it was, on both sides.
    ASSERT_TRUE(teacher.Command(QStringLiteral("invoke velqo::ClassroomWidget OnBoardClicked 1 true")));
    EXPECT_EQ(DifferenceOnceSettled(teacher, board_two, QStringLiteral("reentry-back2-teacher")), 0);
    EXPECT_EQ(DifferenceOnceSettled(student, board_two, QStringLiteral("reentry-back2-student")), 0);
    ASSERT_TRUE(teacher.Command(QStringLiteral("invoke velqo::ClassroomWidget OnBoardClicked 0 true")));
    EXPECT_EQ(DifferenceOnceSettled(teacher, board_one, QStringLiteral("reentry-back1-teacher")), 0)
        << "the student's stroke and the teacher's";
    EXPECT_EQ(DifferenceOnceSettled(student, board_one, QStringLiteral("reentry-back1-student")), 0);

    // The grant as it was: the student's next stroke reaches the teacher.
    ASSERT_TRUE(student.Command(QStringLiteral("wait-enabled velqo::ToolBarWidget")));
    ASSERT_TRUE(student.Command(QStringLiteral("drag velqo::PaintWidget 500 450 750 560")));
    const QImage granted = Grab(student, "velqo::PaintWidget", QStringLiteral("reentry-granted-student"));
    EXPECT_GT(BoardDifference(granted, board_one), 0);
    EXPECT_EQ(DifferenceOnceSettled(teacher, granted, QStringLiteral("reentry-granted-teacher")), 0)
        << teacher.Output().mid(left_at).toStdString();
    EXPECT_FALSE(teacher.Output().mid(left_at).contains(QStringLiteral("classroom code \"01\" from 20001")));
    GrabClassrooms(QStringLiteral("i88_granted"));

    // Once more, leaving on a whiteboard: the board, both tabs and the
    // courseware's section come back.
    const int again_at = TeacherLeavesAndEntersAgain(&error);
    ASSERT_GE(again_at, 0) << error.toStdString();
    EXPECT_EQ(DifferenceOnceSettled(teacher, granted, QStringLiteral("reentry-whiteboard-teacher")), 0);
    EXPECT_EQ(tabs(teacher), 2);
    EXPECT_EQ(checked_tab(teacher), 0) << "the first whiteboard is shown";
    EXPECT_TRUE(teacher.Command(QStringLiteral("wait-visible velqo::CoursewareThumbnailWithMenu"), 5000));
    EXPECT_EQ(BoardDifference(
                  granted, Grab(student, "velqo::PaintWidget", QStringLiteral("reentry-whiteboard-student"))),
              0);
    GrabClassrooms(QStringLiteral("i88_whiteboard"));
}

// The broker away while the teacher and the granted student each draw a
// stroke: once both are back, each board holds all four strokes (the two
// before and the two during), its own among them. With asked, the outage
// outlasts the grace: both are asked and try again, and what failed to go
// goes then.
void LessonEndToEnd::BothDrawThroughAnOutage(const char* grace_ms, bool asked)
{
    QString error;
    ASSERT_TRUE(OpenWithGrace(grace_ms, &error)) << error.toStdString();
    LessonClient& teacher = room_.Teacher();
    LessonClient& student = room_.Student();
    ASSERT_TRUE(GrantAndTakePens(&error)) << error.toStdString();
    ASSERT_TRUE(teacher.Command(QStringLiteral("drag velqo::PaintWidget 80 80 300 140")));
    ASSERT_TRUE(student.Command(QStringLiteral("drag velqo::PaintWidget 80 420 300 480")));
    const QImage before = BoardBothShow(QStringLiteral("outage-before"));
    ASSERT_EQ(DifferenceOnceSettled(student, before, QStringLiteral("outage-before-student")), 0);

    QElapsedTimer away;
    room_.Broker().Stop();
    away.start();
    ASSERT_TRUE(teacher.Command(QStringLiteral("drag velqo::PaintWidget 500 80 750 200")));
    ASSERT_TRUE(student.Command(QStringLiteral("drag velqo::PaintWidget 500 420 750 520")));
    const QImage teacher_own = Grab(teacher, "velqo::PaintWidget", QStringLiteral("outage-during-teacher"));
    const QImage student_own = Grab(student, "velqo::PaintWidget", QStringLiteral("outage-during-student"));
    if (asked) {
        for (LessonClient* client : {&teacher, &student})
            ASSERT_TRUE(client->WaitForOutput(QStringLiteral("modal velqo::NetworkReconnectWidget"), 30000))
                << client->Output().toStdString();
    } else {
        QThread::msleep(static_cast<unsigned long>(std::max<qint64>(0, 2000 - away.elapsed())));
    }
    ASSERT_TRUE(room_.Broker().Start()) << room_.Broker().Error();
    std::cout << "broker away for " << away.elapsed() << " ms" << std::endl;
    if (asked)
        TryAgainBoth();

    // Every stroke on both: each side's own board of the outage is within
    // the other's, and the two agree.
    QImage teacher_after;
    QImage student_after;
    int missing = -1;
    for (int attempt = 0; attempt < 150 && missing != 0; ++attempt) {
        QThread::msleep(100);
        teacher_after = Grab(teacher, "velqo::PaintWidget", QStringLiteral("outage-after-teacher"));
        student_after = Grab(student, "velqo::PaintWidget", QStringLiteral("outage-after-student"));
        missing = UnmatchedCells(GridOf(teacher_own), GridOf(teacher_after)) +
                  UnmatchedCells(GridOf(student_own), GridOf(student_after)) +
                  BoardDifference(teacher_after, student_after);
    }
    EXPECT_EQ(UnmatchedCells(GridOf(teacher_own), GridOf(teacher_after)), 0) << "the teacher's own strokes";
    EXPECT_EQ(UnmatchedCells(GridOf(student_own), GridOf(student_after)), 0) << "the student's own strokes";
    EXPECT_EQ(BoardDifference(teacher_after, student_after), 0)
        << teacher.Output().toStdString() << student.Output().toStdString();
    EXPECT_GT(BoardDifference(teacher_after, before), 0);
    for (LessonClient* client : {&teacher, &student})
        EXPECT_EQ(client->Output().contains(QStringLiteral("NetworkReconnectWidget")), asked)
            << client->Name().toStdString();
    GrabClassrooms(asked ? QStringLiteral("i90_long_outage") : QStringLiteral("i90_outage"));
}

// About two seconds, inside the grace: nobody is asked anything.
TEST_F(LessonEndToEnd, ABrokerKilledWhileBothDrawLosesNoStroke)
{
    BothDrawThroughAnOutage("5000", false);
}

TEST_F(LessonEndToEnd, StrokesWhoseSendFailedInALongOutageGoOnceBothAreBack)
{
    BothDrawThroughAnOutage("1000", true);
}

// Technical support joins the teacher and the student: it enters from its
// home page through the teacher's entering dialog, sees a tile per member
// that follows who is there, and opens the student's settings, which
// brings the student's system and device information into the remote
// device window. Closing its classroom takes it back to its main window.
TEST_F(LessonEndToEnd, TechnicalSupportSeesTheMembersAndTheStudentsDevices)
{
    QString error;
    ASSERT_TRUE(room_.Open(&error)) << error.toStdString();
    LessonClient& student = room_.Student();
    LessonClient support(TestEnvironment::MakeFolder(QStringLiteral("support")), QStringLiteral("support"),
                         kSupportRole);
    ASSERT_TRUE(SupportEnters(support, &error)) << error.toStdString();
    const QString staff_window = QLatin1String(kStaffWindow);

    // A strip per member but the class monitor, the teacher's and the
    // student's online once their presence is seen.
    const QString panel = QStringLiteral("velqo::ClassroomVideoChatWidgetEx");
    const QString online = QStringLiteral("(在线)");
    const auto strip = [&](int role, const QString& label) {
        return label + QStringLiteral(": ") + QString::fromUtf8(SeedData::AccountOf(role).name);
    };
    QString texts;
    for (int attempt = 0; attempt < 100; ++attempt) {
        ASSERT_TRUE(support.Command(QStringLiteral("texts ") + panel)) << support.LastDetail().toStdString();
        texts = support.LastDetail();
        if (texts.contains(strip(0, QStringLiteral("老师")) + QLatin1Char('|') + online) &&
            texts.contains(strip(1, QStringLiteral("学生")) + QLatin1Char('|') + online))
            break;
        QThread::msleep(100);
    }
    EXPECT_TRUE(texts.contains(strip(0, QStringLiteral("老师")) + QLatin1Char('|') + online))
        << texts.toStdString();
    EXPECT_TRUE(texts.contains(strip(1, QStringLiteral("学生")) + QLatin1Char('|') + online))
        << texts.toStdString();
    EXPECT_TRUE(texts.contains(strip(3, QStringLiteral("课程顾问")))) << texts.toStdString();
    EXPECT_TRUE(texts.contains(strip(4, QStringLiteral("班主任")))) << texts.toStdString();
    EXPECT_FALSE(texts.contains(QString::fromUtf8(SeedData::AccountOf(2).name))) << texts.toStdString();
    EXPECT_EQ(texts.count(QString::fromUtf8(SeedData::AccountOf(1).name)), 1) << "each member once";
    Grab(support, staff_window.toLatin1().constData(), QStringLiteral("support-classroom"));

    // The student's settings. Support's system question opens the
    // student's device test, which stays open while support looks: the
    // device question asked with it is answered meanwhile.
    const QString student_uid = QString::number(SeedData::AccountOf(1).agora_uid);
    ASSERT_TRUE(support.Command(
        QStringLiteral("presenter %1 OnOpenUserSetting true %2u").arg(staff_window, student_uid)));
    const QString remote = QStringLiteral("velqo::RemoteDeviceMainWidget");
    const QString version = QStringLiteral("客户端版本号: " MIROLAN_PRODUCT_VERSION);
    ASSERT_TRUE(support.Command(QStringLiteral("wait-visible ") + remote)) << support.Output().toStdString();
    for (int attempt = 0; attempt < 100; ++attempt) {
        ASSERT_TRUE(support.Command(QStringLiteral("texts ") + remote));
        texts = support.LastDetail();
        if (texts.contains(version) && texts.contains(QStringLiteral("Test camera")))
            break;
        QThread::msleep(100);
    }
    // The student's machine (this one), not sample texts.
    EXPECT_TRUE(texts.contains(version)) << texts.toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("操作系统: ") + MachineSystemName())) << texts.toStdString();
    EXPECT_FALSE(texts.contains(QStringLiteral("192.168.1.100"))) << texts.toStdString();
    EXPECT_FALSE(texts.contains(QStringLiteral("上海电信"))) << texts.toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Test camera"))) << texts.toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Test microphone"))) << texts.toStdString();
    Grab(support, remote.toLatin1().constData(), QStringLiteral("support-remote-devices"));
    const QString device_test = QStringLiteral("velqo::DeviceTestWidgetEx");
    EXPECT_TRUE(student.Command(QStringLiteral("wait-visible ") + device_test));
    ASSERT_TRUE(student.Command(QStringLiteral("invoke %1 OnCloseWidget").arg(device_test)));
    EXPECT_TRUE(student.Command(QStringLiteral("wait-hidden ") + device_test));

    // The support member leaves; the others see it go.
    ASSERT_TRUE(support.Command(QStringLiteral("close ") + staff_window));
    EXPECT_TRUE(support.Command(QStringLiteral("wait-visible ") + kMainWindow))
        << support.Output().toStdString();
    const QString support_uid = QString::number(SeedData::AccountOf(kSupportRole).agora_uid);
    EXPECT_TRUE(room_.Teacher().WaitForOutput(QStringLiteral("OnUserLeave => uid:") + support_uid));
    QFile log(shots_ + QStringLiteral("/support.log"));
    if (log.open(QIODevice::WriteOnly))
        log.write(support.Output().toUtf8());
}

// Technical support in the lesson with its camera and microphone off, as
// staff come. Its "调试" takes the student out of the call for the device
// test: the teacher sees the student's camera and microphone off until the
// student, the test closed, is back in the call. A short outage, and the
// teacher leaving and entering again, leave support's camera and
// microphone as they were (support took the floor meanwhile), and nothing
// is recorded there. The teacher's finish ends the lesson for all three.
TEST_F(LessonEndToEnd, WithSupportInTheLessonEachSendsWhatItSwitchedAndTheFinishEndsItForAll)
{
    QString error;
    ASSERT_TRUE(SupportJoinsOnItsOwnScreen(&error)) << error.toStdString();
    LessonClient& teacher = room_.Teacher();
    LessonClient& student = room_.Student();
    const QString staff_window = QLatin1String(kStaffWindow);

    // The student as the teacher's tile shows it: both switches on.
    const QString student_name = QString::fromUtf8(SeedData::AccountOf(1).name);
    const QString tile = QStringLiteral("wait-button velqo::VideoUserWidget %1 %2").arg(student_name);
    EXPECT_TRUE(teacher.Command(tile.arg(QStringLiteral("关闭视频")), 20000))
        << teacher.Output().toStdString();
    EXPECT_TRUE(teacher.Command(tile.arg(QStringLiteral("关闭麦克风")), 20000));

    // Support's "调试" on the student: its test runs, out of the call.
    const int student_from = student.Output().size();
    const QString student_uid = QString::number(SeedData::AccountOf(1).agora_uid);
    ASSERT_TRUE(support_.Command(
        QStringLiteral("presenter %1 OnOpenUserSetting true %2u").arg(staff_window, student_uid)));
    ASSERT_TRUE(student.Command(QStringLiteral("wait-visible velqo::DeviceTestWidgetEx"), 20000))
        << student.Output().toStdString();
    EXPECT_TRUE(teacher.Command(tile.arg(QStringLiteral("打开视频")), 20000)) << "the camera shown off";
    EXPECT_TRUE(teacher.Command(tile.arg(QStringLiteral("打开麦克风")), 20000)) << "the microphone shown off";
    Grab(teacher, kClassroom, QStringLiteral("i100_student_in_test_teacher"));
    // Closed without a verdict: the student is back in the call.
    ASSERT_TRUE(student.Command(QStringLiteral("invoke velqo::DeviceTestWidgetEx OnCloseWidget")));
    EXPECT_TRUE(student.WaitForOutput(QStringLiteral("[mediacall:invok] JoinCall"), 20000, student_from))
        << student.Output().mid(student_from).toStdString();
    EXPECT_TRUE(teacher.Command(tile.arg(QStringLiteral("关闭麦克风")), 20000)) << "back in the call";
    Grab(teacher, kClassroom, QStringLiteral("i100_student_back_teacher"));

    // A short outage, then the teacher out and in again.
    room_.Broker().Stop();
    QThread::msleep(1500);
    ASSERT_TRUE(room_.Broker().Start()) << room_.Broker().Error();
    QThread::msleep(3000);
    const int support_from = support_.Output().size();
    ASSERT_GE(TeacherLeavesAndEntersAgain(&error), 0) << error.toStdString();
    EXPECT_TRUE(support_.WaitForOutput(QStringLiteral("OnUserLeave => uid:10001"), 20000, support_from));
    // The returning speaker's picture comes back on support's tile.
    const QString teacher_name = QString::fromUtf8(SeedData::AccountOf(0).name);
    QString tiles;
    for (int attempt = 0; attempt < 40; ++attempt) {
        ASSERT_TRUE(support_.Command(QStringLiteral("tiles ") + staff_window));
        tiles = support_.LastDetail();
        const QStringList each = tiles.split(QLatin1Char(';'));
        if (std::any_of(each.begin(), each.end(), [&](const QString& one) {
                return one.contains(teacher_name) && one.contains(QStringLiteral("picture"));
            }))
            break;
        tiles.clear();
        QThread::msleep(500);
    }
    EXPECT_FALSE(tiles.isEmpty()) << "support shows no picture of the returning teacher: "
                                  << support_.LastDetail().toStdString();
    Grab(support_, staff_window.toLatin1().constData(), QStringLiteral("i100_support_after_teacher"));

    // The finish: the student agrees, and the lesson is over on all three.
    ASSERT_TRUE(teacher.Command(QStringLiteral("answer velqo::TeacherFeedbackWidget 0")));
    ASSERT_TRUE(student.Command(QStringLiteral("answer velqo::StudentFeedbackWidget 0")));
    ASSERT_TRUE(teacher.Command(QStringLiteral("click velqo::ClassroomTitleWidget 下课")));
    ExpectLessonOverFor({&teacher, &student, &support_});
    EXPECT_TRUE(student.Output().contains(QStringLiteral("modal velqo::StudentFeedbackWidget")));

    // Support never switched anything on, so nothing went out or was kept.
    const QString said = support_.Output();
    for (const char* line : {"MuteLocalVideo() mute: 0", "MuteLocalAudio() mute: 0", "StartAudioRecording"})
        EXPECT_FALSE(said.contains(QLatin1String(line))) << line;
    EXPECT_TRUE(said.contains(QStringLiteral("MuteLocalAudio() mute: 1")));
    KeepClientLogs(shots_, {&support_});
}

// The student away, the teacher leaves and enters again: support, still in
// the lesson, sees the returning speaker's picture moving on its tile
// without waiting for the student, and keeps it once the student is back.
// On a screen shared with the others, the teacher's window, entered last,
// would lie over support's tile.
TEST_F(LessonEndToEnd, SupportSeesTheReturningTeacherWhileTheStudentIsAway)
{
    QString error;
    ASSERT_TRUE(SupportJoinsOnItsOwnScreen(&error)) << error.toStdString();
    LessonClient& teacher = room_.Teacher();
    LessonClient& student = room_.Student();
    const QString staff_window = QLatin1String(kStaffWindow);
    // The teacher's tile on support's screen, its picture moving: the
    // screen's pixels there, read twice.
    const QString teacher_name = QString::fromUtf8(SeedData::AccountOf(0).name);
    const auto teacher_shown = [&] {
        return WaitUntil(
            [&] {
                if (!support_.Command(QStringLiteral("tiles ") + staff_window))
                    return false;
                const QStringList each = support_.LastDetail().split(QLatin1Char(';'));
                return std::any_of(each.begin(), each.end(), [&](const QString& one) {
                    return one.contains(teacher_name) && one.endsWith(QStringLiteral("picture moving"));
                });
            },
            30000);
    };
    EXPECT_TRUE(teacher_shown()) << "before anyone left: " << support_.LastDetail().toStdString();

    const QString student_uid = QString::number(SeedData::AccountOf(1).agora_uid);
    int from = support_.Output().size();
    ASSERT_TRUE(student.Command(QStringLiteral("close ") + kClassroom));
    ASSERT_TRUE(student.Command(QStringLiteral("wait-visible ") + kMainWindow))
        << student.Output().toStdString();
    ASSERT_TRUE(support_.WaitForOutput(QStringLiteral("OnUserLeave => uid:") + student_uid, 20000, from));

    from = support_.Output().size();
    const int left_at = teacher.Output().size();
    ASSERT_TRUE(teacher.Command(QStringLiteral("close ") + kClassroom));
    ASSERT_TRUE(teacher.Command(QStringLiteral("wait-visible ") + kMainWindow));
    ASSERT_TRUE(support_.WaitForOutput(QStringLiteral("OnUserLeave => uid:10001"), 20000, from));
    ASSERT_TRUE(room_.Enter(teacher, &error)) << error.toStdString();
    ASSERT_TRUE(teacher.WaitForOutput(QStringLiteral("OnChannelJoin => code:0"), 60000, left_at));
    EXPECT_TRUE(teacher_shown()) << "the returning teacher, the student away: "
                                 << support_.LastDetail().toStdString();
    support_.Command(
        QStringLiteral("shot %1 %2/support_teacher_back_student_away.png").arg(staff_window, shots_));

    ASSERT_TRUE(room_.Enter(student, &error)) << error.toStdString();
    EXPECT_TRUE(teacher_shown()) << "the student back: " << support_.LastDetail().toStdString();
    KeepClientLogs(shots_, {&support_}, QStringLiteral("-teacher-back-student-away"));
}

// The agreed finish: the student's "下课" asks, the teacher answers "同意",
// and the student's "离开教室" ends the lesson for all three: the teacher
// finishes it as its own "下课" would ("已下课!" and its form, not a question
// whether to leave), support follows the teacher's word, and devserver
// holds the lesson finished.
TEST_F(LessonEndToEnd, TheStudentsAgreedFinishEndsTheLessonForAllThree)
{
    QString error;
    ASSERT_TRUE(room_.Open(&error)) << error.toStdString();
    LessonClient& teacher = room_.Teacher();
    LessonClient& student = room_.Student();
    LessonClient support(TestEnvironment::MakeFolder(QStringLiteral("support")), QStringLiteral("support"),
                         kSupportRole);
    ASSERT_TRUE(SupportEnters(support, &error)) << error.toStdString();
    const QString support_uid = QString::number(SeedData::AccountOf(kSupportRole).agora_uid);
    ASSERT_TRUE(teacher.WaitForOutput(QStringLiteral("OnUserJoin => uid:") + support_uid, 20000))
        << teacher.Output().toStdString();

    ASSERT_TRUE(teacher.Command(QStringLiteral("answer velqo::TeacherFeedbackWidget 0")));
    ASSERT_TRUE(student.Command(QStringLiteral("answer velqo::StudentFeedbackWidget 0")));
    ASSERT_TRUE(student.Command(QStringLiteral("invoke velqo::StudentClassroomWidget OnFinishCourse")));
    EXPECT_TRUE(teacher.WaitForOutput(QStringLiteral("对方请求下课？是否同意?")))
        << teacher.Output().toStdString();
    EXPECT_TRUE(student.WaitForOutput(QStringLiteral("对方同意了您的下课请求")))
        << student.Output().toStdString();
    ExpectLessonOverFor({&student, &teacher, &support});
    EXPECT_TRUE(teacher.Output().contains(QStringLiteral("modal velqo::TeacherFeedbackWidget")));
    EXPECT_FALSE(teacher.Output().contains(QStringLiteral("确定离开教室?")));
    EXPECT_TRUE(student.Output().contains(QStringLiteral("modal velqo::StudentFeedbackWidget")));

    DevStore store;
    store.Open(DataFolder{room_.Server().DataFolder().toStdString()}.Database());
    const auto course = store.Course(SeedData::kUpcomingCourse);
    ASSERT_TRUE(course.has_value());
    EXPECT_TRUE(course->finished) << "the teacher's finish ends the lesson at the backend";
    KeepClientLogs(shots_, {&teacher, &student, &support}, QStringLiteral("-agreed-finish"));
}

// The broker away for less than the grace: nobody is asked anything, and
// what the teacher draws meanwhile reaches the student once it is back.
TEST_F(LessonEndToEnd, ABriefOutageGoesUnnoticedAndLosesNoStroke)
{
    QString error;
    ASSERT_TRUE(OpenWithGrace("20000", &error)) << error.toStdString();
    LessonClient& teacher = room_.Teacher();
    LessonClient& student = room_.Student();
    ASSERT_TRUE(teacher.Command(QStringLiteral("click-radio velqo::ToolBarWidget 2")));
    ASSERT_TRUE(teacher.Command(QStringLiteral("invoke velqo::ToolBarWidget OnSuspendChangedIndex 2 1")));
    room_.Broker().Stop();
    ASSERT_TRUE(teacher.Command(QStringLiteral("drag velqo::PaintWidget 60 60 300 200")));
    ASSERT_TRUE(teacher.Command(QStringLiteral("drag velqo::PaintWidget 400 250 600 350")));
    ASSERT_TRUE(room_.Broker().Start()) << room_.Broker().Error();
    const QImage board = Grab(teacher, "velqo::PaintWidget", QStringLiteral("teacher-brief-outage"));
    EXPECT_EQ(DifferenceOnceSettled(room_.Student(), board, QStringLiteral("student-brief-outage")), 0)
        << student.Output().toStdString();
    for (LessonClient* client : {&teacher, &student})
        EXPECT_FALSE(client->Output().contains(QStringLiteral("NetworkReconnectWidget")))
            << client->Name().toStdString();
}

// The broker back 3.5 s after it went, inside the 5 s grace: both
// clients find it before the grace ends, so neither session ends (no
// OnLogout, no reconnect window) and the lesson goes on.
TEST_F(LessonEndToEnd, ABrokerBackLateInTheGraceIsFoundWithoutALogout)
{
    QString error;
    ASSERT_TRUE(room_.Open(&error)) << error.toStdString();
    LessonClient& teacher = room_.Teacher();
    LessonClient& student = room_.Student();
    const QImage before = RectangleBothSee(QStringLiteral("60 60 300 200"), QStringLiteral("before-late"));
    ASSERT_FALSE(before.isNull()) << student.Output().toStdString();

    room_.Broker().Stop();
    QElapsedTimer away;
    away.start();
    QThread::msleep(3500);
    ASSERT_TRUE(room_.Broker().Start()) << room_.Broker().Error();
    // Past the end of the grace, and a little more.
    QThread::msleep(static_cast<unsigned long>(std::max<qint64>(0, 7000 - away.elapsed())));
    for (LessonClient* client : {&teacher, &student}) {
        SCOPED_TRACE(client->Name().toStdString());
        EXPECT_FALSE(client->Output().contains(QStringLiteral("OnLogout"))) << client->Output().toStdString();
        EXPECT_FALSE(client->Output().contains(QStringLiteral("NetworkReconnectWidget")));
    }
    const QImage after = RectangleBothSee(QStringLiteral("400 250 600 350"), QStringLiteral("after-late"));
    EXPECT_FALSE(after.isNull()) << "the lesson goes on\n" << student.Output().toStdString();
}

// The backend down when the teacher ends the lesson: the finish request
// fails ("网络异常!"), and the lesson stays as it was, chat and board both
// ways. With the backend back, "下课" sends the finish again, without asking
// the student again, and the lesson ends.
TEST_F(LessonEndToEnd, AFinishWhoseRequestFailsLeavesTheLessonUsableAndASecondOneEndsIt)
{
    QString error;
    ASSERT_TRUE(room_.Open(&error)) << error.toStdString();
    LessonClient& teacher = room_.Teacher();
    LessonClient& student = room_.Student();

    room_.StopServer();
    ASSERT_TRUE(teacher.Command(QStringLiteral("answer velqo::TeacherFeedbackWidget 0")));
    ASSERT_TRUE(student.Command(QStringLiteral("answer velqo::StudentFeedbackWidget 0")));
    ASSERT_TRUE(teacher.Command(QStringLiteral("click velqo::ClassroomTitleWidget 下课")));
    EXPECT_TRUE(teacher.WaitForOutput(QStringLiteral("对方同意了您的下课请求")))
        << teacher.Output().toStdString();
    EXPECT_TRUE(teacher.WaitForOutput(QStringLiteral("modal velqo::MessageWidget 网络异常!")))
        << teacher.Output().toStdString();

    // Still a lesson: the student's chat reaches the teacher, the teacher's
    // board the student.
    const QString line = QStringLiteral("老师，还在吗");
    ASSERT_TRUE(student.Command(QStringLiteral("type velqo::ChatWidget/velqo::TextEditEx ") + line));
    ASSERT_TRUE(student.Command(QStringLiteral("click velqo::ChatWidget 发送")));
    EXPECT_TRUE(PageShows(teacher, line)) << teacher.Output().toStdString();
    EXPECT_FALSE(
        RectangleBothSee(QStringLiteral("60 60 300 200"), QStringLiteral("after-failed-finish")).isNull())
        << student.Output().toStdString();
    EXPECT_TRUE(teacher.Command(QStringLiteral("wait-visible ") + kClassroom));

    ASSERT_TRUE(room_.RestartServer(&error)) << error.toStdString();
    ASSERT_TRUE(teacher.Command(QStringLiteral("click velqo::ClassroomTitleWidget 下课")));
    EXPECT_TRUE(teacher.WaitForOutput(QStringLiteral("modal velqo::MessageWidget 已下课!")))
        << teacher.Output().toStdString();
    EXPECT_TRUE(teacher.WaitForOutput(QStringLiteral("modal velqo::TeacherFeedbackWidget")));
    EXPECT_TRUE(teacher.Command(QStringLiteral("wait-hidden ") + kClassroom))
        << teacher.Output().toStdString();
    EXPECT_TRUE(teacher.Command(QStringLiteral("wait-visible ") + kMainWindow));
    EXPECT_EQ(student.Output().count(QStringLiteral("对方请求下课？是否同意?")), 1) << "asked once";
    // Only the finish the backend took ends the student's lesson.
    EXPECT_TRUE(student.WaitForOutput(QStringLiteral("MessageWidget 已下课!")))
        << student.Output().toStdString();
    EXPECT_EQ(student.Output().count(QStringLiteral("MessageWidget 已下课!")), 1);
    EXPECT_TRUE(student.Command(QStringLiteral("wait-visible ") + kMainWindow));
}

// The broker away for longer than the grace: both are told and asked to
// try again; once it is back, "再试一次" brings each into the lesson again,
// the board as it was, and what is drawn afterwards reaches the other.
TEST_F(LessonEndToEnd, AfterALongOutageBothReconnectAndTheLessonGoesOnWithItsBoard)
{
    QString error;
    ASSERT_TRUE(OpenWithGrace("1000", &error)) << error.toStdString();
    LessonClient& teacher = room_.Teacher();
    LessonClient& student = room_.Student();
    const QImage before = RectangleBothSee(QStringLiteral("60 60 300 200"), QStringLiteral("before-outage"));
    ASSERT_FALSE(before.isNull()) << student.Output().toStdString();

    room_.Broker().Stop();
    for (LessonClient* client : {&teacher, &student}) {
        SCOPED_TRACE(client->Name().toStdString());
        EXPECT_TRUE(client->WaitForOutput(QStringLiteral("modal velqo::NetworkReconnectWidget"), 30000))
            << client->Output().toStdString();
    }
    Grab(teacher, kClassroom, QStringLiteral("teacher-reconnect"));
    ASSERT_TRUE(room_.Broker().Start()) << room_.Broker().Error();
    const int teacher_from = teacher.Output().size();
    TryAgainBoth();
    // The teacher sees the student back in.
    EXPECT_TRUE(teacher.WaitForOutput(QStringLiteral("OnUserJoin => uid:20001"), 30000, teacher_from))
        << teacher.Output().toStdString();

    // The boards as they were, on both sides.
    const QImage after = Grab(teacher, "velqo::PaintWidget", QStringLiteral("teacher-after-outage"));
    EXPECT_EQ(BoardDifference(before, after), 0);
    EXPECT_EQ(DifferenceOnceSettled(room_.Student(), after, QStringLiteral("student-after-outage")), 0);
    // And the lesson goes on: a new shape reaches the student.
    ASSERT_TRUE(teacher.Command(QStringLiteral("drag velqo::PaintWidget 400 250 600 350")));
    const QImage more = Grab(teacher, "velqo::PaintWidget", QStringLiteral("teacher-more"));
    EXPECT_GT(InkCells(GridOf(more)), InkCells(GridOf(after)));
    EXPECT_EQ(DifferenceOnceSettled(room_.Student(), more, QStringLiteral("student-more")), 0)
        << student.Output().toStdString();
}

// A channel message as members write it.
std::string Envelope(const char* code, const QJsonObject& payload)
{
    const QJsonObject envelope{
        {"methodtype", code},
        {"methodparam", QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact))},
        {"scaling", ""}};
    return QJsonDocument(envelope).toJson(QJsonDocument::Compact).toStdString();
}

// A broker whose certificate names another host than the one the client
// reaches it by: the user is told as of a broker that cannot be reached
// (the reconnect window), and the log keeps the reason.
TEST_F(LessonEndToEnd, ABrokerCertificateForAnotherNameShowsTheReconnectWindow)
{
    TlsCertificates certificates;
    ASSERT_TRUE(certificates.Make({"DNS:broker.example.org"})) << certificates.Error();
    room_.Broker().UseTls(certificates.CertFile(), certificates.KeyFile());
    QString error;
    ASSERT_TRUE(room_.StartServices(&error)) << error.toStdString();
    LessonClient& teacher = room_.Teacher();
    teacher.SetEnvironment(QStringLiteral("MIROLAN_RTC_BROKER"),
                           QStringLiteral("127.0.0.1:%1").arg(room_.Broker().TlsPort()));
    teacher.SetEnvironment(QStringLiteral("MIROLAN_RTC_BROKER_CA"),
                           QString::fromStdString(certificates.CaFile()));
    ASSERT_TRUE(room_.LogIn(teacher, 0, &error)) << error.toStdString();  // the teacher
    ASSERT_TRUE(room_.Enter(teacher, &error)) << error.toStdString();
    EXPECT_TRUE(teacher.WaitForOutput(QStringLiteral("modal velqo::NetworkReconnectWidget"), 30000))
        << teacher.Output().toStdString();
    EXPECT_TRUE(teacher.Output().contains(QStringLiteral("OnError => code:1011")))
        << teacher.Output().toStdString();
    EXPECT_TRUE(teacher.Output().contains(QStringLiteral("OnLogin => code:201")));
    Grab(teacher, "velqo::NetworkReconnectWidget", QStringLiteral("teacher-broker-of-another-name"));
}

// A hostile member: a second connection under the student's own broker
// account, with the key the backend gives the student, sends what no client
// of ours sends: oversized messages, a retained chat line and control code,
// every control code, ten thousand extensions (as many as the broker's
// bound for one account lets through). The teacher's real client stays
// within 50 MB of the memory it started with, opens no box, keeps its
// board, and the lesson goes on.
TEST_F(LessonEndToEnd, AHostileMemberLeavesTheTeachersClientAsItWas)
{
    QString error;
    ASSERT_TRUE(room_.Open(&error)) << error.toStdString();
    LessonClient& teacher = room_.Teacher();
    LessonClient& student = room_.Student();
    const QImage before = RectangleBothSee(QStringLiteral("60 60 300 200"), QStringLiteral("before-hostile"));
    ASSERT_FALSE(before.isNull()) << student.Output().toStdString();

    const SeedAccount& account = SeedData::AccountOf(1);
    const std::string user = std::to_string(account.agora_uid);
    DevStore store;
    store.Open(DataFolder{room_.Server().DataFolder().toStdString()}.Database());
    const std::string key = LessonAccessIssuer(store.Meta("secret")).SignalingKey(account.agora_uid);
    const std::string topic = sigsdk::topics::ChannelMessage(
        LessonAccessIssuer::SignallingChannel(SeedData::kUpcomingCourse), user);
    const int teacher_from = teacher.Output().size();
    ResidentSampler memory(teacher.Pid());

    // Sizes no client of ours sends, from a client that ignores the
    // broker's announced maximum.
    for (size_t size : {size_t{200} << 20, size_t{16} << 20, size_t{65} * 1024}) {
        WireMqttClient raw(room_.Broker().Port(), user, key);
        ASSERT_EQ(raw.Connect().reason, 0);
        raw.Publish(topic, size);
    }
    RawMqttClient hostile(room_.Broker().Port(), user, key);
    ASSERT_EQ(hostile.Connect(), 0);
    const QJsonObject chat{{"msg", QStringLiteral("留下的话")}, {"role", 0}, {"time", 1700000000}};
    ASSERT_PRED1(Taken, hostile.Publish(topic, Envelope("IM", chat), true));
    ASSERT_PRED1(Taken, hostile.Publish(topic, Envelope("21", {{"delayTime", 240}}), true));
    const std::vector<std::pair<const char*, QJsonObject>> controls = {
        {"08", {{"time", 1}}},
        {"15", {}},
        {"16", {}},
        {"18", {{"uid", QString::fromStdString(user)}}},
        {"19", {}},
        {"20", {}},
        {"23", {{"uid", QString::fromStdString(user)}}},
        {"25", {{"duration", 60000}}},
        {"26", {{"uid", QString::fromStdString(user)}}},
        {"27", {{"filterhook", true}}},
        {"29", {{"delayFlag", false}}},
        {"100", {{"userid", "10001"}}},
        {"101", {{"userid", "10001"}}},
        {"103", {{"userid", "10001"}}},
    };
    for (const auto& [code, payload] : controls)
        ASSERT_PRED1(Taken, hostile.Publish(topic, Envelope(code, payload))) << code;
    // What the broker's bound for one account lets through reaches the
    // teacher; the rest is refused to the sender.
    const std::string extend = Envelope("21", {{"delayTime", 240}});
    int taken = 0;
    for (int i = 0; i < 10000; ++i) {
        const int reason = hostile.Publish(topic, extend);
        ASSERT_TRUE(Taken(reason) || reason == MQTT_RC_NOT_AUTHORIZED) << i << ": " << reason;
        taken += Taken(reason);
    }
    ASSERT_GT(taken, 1000);

    // A line of the member's own comes behind all of it, once the broker
    // takes the account's messages again: the teacher has then read the
    // whole flood.
    const QString line = QStringLiteral("老师，我在");
    const std::string said = Envelope("IM", {{"msg", line}, {"role", 0}, {"time", 1700000001}});
    ASSERT_TRUE(WaitUntil([&] { return Taken(hostile.Publish(topic, said)); }, 10000));
    EXPECT_TRUE(PageShows(teacher, line)) << teacher.Output().toStdString();
    memory.Stop();
    std::cout << "teacher's resident memory: start " << memory.Start() << ", peak " << memory.Peak()
              << ", end " << memory.End() << " bytes" << std::endl;
    ASSERT_GT(memory.Start(), 0);
    EXPECT_LT(memory.Peak() - memory.Start(), qint64{50} << 20);
    EXPECT_LT(memory.End() - memory.Start(), qint64{50} << 20);

    ASSERT_TRUE(teacher.Running());
    EXPECT_FALSE(teacher.Output().mid(teacher_from).contains(QStringLiteral("modal ")))
        << teacher.Output().mid(teacher_from).toStdString();
    // The board as it was, and the lesson goes on: a new shape reaches the
    // student.
    EXPECT_EQ(
        BoardDifference(before, Grab(teacher, "velqo::PaintWidget", QStringLiteral("teacher-after-hostile"))),
        0);
    EXPECT_FALSE(RectangleBothSee(QStringLiteral("400 250 600 350"), QStringLiteral("more-hostile")).isNull())
        << student.Output().toStdString();
}

// A link of the client's scheme for the seeded teacher's upcoming lesson,
// with the hashed password.
QString TeachersLink()
{
    const SeedAccount& account = SeedData::AccountOf(0);
    const std::string stamp = GetTimestamp();
    return QStringLiteral("mirolan://courseUuid=%1&subject=%2&user=%3&userPwd=%4&timestemp=%5")
        .arg(QLatin1String(SeedData::kUpcomingCourse), QStringLiteral("数学"), QLatin1String(account.account),
             QString::fromStdString(CryptPassword(account.account, account.password, stamp)),
             QString::fromStdString(stamp));
}

// A link of the client's scheme: the hashed login, the entering dialog and
// the teacher's classroom, with no login window and no main window; the
// client ends when the classroom closes.
TEST_F(LessonEndToEnd, ALaunchLinkEntersTheTeachersLessonAndEndsWithIt)
{
    QString error;
    ASSERT_TRUE(room_.StartServices(&error)) << error.toStdString();
    LessonClient linked(TestEnvironment::MakeFolder(QStringLiteral("link")), QStringLiteral("linked"), 0);
    ASSERT_TRUE(
        linked.Start(room_.Server(), QString::fromStdString(room_.Broker().Address()), {TeachersLink()}))
        << linked.Output().toStdString();
    ASSERT_TRUE(linked.Command(QStringLiteral("wait-visible ") + kClassroom))
        << linked.Output().toStdString();
    EXPECT_TRUE(linked.Output().contains(QStringLiteral("modal velqo::ClassroomEnterWidget")));
    EXPECT_TRUE(linked.WaitForOutput(QStringLiteral("OnChannelJoin => code:0")))
        << linked.Output().toStdString();
    ASSERT_TRUE(linked.Command(QStringLiteral("windows")));
    EXPECT_FALSE(linked.LastDetail().contains(QStringLiteral("MainWindow")))
        << linked.LastDetail().toStdString();
    EXPECT_FALSE(linked.Output().contains(QStringLiteral("LoginWidgetEx")));
    Grab(linked, kClassroom, QStringLiteral("linked-classroom"));

    ASSERT_TRUE(linked.Command(QStringLiteral("close ") + kClassroom));
    EXPECT_EQ(linked.WaitForExit(), 0) << linked.Output().toStdString();
}

// Ends a process this test started (through the client): asks, then kills
// after a grace time.
void EndProcess(qint64 pid)
{
    ::kill(static_cast<pid_t>(pid), SIGTERM);
    const QString entry = QStringLiteral("/proc/%1").arg(pid);
    for (int waited = 0; waited < 100 && QFile::exists(entry); ++waited)
        QThread::msleep(50);
    if (QFile::exists(entry))
        ::kill(static_cast<pid_t>(pid), SIGKILL);
}

// Started from a link, the client hears "logged in elsewhere" from its
// first heartbeat while the entering dialog runs, and the enter reply comes
// while the notice is still open: the session stops there. No classroom
// opens and no channel is joined, devserver sees no heartbeat after the
// first, and the client restarts once, as a new process at its login.
TEST_F(LessonEndToEnd, ALaunchedClientLoggedInElsewhereStopsAndRestartsOnce)
{
    QString error;
    ASSERT_TRUE(room_.StartServicesWithOwnHeartbeat({QStringLiteral("--heartbeat-elsewhere")}, &error))
        << error.toStdString();
    LessonClient linked(TestEnvironment::MakeFolder(QStringLiteral("elsewhere")), QStringLiteral("elsewhere"),
                        0);
    ASSERT_TRUE(
        linked.Start(room_.Server(), QString::fromStdString(room_.Broker().Address()), {TeachersLink()}))
        << linked.Output().toStdString();
    // The notice stays open until this test closes it.
    ASSERT_TRUE(linked.Command(QStringLiteral("answer velqo::MessageWidget exec")));
    ASSERT_TRUE(linked.WaitForOutput(QStringLiteral("modal velqo::MessageWidget 账号在异地登录")))
        << linked.Output().toStdString();
    const QString server_log_before = room_.Server().Log();
    // The entering dialog, under the notice, asks to enter and is answered.
    for (int waited = 0; waited < 200 && !room_.Server().Log().contains(QStringLiteral("/api/course/enter"));
         ++waited)
        QThread::msleep(50);
    EXPECT_TRUE(room_.Server().Log().contains(QStringLiteral("/api/course/enter")))
        << server_log_before.toStdString();
    QThread::msleep(1000);
    ASSERT_TRUE(linked.Command(QStringLiteral("invoke velqo::MessageWidget accept")));
    EXPECT_EQ(linked.WaitForExit(), 0) << linked.Output().toStdString();

    const QString output = linked.Output();
    const int entering = output.indexOf(QStringLiteral("modal velqo::ClassroomEnterWidget"));
    EXPECT_GE(entering, 0) << output.toStdString();
    EXPECT_GT(output.indexOf(QStringLiteral("modal velqo::MessageWidget 账号在异地登录")), entering);
    EXPECT_TRUE(output.contains(QStringLiteral("the session was taken over; no classroom is opened")))
        << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("OnChannelJoin"))) << output.toStdString();
    EXPECT_EQ(room_.Server().Log().count(QStringLiteral(" HEARTBEAT ")), 1)
        << room_.Server().Log().toStdString();

    // One restart: a new client process of the same program, waiting at
    // its login; the test ends every one it finds.
    const QRegularExpression restarted(QStringLiteral("restart: the new client runs as process (\\d+)"));
    const QByteArray program = (linked.Folder() + QStringLiteral("/mirolan")).toUtf8();
    int running = 0;
    for (auto match = restarted.globalMatch(output); match.hasNext();) {
        const qint64 pid = match.next().captured(1).toLongLong();
        QFile command_line(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (pid <= 0 || !command_line.open(QIODevice::ReadOnly) ||
            !command_line.readAll().startsWith(program))
            continue;
        ++running;
        EndProcess(pid);
    }
    EXPECT_EQ(output.count(restarted), 1) << output.toStdString();
    EXPECT_EQ(running, 1) << "restarted clients found running";
}

}  // namespace
}  // namespace velqo::test
