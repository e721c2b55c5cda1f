/*
 * Exercises the classroom tool bar together with a real drawing board: tool buttons and picker
 * choices go in, and the tests check the current drawing settings, the signals and the strokes
 * that the board then draws. The bar keeps separate settings for pen, text, shape and eraser plus
 * one current set, and much of what is pinned here is which of them a choice changes. Other tests
 * cover the text boxes, the popups beside the bar, the cursors and who destroys what. The
 * courseware list comes from a static factory, which has to be set before the bar is made and
 * reset afterwards.
 */
#include "mirolan/classroom/widgets/tool_bar_widget.h"

#include "mirolan/board/paint_area.h"
#include "mirolan/board/paint_text.h"
#include "mirolan/board/paint_widget.h"
#include "mirolan/classroom/widgets/suspendsion_widget.h"
#include "mirolan/constants/style_sheets.h"
#include "tests/support/test_environment.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFrame>
#include <QImage>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <string>
#include <vector>

namespace velqo {

// Stands in for the course web page of the window layer.
class FakeCoursewareList : public QWidget {
    Q_OBJECT
public:
    // Qt::Tool makes it a window of its own although it has a parent, so it can be placed in
    // screen coordinates. The width of 300 comes back in the position test below.
    explicit FakeCoursewareList(QWidget* parent) : QWidget(parent, Qt::Tool) { resize(300, 200); }

signals:
    // The bar knows nothing of this test class, so it can find the signal by its signature alone.
    // Renaming it or changing its parameter would cut the connection.
    void sigCourseId(QString id);
};

namespace {

// Sends a press without a release, which makes it a test of what happens on the press itself.
// sendEvent delivers at once, so the effect can be checked on the next line.
void PressOn(QWidget* widget)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPoint(2, 2), widget->mapToGlobal(QPoint(2, 2)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

// Objects given to deleteLater() die when an event loop gets to them, and these tests run none at
// that point. Sending the deferred deletes by hand, with null standing for all receivers, makes
// the destruction happen here.
void DeleteDeferred()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class ToolBarTest : public ::testing::Test {
protected:
    ToolBarTest()
    {
        // View and board get the same size. The board width of 400 returns in the text tests,
        // where it limits the width of a box.
        area_.resize(400, 300);
        area_.SetBoardSize(400, 300);
    }

    void SetUp() override { bar_.SetPaintArea(&area_); }

    void Select(ToolKind tool) { bar_.GetToolButton(tool)->click(); }
    // The index is the choice's id in its button group, not its place in the row. click() works on
    // a hidden picker too, so nothing has to be opened first.
    void Choose(ToolKind kind, int index) { bar_.GetSuspendWidget(kind)->GetChoiceButton(index)->click(); }

    // Drags one stroke over the board and returns how it was drawn.
    PaintContext Drawn()
    {
        // Runs the whole press, move and release, since the settings are read back from a finished
        // stroke. If the board holds none, a default context is returned, so the caller's
        // comparisons fail instead of a null pointer being followed.
        area_.MousePressEvent(QPoint(20, 20));
        area_.MouseMoveEvent(QPoint(60, 50));
        area_.MouseReleaseEvent(QPoint(60, 50));
        PaintStrokePtr stroke = area_.GetLastSelfDraw();
        return stroke ? stroke->context : PaintContext();
    }

    // The order of these two members matters: they are destroyed in reverse, so the bar goes
    // first, while the board it was given is still alive.
    PaintArea area_;
    ToolBarWidget bar_;
};

TEST_F(ToolBarTest, StartsWithTheBlackPenOfWidthThree)
{
    const DrawPenParam& current = bar_.GetCurrentParam();
    EXPECT_TRUE(bar_.GetPenButton()->isChecked());
    EXPECT_EQ(current.toolKind, kToolPen);
    EXPECT_EQ(current.drawMode, "01");
    EXPECT_EQ(current.pen.width(), 3);
    EXPECT_EQ(current.pen.color(), QColor(Qt::black));
    EXPECT_EQ(current.pen.capStyle(), Qt::RoundCap);
    EXPECT_EQ(current.pen.joinStyle(), Qt::BevelJoin);
    // No tool has been clicked yet, so what the stroke shows is what SetPaintArea passed to the
    // board.
    const PaintContext drawn = Drawn();
    EXPECT_EQ(drawn.draw_mode, "01");
    EXPECT_EQ(drawn.pen.width(), 3);
    EXPECT_EQ(drawn.pen.color(), QColor(Qt::black));
    // The size of the text tool is read from its font, not from its pen; for the eraser it is the
    // pen width.
    EXPECT_EQ(bar_.GetToolParam(kToolText).font.pixelSize(), 21);
    EXPECT_EQ(bar_.GetToolParam(kToolShape).drawMode, "04");
    EXPECT_EQ(bar_.GetToolParam(kToolEraser).pen.width(), 15);
    // The first text box waits hidden.
    ASSERT_NE(bar_.GetTextDialog(), nullptr);
    EXPECT_FALSE(bar_.GetTextDialog()->isVisible());
}

// One step: a click on a tool (choice -1) or a click on choice `index` of
// picker `kind`.
struct Step {
    int kind;
    int index;
};
// Choice ids start at 1, so -1 can't be mistaken for one of them.
constexpr int kTool = -1;

// One row of the tables below: the steps to take on a fresh bar, then the settings expected after
// the last of them. For text the width is that of the pen, which stays at 1 until a size has been
// chosen.
struct ToolCase {
    std::vector<Step> steps;
    std::string mode;
    const char* colour;
    int width;
    bool solid;
    int tool_kind;
};

// Takes the fixture from one base and the row from the other; googletest builds a new object for
// each row, so no row sees the tool or sizes left by another.
class ToolTable : public ToolBarTest, public ::testing::WithParamInterface<ToolCase> {};

TEST_P(ToolTable, ChoicesReachTheBoard)
{
    const ToolCase& c = GetParam();
    QSignalSpy changed(&bar_, &ToolBarWidget::sigDrawPenParamChanged);
    for (const Step& step : c.steps) {
        if (step.index == kTool)
            Select(step.kind);
        else
            Choose(step.kind, step.index);
    }
    // Each step must announce exactly one change, a tool click as well as a choice. The row with
    // no steps expects none.
    EXPECT_EQ(changed.count(), int(c.steps.size()));
    const DrawPenParam& current = bar_.GetCurrentParam();
    EXPECT_EQ(current.drawMode, c.mode);
    EXPECT_EQ(current.pen.color(), QColor(c.colour));
    EXPECT_EQ(current.pen.width(), c.width);
    EXPECT_EQ(current.solid, c.solid);
    EXPECT_EQ(current.toolKind, c.tool_kind);
    // A chosen text size goes to both pen and font, so choice 2 gives 35 for each. Without a
    // choice the pen stays at 1 while the font starts at 21, which is the case singled out here.
    if (c.mode == "05") {
        EXPECT_EQ(current.font.pixelSize(), c.width == 1 ? 21 : c.width);
        return;
    }
    // Text mode would open a box; every other mode is drawn with them.
    const PaintContext drawn = Drawn();
    EXPECT_EQ(drawn.draw_mode, c.mode);
    EXPECT_EQ(drawn.pen.width(), c.width);
    EXPECT_EQ(drawn.pen.color(), QColor(c.colour));
    EXPECT_EQ(drawn.solid, c.solid);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Tools, ToolTable, ::testing::Values(
    ToolCase{{}, "01", "#000000", 3, false, kToolPen},
    ToolCase{{{kToolPen, kTool}, {kToolPen, 1}}, "01", "#000000", 8, false, kToolPen},
    ToolCase{{{kToolPen, kTool}, {kToolPen, 2}}, "01", "#000000", 5, false, kToolPen},
    ToolCase{{{kToolPen, kTool}, {kToolPen, 1}, {kToolPen, 3}}, "01", "#000000", 3, false, kToolPen},
    ToolCase{{{kToolText, kTool}}, "05", "#000000", 1, false, kToolText},
    ToolCase{{{kToolText, kTool}, {kToolText, 2}}, "05", "#000000", 35, false, kToolText},
    ToolCase{{{kToolText, kTool}, {kToolText, 1}}, "05", "#000000", 56, false, kToolText},
    ToolCase{{{kToolEraser, kTool}}, "07", "#000000", 15, false, kToolEraser},
    ToolCase{{{kToolEraser, kTool}, {kToolEraser, 1}}, "07", "#000000", 40, false, kToolEraser},
    ToolCase{{{kToolEraser, kTool}, {kToolEraser, 2}}, "07", "#000000", 25, false, kToolEraser},
    // Each tool keeps its own size.
    ToolCase{{{kToolPen, kTool}, {kToolPen, 1}, {kToolEraser, kTool}, {kToolPen, kTool}},
             "01", "#000000", 8, false, kToolPen},
    ToolCase{{{kToolText, kTool}, {kToolText, 1}, {kToolPen, kTool}, {kToolText, kTool}},
             "05", "#000000", 56, false, kToolText},
    ToolCase{{{kToolEraser, kTool}, {kToolEraser, 1}, {kToolPen, kTool}}, "01", "#000000", 3, false, kToolPen}));

// Mode and fill are separate settings: choices 1 and 4 share mode "03" and differ in the fill
// flag, as 3 and 5 do with "04". Choice 2 sets the mode and leaves the flag alone, so 4 then 2
// ends as "02" with solid still true, while 1 then 2 ends with false.
INSTANTIATE_TEST_SUITE_P(Shapes, ToolTable, ::testing::Values(
    ToolCase{{{kToolShape, kTool}}, "04", "#000000", 3, false, kToolShape},
    ToolCase{{{kToolShape, kTool}, {kToolShape, 1}}, "03", "#000000", 3, false, kToolShape},
    ToolCase{{{kToolShape, kTool}, {kToolShape, 4}}, "03", "#000000", 3, true, kToolShape},
    ToolCase{{{kToolShape, kTool}, {kToolShape, 3}}, "04", "#000000", 3, false, kToolShape},
    ToolCase{{{kToolShape, kTool}, {kToolShape, 5}}, "04", "#000000", 3, true, kToolShape},
    ToolCase{{{kToolShape, kTool}, {kToolShape, 6}}, "30", "#000000", 3, false, kToolShape},
    // The line keeps the fill flag of the shape before it.
    ToolCase{{{kToolShape, kTool}, {kToolShape, 4}, {kToolShape, 2}}, "02", "#000000", 3, true, kToolShape},
    ToolCase{{{kToolShape, kTool}, {kToolShape, 1}, {kToolShape, 2}}, "02", "#000000", 3, false, kToolShape},
    ToolCase{{{kToolShape, kTool}, {kToolShape, 5}, {kToolPen, kTool}, {kToolShape, kTool}},
             "04", "#000000", 3, true, kToolShape}));

// A colour choice makes kToolColor the current kind but keeps the drawing mode of the tool in use.
// With the eraser, choice 3 turns the current pen green and leaves the eraser's stored setting
// black, so clicking the eraser again brings back "#000000". The pen did store the colour and
// comes back green.
INSTANTIATE_TEST_SUITE_P(Colours, ToolTable, ::testing::Values(
    ToolCase{{{kToolColor, 1}}, "01", "#ff0000", 3, false, kToolColor},
    ToolCase{{{kToolColor, 2}}, "01", "#7596ff", 3, false, kToolColor},
    ToolCase{{{kToolColor, 3}}, "01", "#00ff00", 3, false, kToolColor},
    ToolCase{{{kToolColor, 4}}, "01", "#ffff00", 3, false, kToolColor},
    ToolCase{{{kToolColor, 1}, {kToolColor, 5}}, "01", "#000000", 3, false, kToolColor},
    ToolCase{{{kToolColor, 6}}, "01", "#ffffff", 3, false, kToolColor},
    // The colour goes to the pen, text and shape settings, not the eraser.
    ToolCase{{{kToolColor, 3}, {kToolShape, kTool}}, "04", "#00ff00", 3, false, kToolShape},
    ToolCase{{{kToolColor, 2}, {kToolText, kTool}}, "05", "#7596ff", 1, false, kToolText},
    ToolCase{{{kToolEraser, kTool}, {kToolColor, 3}}, "07", "#00ff00", 15, false, kToolColor},
    ToolCase{{{kToolEraser, kTool}, {kToolColor, 3}, {kToolEraser, kTool}}, "07", "#000000", 15, false,
             kToolEraser},
    ToolCase{{{kToolEraser, kTool}, {kToolColor, 3}, {kToolPen, kTool}}, "01", "#00ff00", 3, false,
             kToolPen}));
// clang-format on

TEST_F(ToolBarTest, AColourChangeReachesEveryToolButTheEraser)
{
    // The choice is made without opening the picker or selecting another tool, so the mode has to
    // stay at the pen's "01".
    Choose(kToolColor, 1);
    EXPECT_EQ(bar_.GetCurrentParam().drawMode, "01");
    EXPECT_EQ(bar_.GetCurrentParam().toolKind, kToolColor);
    for (ToolKind kind : {kToolPen, kToolText, kToolShape})
        EXPECT_EQ(bar_.GetToolParam(kind).pen.color(), QColor(Qt::red)) << kind;
    EXPECT_EQ(bar_.GetToolParam(kToolEraser).pen.color(), QColor(Qt::black));
}

TEST_F(ToolBarTest, ChoicesOutsideThePickersChangeNothing)
{
    // Moves the bar off its starting state first, to width 8. If a refused choice reset the
    // settings to their defaults, the comparison at the end would show it.
    Choose(kToolPen, 1);
    // This has to be a copy. A reference to the current settings would follow each change and
    // compare equal to itself.
    const DrawPenParam before = bar_.GetCurrentParam();
    const QString colour_style = bar_.GetButton(kItemColor)->styleSheet();
    QSignalSpy changed(&bar_, &ToolBarWidget::sigDrawPenParamChanged);
    // Each pair is a type and an index. The types run from 0 to 4, so 5 and -1 name no picker, and
    // the other pairs keep a valid type with an index outside its choices, such as 4 in a row of
    // three or 7 in a row of six. The slot is called directly because no button carries such an
    // id.
    const std::pair<int, int> choices[] = {{0, 0}, {0, 4}, {1, -1}, {2, 0}, {2, 7},
                                           {3, 9}, {4, 0}, {4, 7},  {5, 1}, {-1, 1}};
    for (const auto& [type, index] : choices)
        bar_.OnSuspendChangedIndex(type, index);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(bar_.GetCurrentParam().pen, before.pen);
    EXPECT_EQ(bar_.GetCurrentParam().drawMode, before.drawMode);
    EXPECT_EQ(bar_.GetButton(kItemColor)->styleSheet(), colour_style);
}

TEST_F(ToolBarTest, TheColourButtonShowsTheChosenColour)
{
    const QString folder = bar_.GetSkinsDirPath() + "/default/ClassRoom/classroom_v2/";
    // The number in the picture's name is the id of the colour choice. Black, the starting colour,
    // is choice 5 and gives "color5.png"; choice 2 then gives "color2.png".
    EXPECT_TRUE(bar_.GetButton(kItemColor)->styleSheet().contains(folder + "color5.png"));
    Choose(kToolColor, 2);
    QString style = bar_.GetButton(kItemColor)->styleSheet();
    EXPECT_TRUE(style.contains(folder + "color2.png"));
    EXPECT_TRUE(style.contains(folder + "color_disable.png"));
    EXPECT_TRUE(style.contains("#42485e"));
    // The student's bar restyles it in its own folder and colours.
    bar_.SetImageDir("/default/ClassRoom/stu");
    bar_.SetButtonStyle(QSS_PUSHBUTTON_TOOL_BROWN);
    // The style sheet is built anew on a colour choice, with the folder and template set at that
    // time. Both setters therefore come before it.
    Choose(kToolColor, 3);
    style = bar_.GetButton(kItemColor)->styleSheet();
    EXPECT_TRUE(style.contains(bar_.GetSkinsDirPath() + "/default/ClassRoom/stu/color3.png"));
    EXPECT_TRUE(style.contains("#5A5253"));
}

TEST_F(ToolBarTest, SetToolWidthSetsTheToolsWidth)
{
    // Setting a width for pen, text or eraser also selects that tool, which is why the mode is
    // checked after each call.
    bar_.SetToolWidth(kToolPen, 6);
    EXPECT_EQ(bar_.GetToolParam(kToolPen).pen.width(), 6);
    EXPECT_EQ(bar_.GetCurrentParam().drawMode, "01");
    bar_.SetToolWidth(kToolText, 30);
    // For text the width is the pixel size of the font.
    EXPECT_EQ(bar_.GetToolParam(kToolText).font.pixelSize(), 30);
    EXPECT_EQ(bar_.GetCurrentParam().drawMode, "05");
    EXPECT_EQ(bar_.GetCurrentParam().toolKind, kToolText);
    bar_.SetToolWidth(kToolEraser, 22);
    EXPECT_EQ(bar_.GetToolParam(kToolEraser).pen.width(), 22);
    EXPECT_EQ(bar_.GetCurrentParam().drawMode, "07");
    // Other kinds change the width only.
    bar_.SetToolWidth(kToolShape, 9);
    // The shape kind follows another path: the current pen gets 9, the mode stays the eraser's
    // "07", and the stored shape setting keeps its 3.
    EXPECT_EQ(bar_.GetCurrentParam().pen.width(), 9);
    EXPECT_EQ(bar_.GetCurrentParam().drawMode, "07");
    EXPECT_EQ(bar_.GetToolParam(kToolShape).pen.width(), 3);
    QSignalSpy changed(&bar_, &ToolBarWidget::sigDrawPenParamChanged);
    // Zero and negative widths are refused before anything is stored or announced, so the pen
    // keeps the 6 from above.
    bar_.SetToolWidth(kToolPen, 0);
    bar_.SetToolWidth(kToolPen, -4);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(bar_.GetToolParam(kToolPen).pen.width(), 6);
}

TEST_F(ToolBarTest, EachTextClickCommitsThePreviousBoxAndOpensANewOne)
{
    QSignalSpy committed(&bar_, &ToolBarWidget::SigDrawText);
    Select(kToolText);
    // Choosing the text tool discards the hidden box made at the start. From here on a box exists
    // once the board has been pressed.
    EXPECT_EQ(bar_.GetTextDialog(), nullptr);
    area_.MousePressEvent(QPoint(30, 40));
    QPointer<PaintTextDialog> first = bar_.GetTextDialog();
    ASSERT_FALSE(first.isNull());
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(bar_.GetTextAnchor(), QPoint(30, 40));
    // The limit is what remains of the board to the right of the press: 400 - 30 = 370 here, and
    // 400 - 120 = 280 for the second box.
    EXPECT_EQ(bar_.GetToolParam(kToolText).textWidthLimit, 400 - 30);
    first->GetTextEdit()->setPlainText("abc");
    // The box is measured now because the next press closes it. Its top left corner is where the
    // committed stroke has to start.
    const QRect box(30, 40, first->GetBoxWidth(), first->GetBoxHeight());

    area_.MousePressEvent(QPoint(120, 90));
    EXPECT_EQ(committed.count(), 1);
    PaintStrokePtr stroke = area_.GetLastSelfDraw();
    ASSERT_TRUE(stroke);
    EXPECT_EQ(stroke->text, "abc");
    EXPECT_EQ(stroke->context.draw_mode, "05");
    ASSERT_FALSE(stroke->points.empty());
    EXPECT_EQ(stroke->points.front(), box.topLeft());
    EXPECT_EQ(stroke->min_y, 40);
    PaintTextDialog* second = bar_.GetTextDialog();
    ASSERT_NE(second, nullptr);
    // Comparing the addresses is meaningful because the first box is still waiting for its
    // deferred deletion; had it been freed already, the new one could have been given the same
    // address.
    EXPECT_NE(second, first.data());
    EXPECT_TRUE(second->GetText().isEmpty());
    EXPECT_EQ(bar_.GetTextAnchor(), QPoint(120, 90));
    EXPECT_EQ(bar_.GetToolParam(kToolText).textWidthLimit, 400 - 120);
    // Closing a box only schedules its deletion. Until the deferred deletes are sent, the QPointer
    // still holds the first box.
    DeleteDeferred();
    EXPECT_TRUE(first.isNull());

    // Choosing another tool commits the open box and closes it.
    second->GetTextEdit()->setPlainText("xyz");
    // Switching tools takes the same path as a new press: the text is committed first, then the
    // box is dropped, this time with no new one to follow.
    Select(kToolPen);
    EXPECT_EQ(committed.count(), 2);
    EXPECT_EQ(area_.GetLastSelfDraw()->text, "xyz");
    EXPECT_EQ(bar_.GetTextDialog(), nullptr);
}

TEST_F(ToolBarTest, AnEmptyTextBoxCommitsNothing)
{
    QSignalSpy committed(&bar_, &ToolBarWidget::SigDrawText);
    Select(kToolText);
    // Neither box gets any text. The second press closes the first box and the tool change closes
    // the second, and both have to go without a commit.
    area_.MousePressEvent(QPoint(30, 40));
    area_.MousePressEvent(QPoint(50, 60));
    Select(kToolShape);
    EXPECT_EQ(committed.count(), 0);
    EXPECT_EQ(bar_.GetTextDialog(), nullptr);
}

TEST_F(ToolBarTest, PickersOpenBesideTheirButtonAndCloseOnAnyPress)
{
    // Leaves room to the left of the bar, where the pickers open; the widest one used here needs
    // 247.
    bar_.move(600, 100);
    bar_.show();
    QSignalSpy shown(&bar_, &ToolBarWidget::SigSuspendWidgetShow);
    // Starts as true so that the check below holds only if the signal came and the picker was
    // still hidden when it did.
    bool visible_when_announced = true;
    QObject::connect(&bar_, &ToolBarWidget::SigSuspendWidgetShow,
                     [&](int kind) { visible_when_announced = bar_.GetSuspendWidget(kind)->isVisible(); });
    Select(kToolEraser);
    SuspendsionWidget* eraser = bar_.GetSuspendWidget(kToolEraser);
    const QPoint button = bar_.GetToolButton(kToolEraser)->mapToGlobal(QPoint(0, 0));
    EXPECT_TRUE(eraser->isVisible());
    EXPECT_FALSE(visible_when_announced);
    // The picker's right edge touches the button's left edge, which takes its width of 127 off x,
    // and it sits 4 below the button's top. The colour picker follows the same rule with 247.
    EXPECT_EQ(eraser->pos(), QPoint(button.x() - 127, button.y() + 4));

    bar_.GetButton(kItemColor)->click();
    SuspendsionWidget* colours = bar_.GetSuspendWidget(kToolColor);
    const QPoint colour_button = bar_.GetButton(kItemColor)->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(colours->pos(), QPoint(colour_button.x() - 247, colour_button.y() + 4));
    ASSERT_EQ(shown.count(), 2);
    EXPECT_EQ(shown.at(0).at(0).toInt(), kToolEraser);
    EXPECT_EQ(shown.at(1).at(0).toInt(), kToolColor);
    // The colour button selects no tool.
    EXPECT_EQ(bar_.GetCurrentParam().drawMode, "07");

    // The press lands on the board, outside the bar and both pickers, and one press has to close
    // all the open ones.
    PressOn(area_.viewport());
    EXPECT_FALSE(eraser->isVisible());
    EXPECT_FALSE(colours->isVisible());
}

TEST_F(ToolBarTest, AReceiverMayPlaceThePickerBeforeItShows)
{
    // This works because the bar places the picker first, then sends the signal, then shows it. If
    // the placing came after the signal, the receiver's (5, 7) would be overwritten.
    QObject::connect(&bar_, &ToolBarWidget::SigSuspendWidgetShow,
                     [&](int kind) { bar_.GetSuspendWidget(kind)->move(5, 7); });
    Select(kToolShape);
    EXPECT_EQ(bar_.GetSuspendWidget(kToolShape)->pos(), QPoint(5, 7));
}

TEST_F(ToolBarTest, DisablingTheToolsEnablesTheSpeakerRequest)
{
    // The speaker request runs opposite to the tools: enabled while they are disabled and the
    // other way round. The pen pad box and the upload button take no part in the switch and stay
    // enabled.
    bar_.SetToolsEnabled(false);
    for (ToolBarItem item : {kItemPen, kItemText, kItemShape, kItemEraser})
        EXPECT_FALSE(bar_.GetToolButton(item)->isEnabled()) << item;
    for (ToolBarItem item : {kItemColor, kItemClear, kItemDelay})
        EXPECT_FALSE(bar_.GetButton(item)->isEnabled()) << item;
    EXPECT_FALSE(bar_.GetCoursewareButton()->isEnabled());
    EXPECT_FALSE(bar_.GetCheckBox(kItemAllowDraw)->isEnabled());
    EXPECT_TRUE(bar_.GetButton(kItemRequestSpeaker)->isEnabled());
    EXPECT_TRUE(bar_.GetCheckBox(kItemPenPad)->isEnabled());
    EXPECT_TRUE(bar_.GetUploadButton()->isEnabled());
    bar_.SetToolsEnabled(true);
    EXPECT_TRUE(bar_.GetToolButton(kItemPen)->isEnabled());
    EXPECT_TRUE(bar_.GetCheckBox(kItemAllowDraw)->isEnabled());
    EXPECT_FALSE(bar_.GetButton(kItemRequestSpeaker)->isEnabled());
}

TEST_F(ToolBarTest, CheckBoxLooksFollowTheirState)
{
    QSignalSpy connected(&bar_, &ToolBarWidget::SigHandWriteConnectState);
    QCheckBox* pen_pad = bar_.GetCheckBox(kItemPenPad);
    bar_.SetHandWriteConnected(true);
    EXPECT_TRUE(pen_pad->isChecked());
    // The style sheet names the picture in two places, and both must change with the state. The
    // checked name isn't contained in "hand_write_uncheck.png", so the two counts can't be
    // confused.
    EXPECT_EQ(pen_pad->styleSheet().count("hand_write_check.png"), 2);
    bar_.SetHandWriteConnected(false);
    EXPECT_FALSE(pen_pad->isChecked());
    EXPECT_EQ(pen_pad->styleSheet().count("hand_write_uncheck.png"), 2);
    ASSERT_EQ(connected.count(), 2);
    EXPECT_TRUE(connected.at(0).at(0).toBool());
    EXPECT_FALSE(connected.at(1).at(0).toBool());

    QCheckBox* allow = bar_.GetCheckBox(kItemAllowDraw);
    // The box is checked before it is disabled, because the disabled picture depends on the state:
    // checked and disabled gives "allowdraw_check_disable.png". Unchecked and enabled again, it
    // must be back at "allowdraw0.png".
    allow->setChecked(true);
    bar_.SetAllowDrawEnabled(false);
    EXPECT_TRUE(allow->styleSheet().contains("allowdraw_check_disable.png"));
    EXPECT_FALSE(allow->isEnabled());
    allow->setChecked(false);
    bar_.SetAllowDrawEnabled(true);
    EXPECT_TRUE(allow->styleSheet().contains("allowdraw0.png"));
    EXPECT_FALSE(allow->styleSheet().contains("allowdraw_check_disable.png"));
    EXPECT_TRUE(allow->isEnabled());
}

TEST_F(ToolBarTest, ButtonsAndBoxesAnnounceTheirClicks)
{
    QSignalSpy clear(&bar_, &ToolBarWidget::sigClearScreen);
    QSignalSpy delay(&bar_, &ToolBarWidget::sigDelayCourse);
    QSignalSpy speaker(&bar_, &ToolBarWidget::sigRequestSpeaker);
    QSignalSpy pen_pad(&bar_, &ToolBarWidget::sigHandWriteState);
    QSignalSpy allow(&bar_, &ToolBarWidget::sigAllowDrawState);
    bar_.GetButton(kItemClear)->click();
    bar_.GetButton(kItemDelay)->click();
    bar_.GetButton(kItemRequestSpeaker)->click();
    bar_.GetCheckBox(kItemPenPad)->click();
    // The box is clicked twice so that the signal is seen with both values, first true and then
    // false.
    bar_.GetCheckBox(kItemAllowDraw)->click();
    bar_.GetCheckBox(kItemAllowDraw)->click();
    EXPECT_EQ(clear.count(), 1);
    EXPECT_EQ(delay.count(), 1);
    EXPECT_EQ(speaker.count(), 1);
    ASSERT_EQ(pen_pad.count(), 1);
    EXPECT_TRUE(pen_pad.at(0).at(0).toBool());
    ASSERT_EQ(allow.count(), 2);
    EXPECT_TRUE(allow.at(0).at(0).toBool());
    EXPECT_FALSE(allow.at(1).at(0).toBool());

    // A stroke is drawn first, and its presence asserted, so that the empty board after
    // OnClearScreen means something.
    Drawn();
    ASSERT_FALSE(area_.GetSelfDraws().empty());
    bar_.OnClearScreen();
    EXPECT_TRUE(area_.GetSelfDraws().empty());
}

TEST_F(ToolBarTest, MembersStandInTheirOrderAndSizes)
{
    std::vector<QWidget*> order;
    QVBoxLayout* layout = bar_.GetLayout();
    // Spacers and other items without a widget are passed over, so order holds the widgets alone,
    // from top to bottom.
    for (int i = 0; i < layout->count(); ++i)
        if (QWidget* widget = layout->itemAt(i)->widget())
            order.push_back(widget);
    // Has to be an ASSERT, since order[1] is read right below to fill in the separator, for which
    // the bar has no getter.
    ASSERT_EQ(order.size(), 13u);
    // The separator is compared with itself here, so its position is checked no further than that;
    // its size of 68 by 1 is what identifies it afterwards.
    const std::vector<QWidget*> expected = {
        bar_.GetCoursewareButton(),      order[1] /* separator */,       bar_.GetToolButton(kItemPen),
        bar_.GetToolButton(kItemText),   bar_.GetToolButton(kItemShape), bar_.GetToolButton(kItemEraser),
        bar_.GetButton(kItemClear),      bar_.GetUploadButton(),         bar_.GetButton(kItemColor),
        bar_.GetCheckBox(kItemPenPad),   bar_.GetButton(kItemDelay),     bar_.GetButton(kItemRequestSpeaker),
        bar_.GetCheckBox(kItemAllowDraw)};
    EXPECT_EQ(order, expected);
    EXPECT_EQ(order[1]->size(), QSize(68, 1));
    EXPECT_EQ(bar_.GetToolButton(kItemText)->size(), QSize(68, 48));
    EXPECT_EQ(bar_.GetButton(kItemDelay)->size(), QSize(68, 32));
    // The upload button keeps its place in the layout although it is hidden, which is why it
    // counts among the 13.
    EXPECT_TRUE(bar_.GetUploadButton()->isHidden());
    EXPECT_EQ(bar_.width(), 68);
    EXPECT_TRUE(bar_.GetPenButton()->styleSheet().contains("/default/ClassRoom/classroom_v2/draw_pen0.png"));

    // Each getter answers for its own sort of member and gives null for an item of another sort,
    // or for a picker kind outside 0 to 4. Callers that pass a variable item need to check the
    // result.
    EXPECT_EQ(bar_.GetButton(kItemPen), nullptr);
    EXPECT_EQ(bar_.GetButton(kItemPenPad), nullptr);
    EXPECT_EQ(bar_.GetCheckBox(kItemDelay), nullptr);
    EXPECT_EQ(bar_.GetToolButton(kItemColor), nullptr);
    EXPECT_EQ(bar_.GetSuspendWidget(5), nullptr);
    EXPECT_EQ(bar_.GetSuspendWidget(-1), nullptr);
    for (ToolKind kind = 0; kind < 5; ++kind)
        EXPECT_EQ(bar_.GetSuspendWidget(kind)->GetKind(), kind);
}

// The classroom window connects by these names and in this order.
TEST(ToolBarInterface, SignalsAndSlotsInTheirOrder)
{
    // moc lists signals before slots, each group in the order of its declaration, so moving a
    // declaration in the class moves its entry. Signatures are in normalised form, without const
    // references or spaces. A default argument would add an entry of its own, as moc records the
    // shorter form too.
    const std::vector<std::string> expected = {"sigOpenCourseware()",
                                               "sigClearScreen()",
                                               "sigUploadPicture()",
                                               "sigHandWriteState(bool)",
                                               "SigHandWriteConnectState(bool)",
                                               "sigExpandVideoChatWidget()",
                                               "sigDelayCourse()",
                                               "sigAllowDrawState(bool)",
                                               "sigRequestSpeaker()",
                                               "sigSuspendIndexChanged(int,int)",
                                               "sigDrawPenParamChanged(DrawPenParam)",
                                               "SigDrawText()",
                                               "sigCourseId(QString)",
                                               "SigSuspendWidgetShow(int)",
                                               "OnShowSelectPenWidget()",
                                               "OnShowSelectTextWidget()",
                                               "OnShowSelectShapeWidget()",
                                               "OnShowSelectEraserWidget()",
                                               "OnShowSelectColorWidget()",
                                               "OnSuspendColorChanged(int,int)",
                                               "OnSuspendChangedIndex(int,int)",
                                               "OnTextEditWindowMove(QPoint,QPoint)",
                                               "OnDrawPenParamChanged(DrawPenParam)",
                                               "OnClearScreen()",
                                               "OnHandWriteClicked()",
                                               "OnShowCourseware()",
                                               "OnOpenCourseware(QString)"};
    const QMetaObject& meta = ToolBarWidget::staticMetaObject;
    // methodOffset() is the number of inherited methods, so the difference counts what the bar
    // declares itself. It is asserted first to keep the loop's indexes inside the list.
    ASSERT_EQ(meta.methodCount() - meta.methodOffset(), int(expected.size()));
    for (int i = 0; i < int(expected.size()); ++i)
        EXPECT_EQ(meta.method(meta.methodOffset() + i).methodSignature().toStdString(), expected[i]) << i;
}

TEST(ToolBarCursor, PenCursorsHaveTheirNibAndEraserCursorsTheirCentre)
{
    const QString folder = test::TestEnvironment::MakeFolder("toolbar_cursors");
    QDir().mkpath(folder + "/skins/default/MouseShape");
    // Writes a cursor picture for the widths 3, 5 and 40, each named after its width. The eraser's
    // starting width of 15 is left out on purpose, for the fallback tested further down.
    for (const auto& [width, side] : {std::pair{3, 16}, {5, 16}, {40, 40}}) {
        QImage picture(side, side, QImage::Format_ARGB32);
        picture.fill(Qt::black);
        ASSERT_TRUE(picture.save(folder + QStringLiteral("/skins/default/MouseShape/%1.png").arg(width)));
    }
    // Points the bar at the test folder. The base constructor can't reach an override in a derived
    // class, so the cursors are looked at after SetPaintArea, when the object is complete.
    class CursorToolBar : public ToolBarWidget {
    public:
        explicit CursorToolBar(QString folder) : folder_(std::move(folder)) {}
        QString GetApplicationDirPath() override { return folder_; }

    private:
        QString folder_;
    };
    PaintArea area;
    area.SetBoardSize(200, 200);
    CursorToolBar bar(folder);
    bar.SetPaintArea(&area);
    // Asks the board again at each call, because cursor() returns a copy that would not follow
    // later changes.
    auto cursor = [&] { return area.GetPaintWidget()->cursor(); };
    EXPECT_EQ(cursor().shape(), Qt::BitmapCursor);
    // The hot spot is the bottom left pixel of the 16 by 16 picture, so y is 16 - 1 = 15.
    EXPECT_EQ(cursor().hotSpot(), QPoint(0, 15));
    EXPECT_EQ(cursor().pixmap().size(), QSize(16, 16));

    bar.GetToolButton(kItemEraser)->click();
    // 15.png is missing: the cross, never an invisible cursor.
    EXPECT_EQ(cursor().shape(), Qt::CrossCursor);
    // Choice 1 sets the eraser to width 40, for which a picture exists. Its hot spot is the
    // middle, 40 / 2 = 20 both ways.
    bar.GetSuspendWidget(kToolEraser)->GetChoiceButton(1)->click();
    EXPECT_EQ(cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(cursor().hotSpot(), QPoint(20, 20));
    // A colour change keeps the cursor.
    bar.GetSuspendWidget(kToolColor)->GetChoiceButton(1)->click();
    EXPECT_EQ(cursor().hotSpot(), QPoint(20, 20));

    bar.GetToolButton(kItemText)->click();
    EXPECT_EQ(cursor().shape(), Qt::CrossCursor);
    bar.GetToolButton(kItemPen)->click();
    // Pen choice 2 has width 5 and loads "5.png", which is again 16 high and so has the same hot
    // spot as width 3.
    bar.GetSuspendWidget(kToolPen)->GetChoiceButton(2)->click();
    EXPECT_EQ(cursor().hotSpot(), QPoint(0, 15));
    bar.GetToolButton(kItemShape)->click();
    EXPECT_EQ(cursor().shape(), Qt::CrossCursor);
}

TEST(ToolBarLife, PickersGoWithTheBar)
{
    // Created with new so that the moment of destruction is in the test's hands.
    auto* bar = new ToolBarWidget;
    std::vector<QPointer<SuspendsionWidget>> pickers;
    for (ToolKind kind = 0; kind < 5; ++kind) {
        pickers.emplace_back(bar->GetSuspendWidget(kind));
        EXPECT_TRUE(pickers.back()->isWindow());
        // The pickers have no parent, so Qt's object tree won't delete them with the bar. The bar
        // has to do it itself, and without that they would remain as stray windows.
        EXPECT_EQ(pickers.back()->parent(), nullptr);
    }
    delete bar;
    for (const auto& picker : pickers)
        EXPECT_TRUE(picker.isNull());
}

// Before a board is set nothing reaches it, and nothing fails.
TEST(ToolBarLife, ChoicesBeforeABoardAreKept)
{
    ToolBarWidget bar;
    bar.GetToolButton(kItemShape)->click();
    bar.GetSuspendWidget(kToolShape)->GetChoiceButton(4)->click();
    // There is no board to take the move or the clearing, and nothing to compare afterwards; these
    // two calls pass by returning. The shape choice made before them must still be stored, ready
    // for a board set later.
    bar.OnTextEditWindowMove(QPoint(3, 4), QPoint(10, 10));
    bar.OnClearScreen();
    EXPECT_EQ(bar.GetCurrentParam().drawMode, "03");
    EXPECT_TRUE(bar.GetCurrentParam().solid);
}

class CoursewareListTest : public ::testing::Test {
protected:
    // The factory is static and thus shared by all bars in the process. Left in place, it would
    // give a list to the bars of later tests, including the one that expects none.
    void TearDown() override { ToolBarWidget::SetCoursewareListFactory({}); }
};

TEST_F(CoursewareListTest, OpensBesideTheBarAndHandsTheChoiceOn)
{
    // Set before the bar is created, so that the bar has a factory to get its list from.
    ToolBarWidget::SetCoursewareListFactory([](QWidget* parent) { return new FakeCoursewareList(parent); });
    QWidget window;
    auto* bar = new ToolBarWidget(&window);
    window.move(500, 80);
    window.show();
    auto* list = qobject_cast<FakeCoursewareList*>(bar->GetCoursewareList());
    ASSERT_NE(list, nullptr);
    // The list belongs to the window around the bar, not to the bar itself.
    EXPECT_EQ(list->parent(), &window);
    EXPECT_TRUE(list->isHidden());

    bar->GetCoursewareButton()->click();
    const QPoint global = bar->mapToGlobal(QPoint(0, 0));
    EXPECT_TRUE(list->isVisible());
    // Same rule as for the pickers, measured from the bar: the list's width of 300 to the left,
    // and 4 down.
    EXPECT_EQ(list->pos(), QPoint(global.x() - 300, global.y() + 4));
    QSignalSpy chosen(bar, &ToolBarWidget::sigCourseId);
    // One signal has two effects: the list closes, and the bar passes the id on unchanged through
    // its own sigCourseId.
    emit list->sigCourseId("c-17");
    EXPECT_FALSE(list->isVisible());
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toString(), "c-17");

    // Opens the list a second time, since the choice closed it; this time a press on the window
    // has to do the closing.
    bar->GetCoursewareButton()->click();
    PressOn(&window);
    EXPECT_FALSE(list->isVisible());
}

TEST_F(CoursewareListTest, APressInsideAPopupReachesItAndClosesOnlyTheOthers)
{
    // The list's page shows in a window of its own, a child of the list,
    // as a web view's does; presses land on that window first, then on
    // the widget under them.
    ToolBarWidget::SetCoursewareListFactory([](QWidget* parent) {
        auto* list = new FakeCoursewareList(parent);
        auto* page = new QWidget(list, Qt::Tool);
        page->setObjectName("page");
        auto* button = new QPushButton(QStringLiteral("打开"), page);
        button->setObjectName("open");
        return list;
    });
    QWidget window;
    auto* bar = new ToolBarWidget(&window);
    window.show();
    QWidget* list = bar->GetCoursewareList();
    auto* page = list->findChild<QWidget*>("page");
    auto* open = list->findChild<QPushButton*>("open");
    ASSERT_TRUE(page && open);

    // A null target stands for the page's native window, which can't be named in the table because
    // it doesn't exist until the page has been shown.
    struct Case {
        const char* where;
        QObject* pressed;
        bool list_stays;
        bool picker_stays;
    };
    SuspendsionWidget* picker = bar->GetSuspendWidget(kToolPen);
    const Case cases[] = {
        {"the page's button", open, true, false}, {"the page's window", nullptr, true, false},
        {"the list itself", list, true, false},   {"the picker", picker, false, true},
        {"the classroom", &window, false, false},
    };
    // Both popups are opened again in each round. After the first three cases the list is still
    // open, so a click on its button has to leave an open list open and not toggle it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        bar->GetCoursewareButton()->click();
        page->show();
        // click() sends no mouse press, so opening the picker doesn't close the list opened just
        // before. The ASSERT below makes sure that both are open when the press comes.
        bar->GetToolButton(kToolPen)->click();
        ASSERT_TRUE(list->isVisible() && picker->isVisible());
        QObject* pressed = c.pressed ? c.pressed : page->windowHandle();
        ASSERT_NE(pressed, nullptr);
        // All five cases use the same coordinates and differ in the object that gets the event.
        // Which popup stays is therefore decided by the receiver and its parents, not by the
        // position.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), QPointF(2, 2),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pressed, &press);
        EXPECT_EQ(list->isVisible(), c.list_stays);
        EXPECT_EQ(picker->isVisible(), c.picker_stays);
    }

    // A real click on the page's button ends as a click.
    bar->GetCoursewareButton()->click();
    page->show();
    QSignalSpy clicked(open, &QPushButton::clicked);
    // The button reports a click only if it receives both halves. Closing the list on the press,
    // or swallowing that press, would leave the count at 0.
    QTest::mouseClick(open, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_TRUE(list->isVisible());
}

TEST_F(CoursewareListTest, AListWithoutAParentGoesWithTheBar)
{
    ToolBarWidget::SetCoursewareListFactory([](QWidget* parent) { return new FakeCoursewareList(parent); });
    // A bar without a parent has no window to hand the list to, so nothing but the bar can destroy
    // it, and deleting the bar has to take the list along.
    auto* bar = new ToolBarWidget;
    QPointer<QWidget> list = bar->GetCoursewareList();
    ASSERT_FALSE(list.isNull());
    delete bar;
    EXPECT_TRUE(list.isNull());
}

TEST_F(CoursewareListTest, WithoutAFactoryTheButtonOpensNothing)
{
    ToolBarWidget bar;
    EXPECT_EQ(bar.GetCoursewareList(), nullptr);
    // Neither call has a list to work on, and no result is compared: the click and the course id
    // must simply pass without effect.
    bar.GetCoursewareButton()->click();
    bar.OnOpenCourseware("c1");
    // A list without the signal is kept but cannot report a choice.
    ToolBarWidget::SetCoursewareListFactory([](QWidget* parent) { return new QWidget(parent, Qt::Tool); });
    // A new bar is needed to see the new factory; the one above was made without a factory and has
    // no list.
    ToolBarWidget other;
    EXPECT_NE(other.GetCoursewareList(), nullptr);
}

}  // namespace
}  // namespace velqo

#include "tool_bar_widget_test.moc"
