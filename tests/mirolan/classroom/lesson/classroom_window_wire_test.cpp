// The lesson window in front of its real presenter: what the user does on
// the board reaches the peer through the classroom wire.
#include "libuiparts/courseware_thumbnail_with_menu.h"
#include "mirolan/board/paint_area.h"
#include "mirolan/board/paint_widget.h"
#include "mirolan/classroom/widgets/classroom_title_widget.h"
#include "mirolan/classroom/widgets/classroom_video_chat_widget.h"
#include "mirolan/classroom/widgets/pagination_bar_widget.h"
#include "mirolan/classroom/widgets/tool_bar_widget.h"
#include "mirolan/classroom/widgets/white_board_bar_widget.h"
#include "mirolan/constants/message_codes.h"
#include "tests/mirolan/classroom/lesson/classroom_presenter_fixture.h"

#include <QFrame>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTest>

#include <functional>

namespace velqo::presenter_test {
namespace {

class ClassroomWindowWireTest : public ClassroomPresenterTest {
protected:
    // Presses, drags and releases the mouse on the board.
    void Drag(QPoint from, QPoint to)
    {
        PaintWidget* layer = view_->GetPaintArea()->GetPaintWidget();
        QTest::mousePress(layer, Qt::LeftButton, Qt::NoModifier, from);
        const QPoint middle = (from + to) / 2;
        for (const QPoint& at : {middle, to}) {
            QMouseEvent move(QEvent::MouseMove, QPointF(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(layer, &move);
        }
        QTest::mouseRelease(layer, Qt::LeftButton, Qt::NoModifier, to);
    }

    static QJsonObject Payload(const ClassroomMessage& message)
    {
        QJsonObject object;
        ParsePayloadObject(message.methodparam, &object);
        return object;
    }

    // The strokes the student has received from the teacher.
    static std::vector<ClassroomMessage> Strokes(const test::RawMqttClient& student)
    {
        std::vector<ClassroomMessage> strokes;
        for (const ClassroomMessage& message : Messages(student))
            if (message.methodtype == CODE_DRAW)
                strokes.push_back(message);
        return strokes;
    }
};

TEST_F(ClassroomWindowWireTest, EachMouseDragReachesThePeerAsOneStrokeOfTheChosenMode)
{
    StartLesson(kTeacher, kRoleTeacher);
    WaitOnline(kTeacher);
    presenter_->SetSpeaker(true);
    auto student = Peer(kStudent, true);
    WaitOnline(kStudent);

    const struct {
        ToolBarItem tool;
        std::string mode;
    } tools[] = {{kItemPen, CODE_DRAW}, {kItemShape, CODE_ELLIPSE}, {kItemEraser, CODE_ERASER}};
    size_t expected = 0;
    for (const auto& tool : tools) {
        view_->GetToolBar()->GetToolButton(tool.tool)->click();
        Drag(QPoint(40, 40), QPoint(120, 90));
        ++expected;
        ASSERT_TRUE(test::WaitUntil([&] { return Strokes(*student).size() == expected; }, 5000)) << tool.mode;
        EXPECT_EQ(Payload(Strokes(*student).back()).value("drawMode").toString().toStdString(), tool.mode);
    }

    // A release that files no new stroke sends nothing again.
    emit view_->GetPaintArea()->sigMouseUp();
    emit view_->GetToolBar()->SigDrawText();
    EXPECT_FALSE(test::WaitUntil([&] { return Strokes(*student).size() > expected; }, 300));
}

// What the user does on the window's children reaches the presenter, which
// tells the peer: each row's action and the codes that follow it.
TEST_F(ClassroomWindowWireTest, ChildActionsReachThePresenterAndThePeer)
{
    StartLesson(kTeacher, kRoleTeacher);
    WaitOnline(kTeacher);
    presenter_->SetSpeaker(true);
    auto student = Peer(kStudent, true);
    WaitOnline(kStudent);
    ASSERT_TRUE(test::WaitUntil([&] { return Codes(*student).size() >= 3; }, 5000));
    ClassroomWidget* window = view_;
    const struct {
        const char* action;
        std::function<void()> act;
        QStringList codes;
    } rows[] = {
        {"clear screen", [&] { emit window->GetToolBar()->sigClearScreen(); }, {"08"}},
        {"allow draw", [&] { emit window->GetToolBar()->sigAllowDrawState(true); }, {"15"}},
        {"wheel", [&] { emit window->GetPaintArea()->SigWheelEvent(30, 300); }, {"35"}},
        {"chat",
         [&] { emit window->GetVideoChatWidget()->SigSendChatMessage(QStringLiteral("老师好")); },
         {"IM"}},
        {"lock screen", [&] { emit window->GetTitleWidget()->SigLockScreen(true); }, {"27"}},
        {"new board tab",
         [&] { emit window->GetWhiteBoardBar()->SigCreateBoard(1); },
         {"12", "08", "12", "14"}},
    };
    for (const auto& row : rows) {
        const int before = Codes(*student).size();
        row.act();
        ASSERT_TRUE(
            test::WaitUntil([&] { return Codes(*student).size() >= before + row.codes.size(); }, 5000))
            << row.action;
        EXPECT_EQ(Codes(*student).mid(before), row.codes) << row.action;
    }
    // The own chat line shows in the window too.
    EXPECT_EQ(view_->chat_lines.size(), 1);
}

// The menu removes the last courseware: with a board tab left the lesson
// goes back to the whiteboard; with none the board is left white and
// disabled beside the no-courseware column.
TEST_F(ClassroomWindowWireTest, RemovingTheLastCoursewareFallsBackToTheWhiteboardOrAnEmptyBoard)
{
    StartLesson(kTeacher, kRoleTeacher);
    WaitOnline(kTeacher);
    presenter_->SetSpeaker(true);
    auto student = Peer(kStudent, true);
    WaitOnline(kStudent);
    ASSERT_TRUE(test::WaitUntil([&] { return Codes(*student).size() >= 3; }, 5000));
    ClassroomWidget* window = view_;
    CoursewareThumbnailWithMenu* thumbnails = window->GetThumbnailWidget();

    for (const bool tab_left : {true, false}) {
        // The new section becomes current, so the speaker announces it.
        const int added = Codes(*student).size();
        window->ClassroomWidget::AddCoursewareItem(QStringLiteral("cw-47"), QStringLiteral("课件"));
        ASSERT_TRUE(test::WaitUntil([&] { return Codes(*student).size() > added; }, 5000));
        EXPECT_EQ(Codes(*student).mid(added), QStringList{"09"});
        ASSERT_TRUE(thumbnails->isVisibleTo(window));
        ASSERT_FALSE(window->GetNoCoursewareFrame()->isVisibleTo(window));
        window->GetWhiteBoardBar()->ShowBoards(tab_left ? std::vector<int>{0} : std::vector<int>{}, 0);
        const int before = Codes(*student).size();
        thumbnails->OnRemoveCourseware();

        EXPECT_FALSE(thumbnails->isVisibleTo(window));
        EXPECT_TRUE(window->GetNoCoursewareFrame()->isVisibleTo(window));
        EXPECT_EQ(window->GetPaginationBar()->GetPageCount(), 0);
        if (tab_left) {
            ASSERT_TRUE(test::WaitUntil([&] { return Codes(*student).size() >= before + 2; }, 5000));
            EXPECT_EQ(Codes(*student).mid(before), (QStringList{"08", "14"}));
            EXPECT_TRUE(window->GetPaintArea()->isEnabled());
        } else {
            EXPECT_FALSE(window->GetPaintArea()->isEnabled());
            const QImage board = window->GetPaintArea()->GetBoardPixmap().toImage();
            ASSERT_FALSE(board.isNull());
            EXPECT_EQ(board.pixelColor(board.width() / 2, board.height() / 2), QColor(Qt::white));
            EXPECT_FALSE(test::WaitUntil([&] { return Codes(*student).size() > before; }, 200));
        }
    }
}

}  // namespace
}  // namespace velqo::presenter_test
