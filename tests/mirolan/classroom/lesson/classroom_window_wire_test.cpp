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
#include "mirolan/classroom/wire/stroke_wire.h"
#include "mirolan/constants/message_codes.h"
#include "tests/mirolan/classroom/lesson/classroom_presenter_fixture.h"

#include <QCheckBox>
#include <QFrame>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTest>

#include <functional>
#include <memory>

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

    // The teacher's lesson, the teacher speaking and the student in the
    // channel: the student's side of the wire.
    std::unique_ptr<test::RawMqttClient> TeacherSpeakingWithStudent()
    {
        StartLesson(kTeacher, kRoleTeacher);
        WaitOnline(kTeacher);
        presenter_->SetSpeaker(true);
        auto student = Peer(kStudent, true);
        WaitOnline(kStudent);
        return student;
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
    auto student = TeacherSpeakingWithStudent();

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

// Ink (anything drawn) in the rows [top, bottom) of a layer between the
// columns left and right: the columns that have none.
int ColumnsWithoutInk(const QImage& layer, int left, int right, int top, int bottom)
{
    int bare = 0;
    for (int x = left; x < right; ++x) {
        bool inked = false;
        for (int y = top; y < bottom && !inked; ++y)
            inked = qAlpha(layer.pixel(x, y)) != 0;
        bare += inked ? 0 : 1;
    }
    return bare;
}

// The area the window gives the board is taller and wider than the board
// (its ratio is fixed): only the board looks like board, and a stroke drawn
// along its top edge, or one that leaves it over the top, arrives whole on
// a board of another size.
TEST_F(ClassroomWindowWireTest, OnlyTheBoardLooksLikeBoardAndStrokesAtItsTopEdgeArriveWhole)
{
    auto student = TeacherSpeakingWithStudent();

    // A board in an area larger than itself, as the window lays it out.
    PaintArea area;
    area.SetBoardSize(400, 254);
    area.resize(480, 374);
    area.show();
    QCoreApplication::processEvents();
    const QImage shown = area.grab().toImage();
    const QRect drawn(area.GetPaintWidget()->mapTo(&area, QPoint(0, 0)), area.GetPaintWidget()->size());
    ASSERT_EQ(drawn.size(), QSize(400, 254));
    ASSERT_GT(shown.height(), drawn.height()) << "no band around the board";
    int white_around = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (!drawn.contains(x, y) && shown.pixel(x, y) == qRgb(255, 255, 255))
                ++white_around;
    EXPECT_EQ(white_around, 0) << "white beside the board, where nothing draws";
    EXPECT_EQ(shown.pixel(drawn.center()), qRgb(255, 255, 255)) << "the board itself is white";
    EXPECT_EQ(shown.pixel(drawn.center().x(), drawn.top() - 1), PaintArea::OffBoardColour().rgb());

    const QSize board(view_->GetPaintArea()->GetDrawWidth(), view_->GetPaintArea()->GetDrawHeight());
    view_->GetToolBar()->GetToolButton(kItemPen)->click();
    Drag(QPoint(30, 0), QPoint(230, 0));      // along the top edge
    Drag(QPoint(300, 40), QPoint(340, -60));  // out over the top
    ASSERT_TRUE(test::WaitUntil([&] { return Strokes(*student).size() == 2; }, 5000));

    // A student's board of another size draws what it received.
    const QSize theirs(board.width() * 7 / 6, board.height() * 7 / 6);
    const BoardScale scale{float(theirs.width()) / float(board.width()),
                           float(theirs.height()) / float(board.height())};
    PaintArea other;
    other.SetBoardSize(theirs.width(), theirs.height());
    std::vector<std::vector<QPoint>> received;
    for (const ClassroomMessage& message : Strokes(*student)) {
        const auto stroke = StrokeFromMessage(Payload(message), scale);
        ASSERT_TRUE(stroke);
        received.push_back(stroke->GetPoints());
        other.AddOtherDraw(stroke);
        other.OtherDrawBoard();  // as each one comes
    }
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].size(), 3u) << "every point of the edge stroke";
    EXPECT_EQ(received[1].size(), 3u) << "every point of the stroke over the top";
    const QImage their_layer = *other.GetPaintWidget()->GetLayer();
    const int left = int(30 * scale.x) + 3;
    const int right = int(230 * scale.x) - 3;
    EXPECT_EQ(ColumnsWithoutInk(their_layer, left, right, 0, 3), 0) << "the edge stroke arrived cut";
    // The second one leaves the board at x 316: it reaches the edge there.
    const int near_left = int(310 * scale.x);
    const int near_right = int(322 * scale.x);
    EXPECT_LT(ColumnsWithoutInk(their_layer, near_left, near_right, 0, 3), near_right - near_left)
        << "the stroke over the top ends short of the edge";
}

// The lock-screen switch starts as the student's screen is, unlocked, says
// so, and one click locks; a state set by another member's word retitles it.
TEST_F(ClassroomWindowWireTest, TheLockSwitchSaysWhatItShowsAndOneClickLocks)
{
    auto student = TeacherSpeakingWithStudent();
    ASSERT_TRUE(test::WaitUntil([&] { return Codes(*student).size() >= 3; }, 5000));

    QCheckBox* lock = view_->GetTitleWidget()->GetLockScreenCheckBox();
    EXPECT_FALSE(lock->isChecked());
    EXPECT_EQ(lock->toolTip(), QStringLiteral("霸屏已关闭"));
    const int before = Codes(*student).size();
    lock->click();
    ASSERT_TRUE(test::WaitUntil([&] { return Codes(*student).size() > before; }, 5000));
    const ClassroomMessage sent = Messages(*student).back();
    EXPECT_EQ(sent.methodtype, "27");
    EXPECT_TRUE(Payload(sent).value("filterhook").toBool()) << "the first click locks";
    EXPECT_TRUE(lock->isChecked());
    EXPECT_EQ(lock->toolTip(), QStringLiteral("霸屏已开启"));

    view_->SetLockScreenChecked(false);
    EXPECT_EQ(lock->toolTip(), QStringLiteral("霸屏已关闭"));
}

// What the user does on the window's children reaches the presenter, which
// tells the peer: each row's action and the codes that follow it.
TEST_F(ClassroomWindowWireTest, ChildActionsReachThePresenterAndThePeer)
{
    auto student = TeacherSpeakingWithStudent();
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
    auto student = TeacherSpeakingWithStudent();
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
