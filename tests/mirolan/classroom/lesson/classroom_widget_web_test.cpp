// The lesson window and its role variants: the board size from the screen,
// the wiring of the children, pen samples turned into mouse input, the
// device test, closing, and what the role windows change. The side panel
// holds the chat page, so these run with a display.
#include "libuiparts/courseware_thumbnail_with_menu.h"
#include "libuiparts/hand_cursor_controls.h"
#include "libuiparts/thumbnail_item.h"
#include "libuiparts/thumbnail_section.h"
#include "mirolan/board/paint_area.h"
#include "mirolan/board/paint_widget.h"
#include "mirolan/classroom/lesson/classroom_presenter.h"
#include "mirolan/classroom/widgets/classroom_title_widget.h"
#include "mirolan/classroom/widgets/classroom_video_chat_widget.h"
#include "mirolan/classroom/lesson/classroom_widget.h"
#include "mirolan/classroom/protocol/courseware_data_manager.h"
#include "mirolan/classroom/protocol/coursewares_manager.h"
#include "mirolan/classroom/widgets/pagination_bar_widget.h"
#include "mirolan/classroom/lesson/student_classroom_widget.h"
#include "mirolan/classroom/widgets/suspendsion_widget.h"
#include "mirolan/classroom/lesson/teacher_classroom_widget.h"
#include "mirolan/classroom/lesson/technical_support_classroom_widget.h"
#include "mirolan/classroom/widgets/tool_bar_widget.h"
#include "mirolan/classroom/widgets/white_board_bar_widget.h"
#include "mirolan/devicetest/device_test_widget_ex.h"
#include "mirolan/session/user_manager.h"
#include "tests/mirolan/classroom/local_uid.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/wait_until.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace velqo::test {
namespace {

// Drives real lesson windows through their getters, signals and slots, and checks what they show,
// post or pass on. A fixture template sets the local uid and the role before it initialises the
// window, so the role variants share one start-up and one clean-up. Two test doubles watch where
// the paths end: one notes the calls that reach a presenter, the other the presses and releases
// that reach the paint layer. Pen tests send a sample to the window, let the event loop run and
// then read that layer. The tests outside the fixture cover the plain size sums and the limit on
// open boards, where the shared registry has to be emptied and detached by hand.
constexpr uint kWidgetLocalUid = 77;

// A presenter that starts no lesson and records what the window asks of it
// through the operations the role presenters refine. Only the test of those
// operations sets it; the others run without a presenter (the wire tests
// put the window in front of a real one).
class RecordingPresenter : public ClassroomPresenter {
public:
    // The base gets a null pointer, and the overrides below do not call the base versions, so a
    // recorded call has no further effect.
    RecordingPresenter() : ClassroomPresenter(nullptr) {}

    void RequestLeaveClassroom() override { calls.push_back("RequestLeaveClassroom"); }
    void LeaveAvCall() override { calls.push_back("LeaveAvCall"); }
    void RefreshMembers() override { calls.push_back("RefreshMembers"); }
    // The argument is folded into the recorded text, so one comparison of strings checks both the
    // call and its value.
    void OnRequestAsSpeaker(bool as_speaker) override
    {
        calls.push_back(as_speaker ? "OnRequestAsSpeaker(true)" : "OnRequestAsSpeaker(false)");
    }

    // Kept in call order, so a test can compare the whole sequence and not just the presence of a
    // call.
    std::vector<std::string> calls;
};

// The mouse events posted to the board's paint layer.
class MouseRecorder : public QObject {
public:
    struct Press {
        QEvent::Type type;
        QPoint at;
    };

    // The filter sits on the target itself, so events are seen before the target handles them. A
    // recorder is a local of its test and dies before the window; QObject removes the filter at
    // that point.
    explicit MouseRecorder(QObject* target) { target->installEventFilter(this); }

    // Only presses and releases are kept. Moves pass unrecorded, which is why a drag shows up in
    // the tests as an empty list.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)
            events.push_back({event->type(), static_cast<QMouseEvent*>(event)->pos()});
        // Returning false lets the event go on to the paint layer, so recording does not change
        // what the board does with the stroke.
        return false;
    }

    std::vector<Press> events;
};

// Builds one pen report. The pen state is given twice, in down and in the lowest bit of status,
// and the two have to agree. Coordinates are cut to unsigned short, so a negative value would wrap
// (-1 becomes 65535); a point off the board is therefore made with a large x.
pen_info Sample(int x, int y, bool down)
{
    pen_info sample;
    sample.x = static_cast<unsigned short>(x);
    sample.y = static_cast<unsigned short>(y);
    sample.down = down ? 1 : 0;
    sample.status = down ? 0x11 : 0x10;
    return sample;
}

// Two passes, because handling a queued call in the first one can post further events, such as the
// mouse input made from a pen sample, and the second gives those a turn. Objects waiting in
// deleteLater are not covered by this; the device test sends those events itself.
void Settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// Common ground for the window classes. The window is a member and so is built before SetUp runs,
// which means that the role set there can be seen by InitializeWindow but not by the window's
// constructor.
template <typename Window>
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetLocalAgoraUid(kWidgetLocalUid);
        // The role lives in a singleton and TearDown does not put it back, so it must be set for
        // each test and before InitializeWindow; otherwise the window would start under the role
        // of the test before it.
        UserManager::GetInstance()->SetRole(role_);
        window_.InitializeWindow();
    }
    void TearDown() override
    {
        // Detaches the presenter while both objects are still alive. The window itself is
        // destroyed only after TearDown, together with the fixture.
        window_.SetPresenter(nullptr);
        SetLocalAgoraUid(0);
    }

    // Read once in SetUp, so a subclass has to change it in its constructor; a change in a test
    // body would come too late.
    int role_ = 0;
    // Declared ahead of the window, so it is destroyed after it. It is not attached by default; a
    // test that wants it calls SetPresenter.
    RecordingPresenter presenter_;
    Window window_;
};

using ClassroomWindowTest = WindowTest<ClassroomWidget>;

TEST(ClassroomBoardSize, FollowsTheScreenWidthAndTheFixedRatio)
{
    // Teacher layout: side panel 327, tool bar 68, thumbnail column 160;
    // student and staff layouts: tool bar 50, no thumbnail column.
    const struct {
        int screen, side, tool, left, width, height;
    } cases[] = {
        {1920, 327, 68, 160, 1365, 869},  {1366, 327, 68, 160, 811, 516}, {1280, 327, 68, 160, 725, 461},
        {2560, 327, 68, 160, 2005, 1276}, {1920, 327, 50, 0, 1543, 982},
    };
    for (const auto& c : cases) {
        // The width is what the screen has left after the three columns: 1920 - 327 - 68 - 160 =
        // 1365, and without the thumbnail column 1920 - 327 - 50 - 0 = 1543. The height then
        // depends on that width alone, at roughly 0.636 of it, so 1365 gives 869 and 1543 gives
        // 982.
        const int width = ClassroomWidget::BoardWidthFor(c.screen, c.side, c.tool, c.left);
        EXPECT_EQ(width, c.width) << c.screen;
        EXPECT_EQ(ClassroomWidget::BoardHeightFor(width), c.height) << c.screen;
    }
}

// Repeats the size sum with the real screen and the window's own column constants, then checks
// that the size reported by the window and the drawing size of its paint area agree. If they
// drifted apart, pen coordinates would be mapped onto a board of another size.
TEST_F(ClassroomWindowTest, SizesItsBoardFromTheScreenAndItsColumns)
{
    // The board is worked out from the full screen width, while the window size checked further
    // down comes from the available area, which leaves out the task bar. The two can differ, so
    // they are not interchangeable here.
    const int screen = QGuiApplication::primaryScreen()->geometry().width();
    const int expected =
        ClassroomWidget::BoardWidthFor(screen, ClassroomVideoChatWidget::kWidth, ToolBarWidget::kBarWidth,
                                       ClassroomWidget::kLeftColumnWidth);
    int width = 0;
    int height = 0;
    window_.GetBoardSize(width, height);
    EXPECT_EQ(width, expected);
    EXPECT_EQ(height, ClassroomWidget::BoardHeightFor(expected));
    EXPECT_EQ(window_.GetPaintArea()->GetDrawWidth(), width);
    EXPECT_EQ(window_.GetPaintArea()->GetDrawHeight(), height);
    EXPECT_EQ(window_.size(), QGuiApplication::primaryScreen()->availableGeometry().size());

    // Columns left to right: thumbnails, board, tool bar, side panel.
    QHBoxLayout* row = window_.GetMainLayout();
    // Must stop the test on failure, since itemAt returns null past the end and the next lines
    // dereference it.
    ASSERT_EQ(row->count(), 4);
    EXPECT_EQ(row->itemAt(2)->widget(), window_.GetToolBar());
    EXPECT_EQ(row->itemAt(3)->widget(), window_.GetVideoChatWidget());
    // The window has not been shown, so isVisible would be false for all its children. isVisibleTo
    // asks whether the child would appear once the window does, which is what a hidden button has
    // to fail.
    EXPECT_FALSE(window_.GetTitleWidget()->GetRemoteAssistButton()->isVisibleTo(&window_));
}

// Every row of the window's connection table joins exactly that signal to
// exactly that slot (a disconnect succeeds only for a connection made).
TEST_F(ClassroomWindowTest, ConnectsEveryChildSignalToItsSlot)
{
    using W = ClassroomWidget;
    // The rows below work on the window and its children directly. Since checking a row also
    // removes its connection, this window is no longer wired afterwards and no further behaviour
    // can be tested on it.
    W* w = &window_;
    ToolBarWidget* bar = w->GetToolBar();
    PaintArea* board = w->GetPaintArea();
    ClassroomTitleWidget* title = w->GetTitleWidget();
    ClassroomVideoChatWidget* panel = w->GetVideoChatWidget();
    PaginationBarWidget* pages = w->GetPaginationBar();
    WhiteBoardBarWidget* tabs = w->GetWhiteBoardBar();
    CoursewareThumbnailWithMenu* thumbs = w->GetThumbnailWidget();
    // Each row pairs a label for the failure message with a deferred disconnect. Nothing is
    // disconnected while the table is built; the work happens when the loops call the functions.
    const std::vector<std::pair<const char*, std::function<bool()>>> rows = {
        {"open courseware",
         [&] {
             return QObject::disconnect(bar, &ToolBarWidget::sigOpenCourseware, w,
                                        &W::OnShowCoursewareWidget);
         }},
        {"clear screen",
         [&] { return QObject::disconnect(bar, &ToolBarWidget::sigClearScreen, w, &W::OnClearAllDraw); }},
        {"upload picture",
         [&] {
             return QObject::disconnect(bar, &ToolBarWidget::sigUploadPicture, w,
                                        &W::OnShowUploadPictureWidget);
         }},
        {"delay",
         [&] {
             return QObject::disconnect(bar, &ToolBarWidget::sigDelayCourse, w, &W::OnShowDelayCourseWidget);
         }},
        {"allow draw",
         [&] { return QObject::disconnect(bar, &ToolBarWidget::sigAllowDrawState, w, &W::OnAllowDraw); }},
        {"text drawn",
         [&] { return QObject::disconnect(bar, &ToolBarWidget::SigDrawText, w, &W::OnMouseUp); }},
        {"mouse up", [&] { return QObject::disconnect(board, &PaintArea::sigMouseUp, w, &W::OnMouseUp); }},
        {"wheel",
         [&] { return QObject::disconnect(board, &PaintArea::SigWheelEvent, w, &W::OnSlotWheelEvent); }},
        {"close",
         [&] {
             return QObject::disconnect(title, &ClassroomTitleWidget::SigCloseWidget, w, &W::OnCloseWindow);
         }},
        {"minimise",
         [&] {
             return QObject::disconnect(title, &ClassroomTitleWidget::SigMinimizeWidget, w,
                                        &W::showMinimized);
         }},
        {"exit",
         [&] {
             return QObject::disconnect(title, &ClassroomTitleWidget::SigExitClassroom, w,
                                        &W::OnExitClassroom);
         }},
        {"lock",
         [&] {
             return QObject::disconnect(title, &ClassroomTitleWidget::SigLockScreen, w, &W::OnLockScreen);
         }},
        {"device test",
         [&] {
             // OnDeviceTest is overloaded, so the bool version has to be named for the slot
             // pointer to be resolved.
             return QObject::disconnect(title, &ClassroomTitleWidget::SigDeviceTest, w,
                                        qOverload<bool>(&W::OnDeviceTest));
         }},
        {"remote help",
         [&] {
             return QObject::disconnect(title, &ClassroomTitleWidget::SigRemoteAssist, w,
                                        &W::OnRequestRemoteAssit);
         }},
        {"camera",
         [&] {
             return QObject::disconnect(panel, &ClassroomVideoChatWidget::SigOpenCamera, w, &W::OnOpenCamera);
         }},
        {"microphone",
         [&] {
             return QObject::disconnect(panel, &ClassroomVideoChatWidget::SigOpenMicphone, w,
                                        &W::OnOpenMicphone);
         }},
        {"minimise panel",
         [&] {
             // The title bar's minimise signal has two receivers: the window, in the row
             // \"minimise\", and the side panel here. Both must be wired, or the panel would not
             // learn that the window was minimised.
             return QObject::disconnect(title, &ClassroomTitleWidget::SigMinimizeWidget, panel,
                                        &ClassroomVideoChatWidget::OnMinimizeWidget);
         }},
        {"chat",
         [&] {
             return QObject::disconnect(panel, &ClassroomVideoChatWidget::SigSendChatMessage, w,
                                        &W::OnSendChatMessage);
         }},
        {"request speaker",
         [&] {
             return QObject::disconnect(bar, &ToolBarWidget::sigRequestSpeaker, w, &W::OnRequestSpeaker);
         }},
        {"pen pad",
         [&] {
             return QObject::disconnect(bar, &ToolBarWidget::sigHandWriteState, w, &W::OnSetInkboardConnect);
         }},
        {"courseware id",
         [&] { return QObject::disconnect(bar, &ToolBarWidget::sigCourseId, w, &W::OnOpenCourseware); }},
        {"page",
         [&] {
             // Picks the int overload of OnShowImage, the one that takes the page from the
             // pagination bar.
             return QObject::disconnect(pages, &PaginationBarWidget::sigPageChanged, w,
                                        qOverload<int>(&W::OnShowImage));
         }},
        {"tab",
         [&] {
             return QObject::disconnect(tabs, &WhiteBoardBarWidget::SigIndexChanged, w, &W::OnBoardClicked);
         }},
        {"tab close",
         [&] {
             return QObject::disconnect(tabs, &WhiteBoardBarWidget::SigIndexClose, w,
                                        &W::OnBoardCloseClicked);
         }},
        {"tab create",
         [&] {
             return QObject::disconnect(tabs, &WhiteBoardBarWidget::SigCreateBoard, w, &W::OnCreateBoard);
         }},
        {"tab limit",
         [&] {
             return QObject::disconnect(tabs, &WhiteBoardBarWidget::SigCreateBoardLimite, w,
                                        &W::OnCreateBoardLimite);
         }},
        {"pen pad state",
         [&] { return QObject::disconnect(w, &W::SigInkboardState, w, &W::OnInkboardState); }},
        {"pen sample", [&] { return QObject::disconnect(w, &W::SigInkboardPoint, w, &W::OnInkboardPoint); }},
        {"toast", [&] { return QObject::disconnect(w, &W::SigShowToast, w, &W::OnShowToast); }},
        {"open button",
         [&] {
             // Same slot as the tool bar's \"open courseware\" row, so the button and the tool bar
             // lead to one courseware window handler.
             return QObject::disconnect(w->GetOpenCoursewareButton(), &QPushButton::clicked, w,
                                        &W::OnShowCoursewareWidget);
         }},
        {"thumbnail",
         [&] { return QObject::disconnect(thumbs, &CoursewareThumbnail::SigTurnPage, w, &W::OnTurnPage); }},
        {"section",
         [&] {
             // Here the signal is the overloaded side; the version carrying a single string is the
             // one the window listens to.
             return QObject::disconnect(thumbs,
                                        qOverload<const QString&>(&CoursewareThumbnail::SigCoursewareClicked),
                                        w, &W::OnCoursewareClicked);
         }},
        {"preload",
         [&] {
             return QObject::disconnect(thumbs, &CoursewareThumbnail::SigScrollbarMaxSize, w,
                                        &W::OnStartPreLoadCourseImage);
         }},
        {"remove menu",
         [&] {
             return QObject::disconnect(thumbs, &CoursewareThumbnailWithMenu::RemoveCoursewareMenuItem, w,
                                        &W::OnRemoveCoursewareMenuItem);
         }},
        {"select pen",
         [&] { return QObject::disconnect(w, &W::SigSelectDrawPen, w, &W::OnSlotSelectDrawPen); }},
    };
    for (const auto& row : rows)
        EXPECT_TRUE(row.second()) << row.first;
    // Each connection is made once: nothing is left to disconnect.
    for (const auto& row : rows)
        EXPECT_FALSE(row.second()) << row.first << " connected twice";
}

TEST_F(ClassroomWindowTest, ChildSignalsReachThePresenter)
{
    // Attached only now, after InitializeWindow, so calls made during start-up are not in the list
    // and the expected sequence holds just the two actions below.
    window_.SetPresenter(&presenter_);
    emit window_.GetTitleWidget()->SigExitClassroom();
    emit window_.GetToolBar()->sigRequestSpeaker();
    EXPECT_EQ(presenter_.calls,
              (std::vector<std::string>{"RequestLeaveClassroom", "OnRequestAsSpeaker(true)"}));

    // Without a presenter the same actions are dropped.
    window_.SetPresenter(nullptr);
    // The same two signals as before. The count staying at 2 shows that nothing reached the
    // detached presenter, and getting here at all shows that the slots cope with a null one.
    emit window_.GetTitleWidget()->SigExitClassroom();
    emit window_.GetToolBar()->sigRequestSpeaker();
    EXPECT_EQ(presenter_.calls.size(), 2u);

    // The pen tool is chosen on request, once.
    window_.GetToolBar()->GetToolButton(kItemEraser)->click();
    emit window_.SigSelectDrawPen();
    EXPECT_TRUE(window_.GetToolBar()->GetPenButton()->isChecked());

    // A pen-pad state shows on the tool bar's switch: 3 is connected.
    QCheckBox* pen_pad = window_.GetToolBar()->GetCheckBox(kItemPenPad);
    emit window_.SigInkboardState(InkboardStateNotify(static_cast<InkboardState>(3)));
    EXPECT_TRUE(pen_pad->isChecked());
    // State 4 has to clear the box that state 3 set, so the switch follows the latest notice and
    // does not stay on after the first connection.
    emit window_.SigInkboardState(InkboardStateNotify(static_cast<InkboardState>(4)));
    EXPECT_FALSE(pen_pad->isChecked());
}

// Walks one window through a chain of samples. The window remembers whether the pen is down, so
// the steps depend on their order: the same kind of sample gives a press after a pen-up and
// nothing during a drag.
TEST_F(ClassroomWindowTest, PenSamplesBecomeOnePressAndOneReleasePerStroke)
{
    // The layer has its laid-out size only once the window is on screen, and the off-board
    // position below is taken from that width.
    window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    PaintWidget* layer = window_.GetPaintArea()->GetPaintWidget();
    MouseRecorder recorder(layer);
    // Five pixels past the right edge. The y used with it is within the board, so it is x alone
    // that puts the sample outside.
    const int outside = layer->width() + 5;
    const struct {
        pen_info sample;
        std::vector<QEvent::Type> posted;
    } steps[] = {
        {Sample(20, 10, false), {}},                                // hover
        {Sample(20, 10, true), {QEvent::MouseButtonPress}},         // pen down
        {Sample(30, 12, true), {}},                                 // drag
        {Sample(40, 14, false), {QEvent::MouseButtonRelease}},      // pen up
        {Sample(outside, 5, false), {QEvent::MouseButtonRelease}},  // off the board: release anyway
        {Sample(25, 10, true), {QEvent::MouseButtonPress}},         // inside again: a new press
        {Sample(outside, 5, true), {QEvent::MouseButtonRelease}},   // off the board forgets the pen
        {Sample(26, 11, true), {QEvent::MouseButtonPress}},
    };
    // Step by step: the hover posts nothing, the first down sample a press, the second nothing
    // because the pen is already down, and the pen-up a release. A sample off the board posts a
    // release even with no stroke open, and after one that arrives with the pen still down, the
    // next sample inside starts with a press again.
    for (const auto& step : steps) {
        // Clears the list so that each step is compared with its own events only; the pen state
        // inside the window is left as the previous step made it.
        recorder.events.clear();
        window_.OnInkboardPoint(step.sample);
        Settle();
        std::vector<QEvent::Type> types;
        for (const auto& e : recorder.events)
            types.push_back(e.type);
        EXPECT_EQ(types, step.posted)
            << step.sample.x << "," << step.sample.y << " down " << step.sample.down;
    }
}

TEST_F(ClassroomWindowTest, PenSamplesLandOnTheScrolledBoardAndComeFromAnyThread)
{
    window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    PaintArea* board = window_.GetPaintArea();
    // Makes the board 600 taller than the viewport, so there is room to scroll by the 300 used
    // next.
    board->SetBoardSize(board->GetDrawWidth(), board->viewport()->height() + 600);
    board->verticalScrollBar()->setValue(300);
    // QScrollBar clamps setValue to its range. Without this check, a board that was too short
    // would show up only as puzzling coordinates at the end.
    ASSERT_EQ(board->verticalScrollBar()->value(), 300);
    MouseRecorder recorder(board->GetPaintWidget());

    // Calls the slot directly from another thread, the way a pen-pad callback could arrive.
    // Widgets may be touched only on the GUI thread, so the window has to pass the samples over
    // and not act on them in place.
    std::thread pad([this] {
        window_.OnInkboardPoint(Sample(15, 10, true));
        window_.OnInkboardPoint(Sample(15, 12, false));
    });
    // Joining first means that the recorder is read with no other thread running. The join does
    // not run the event loop, so anything handed over is still waiting at the next check.
    pad.join();
    EXPECT_TRUE(recorder.events.empty());  // nothing was done on the pad's thread
    ASSERT_TRUE(WaitUntil([&] { return recorder.events.size() == 2; }, 2000));
    EXPECT_EQ(recorder.events[0].type, QEvent::MouseButtonPress);
    // The sample is relative to the visible part, the event to the whole layer, so the scroll
    // offset is added to y: 10 + 300 = 310 for the press and 12 + 300 = 312 for the release. x
    // stays 15.
    EXPECT_EQ(recorder.events[0].at, QPoint(15, 310));
    EXPECT_EQ(recorder.events[1].type, QEvent::MouseButtonRelease);
    EXPECT_EQ(recorder.events[1].at, QPoint(15, 312));
}

// Compares the two ways of closing. Both send SigClose, so the count goes to 1 and then 2; what
// tells them apart is that only the second hides the window and sets IsClosing.
TEST_F(ClassroomWindowTest, AWindowCloseRequestOnlyAsksThePresenter)
{
    window_.show();
    // The native window has to exist before windowHandle can be used, and show creates it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    QSignalSpy closing(&window_, &ClassroomWidget::SigClose);
    // Alt+F4 or the task bar: the window system asks the window to close.
    EXPECT_FALSE(window_.windowHandle()->close());
    EXPECT_EQ(closing.count(), 1);
    EXPECT_TRUE(window_.isVisible());
    EXPECT_FALSE(window_.IsClosing());

    // The presenter's own close goes through.
    window_.close();
    EXPECT_EQ(closing.count(), 2);
    EXPECT_FALSE(window_.isVisible());
    EXPECT_TRUE(window_.IsClosing());
}

// Every page of a courseware gets a thumbnail, though all start with the
// same placeholder picture; a page listed already is not listed again, and
// a page image fills its own thumbnail. A courseware page on the board
// leaves no whiteboard tab checked: the checked tab is the board shown.
TEST_F(ClassroomWindowTest, EveryCoursewarePageHasAThumbnailAndTheCheckedTabIsTheBoardShown)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString placeholder = folder.filePath("default.png");
    const QString page_image = folder.filePath("2.png");
    QImage grey(40, 30, QImage::Format_RGB32);
    grey.fill(Qt::gray);
    // A failed save must end the test here, or the later colour checks would compare icons made
    // from missing files.
    ASSERT_TRUE(grey.save(placeholder));
    QImage red(40, 30, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(page_image));

    window_.AddCoursewareItem("cw-1", QStringLiteral("函数图像.pdf"));
    window_.AddCoursewareItem("cw-2", QStringLiteral("示例课件.pdf"));
    for (int page = 0; page < 3; ++page)
        window_.AddCourseImage("cw-1", page, placeholder);
    // Page 1 of cw-1 a second time, with the same picture. It must be dropped for being the same
    // page and not for the same picture, as pages 0 to 2 share that picture and still count as 3.
    window_.AddCourseImage("cw-1", 1, placeholder);
    window_.AddCourseImage("cw-2", 0, placeholder);
    EXPECT_EQ(window_.GetCourseImageCount("cw-1"), 3);
    EXPECT_EQ(window_.GetCourseImageCount("cw-2"), 1) << "each courseware its own pages";
    int section = -1;
    Section* pages = window_.GetThumbnailWidget()->LookupSectionByCoursewareId("cw-1", section);
    ASSERT_NE(pages, nullptr);
    // Guards the GetAt calls below. Pages are counted from 0 in the calls but numbered from 1 on
    // the thumbnails, so page 2 carries the number 3.
    ASSERT_EQ(pages->GetSlideSize(), 3);
    for (int page = 0; page < 3; ++page)
        EXPECT_EQ(pages->GetAt(page)->GetNumber(), page + 1);
    // Sampled from page 2 before its image is replaced, so it can later be held against page 1,
    // which must still look like this. The 64-bit type keeps the unsigned pixel value from turning
    // negative.
    const qint64 placeholder_key = pages->GetAt(2)->icon().pixmap(40, 30).toImage().pixel(5, 5);
    window_.SetCourseImage("cw-1", 2, page_image);
    EXPECT_EQ(pages->GetAt(2)->icon().pixmap(40, 30).toImage().pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(pages->GetAt(1)->icon().pixmap(40, 30).toImage().pixel(5, 5), placeholder_key)
        << "the other pages keep the placeholder";

    WhiteBoardBarWidget* tabs = window_.GetWhiteBoardBar();
    window_.ShowWhiteBoardTab(1);
    EXPECT_EQ(tabs->GetCheckedBoard(), 1);
    window_.ShowCourseImage(page_image);
    EXPECT_EQ(tabs->GetCheckedBoard(), -1) << "a courseware page is shown, no whiteboard";
    // Only the checked mark goes away. Both tabs stay in the bar, so the whiteboards can still be
    // reached, as the switch back to tab 0 then shows.
    EXPECT_TRUE(tabs->IsBoardVisible(0));
    EXPECT_TRUE(tabs->IsBoardVisible(1));
    window_.ShowWhiteBoardTab(0);
    EXPECT_EQ(tabs->GetCheckedBoard(), 0);
}

// ---- role windows ----------------------------------------------------

class StudentWindowTest : public WindowTest<StudentClassroomWidget> {
protected:
    // Set in the constructor because SetUp hands the role to UserManager before the window is
    // initialised.
    StudentWindowTest() { role_ = 1; }
};

TEST_F(StudentWindowTest, ReLaysOutFullScreenWithTheToolBarFirst)
{
    // The student window covers the whole screen, so this uses geometry, where the base window's
    // test uses the available area.
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    EXPECT_EQ(window_.size(), screen);
    EXPECT_EQ(window_.GetMainLayout()->itemAt(0)->widget(), window_.GetToolBar());
    EXPECT_EQ(window_.GetToolBar()->width(), StudentClassroomWidget::kToolBarWidth);
    EXPECT_EQ(window_.GetTitleWidget()->height(), StudentClassroomWidget::kTitleHeight);
    // The window is not on screen here, so these ask what would be visible once it is; the tab
    // bar, the thumbnails and the delay button must stay hidden for a student.
    EXPECT_FALSE(window_.GetWhiteBoardBar()->isVisibleTo(&window_));
    EXPECT_FALSE(window_.GetThumbnailWidget()->isVisibleTo(&window_));
    EXPECT_FALSE(window_.GetToolBar()->GetButton(kItemDelay)->isVisibleTo(&window_));
    EXPECT_FALSE(window_.IsThumbnailEnabled());
    EXPECT_EQ(window_.GetFinishCourseButton()->parentWidget(), window_.GetToolBar()->GetFrame());

    // The pen pad is mapped onto the board the student really has.
    const int width = ClassroomWidget::BoardWidthFor(screen.width(), window_.GetVideoChatWidget()->width(),
                                                     StudentClassroomWidget::kToolBarWidth, 0);
    int w = 0;
    int h = 0;
    window_.GetBoardSize(w, h);
    EXPECT_EQ(w, width);
    EXPECT_EQ(h, ClassroomWidget::BoardHeightFor(width));
    EXPECT_EQ(window_.GetStudentBoardWidth(), w);
    EXPECT_EQ(window_.GetPaintArea()->GetDrawWidth(), w);
}

TEST_F(StudentWindowTest, TheRemainingTimeFollowsTheTitleCapturedOnce)
{
    window_.SetTitle(QStringLiteral("数学课"));
    window_.SetRemainTimeText(QStringLiteral("40:00"));
    EXPECT_EQ(window_.GetTitleWidget()->GetTitleLabel()->text(), QStringLiteral("数学课  40:00"));
    // The second time has to replace the first. If the window built the text from the label
    // instead of the stored title, the times would pile up as 40:00 followed by 39:59.
    window_.SetRemainTimeText(QStringLiteral("39:59"));
    EXPECT_EQ(window_.GetTitleWidget()->GetTitleLabel()->text(), QStringLiteral("数学课  39:59"));

    // Another window keeps its own title.
    StudentClassroomWidget other;
    // This window is not the fixture's, so it has to be initialised by hand. It lives beside the
    // first one, which would reveal a title shared between windows.
    other.InitializeWindow();
    other.SetTitle(QStringLiteral("英语课"));
    other.SetRemainTimeText(QStringLiteral("10:00"));
    EXPECT_EQ(other.GetTitleWidget()->GetTitleLabel()->text(), QStringLiteral("英语课  10:00"));
}

TEST_F(StudentWindowTest, TheLockScreenTakesMinimiseAndCloseAway)
{
    window_.SetLockScreenChecked(true);
    EXPECT_FALSE(window_.GetTitleWidget()->GetMinimizeButton()->isEnabled());
    EXPECT_FALSE(window_.GetTitleWidget()->GetCloseButton()->isEnabled());
    // Unlocking must give both buttons back, otherwise a student would be left without them after
    // the first lock.
    window_.SetLockScreenChecked(false);
    EXPECT_TRUE(window_.GetTitleWidget()->GetMinimizeButton()->isEnabled());
    EXPECT_TRUE(window_.GetTitleWidget()->GetCloseButton()->isEnabled());
}

TEST_F(StudentWindowTest, ThePenPadWritesOnlyWhileDrawingIsAllowed)
{
    window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    MouseRecorder recorder(window_.GetPaintArea()->GetPaintWidget());
    QSignalSpy toasts(&window_, &ClassroomWidget::SigShowToast);
    window_.SetDrawEnable(false);
    // Two refused samples bring two toasts: the notice is sent per sample, not per stroke.
    window_.OnInkboardPoint(Sample(20, 20, true));
    window_.OnInkboardPoint(Sample(22, 20, true));
    Settle();
    EXPECT_TRUE(recorder.events.empty());
    ASSERT_EQ(toasts.count(), 2);
    EXPECT_EQ(toasts[0][0].toString(), QStringLiteral("主讲暂未允许书写白板"));

    window_.SetDrawEnable(true);
    // This is a press only if the refused samples left no trace. Had they been remembered as
    // pen-down, this one would count as a drag and post nothing.
    window_.OnInkboardPoint(Sample(20, 20, true));
    Settle();
    ASSERT_EQ(recorder.events.size(), 1u);
    EXPECT_EQ(recorder.events[0].type, QEvent::MouseButtonPress);
    EXPECT_EQ(toasts.count(), 2);
}

TEST_F(StudentWindowTest, PickersOpenRightOfTheToolBar)
{
    window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    window_.GetToolBar()->OnShowSelectShapeWidget();
    SuspendsionWidget* picker = window_.GetToolBar()->GetSuspendWidget(kToolShape);
    // The picker's position is compared in screen coordinates, which works because the student
    // window fills the screen and its tool bar is the first column.
    EXPECT_EQ(picker->x(), StudentClassroomWidget::kToolBarWidth);
    QRadioButton* shape = window_.GetToolBar()->GetToolButton(kItemShape);
    // The button's position is relative to its parent, so the title bar height is added
    // separately, plus a gap of 4.
    EXPECT_EQ(picker->y(), window_.mapToGlobal(shape->pos()).y() + window_.GetTitleWidget()->height() + 4);
    picker->hide();
}

class TeacherWindowTest : public WindowTest<TeacherClassroomWidget> {};

// Uses the default role 0. The exit button shows the time, two spaces and its own caption.
TEST_F(TeacherWindowTest, ShowsTheTimeOnTheExitButtonAndNeedsTheFloorForThePenPad)
{
    window_.SetRemainTimeText(QStringLiteral("40:00"));
    EXPECT_EQ(window_.GetTitleWidget()->GetExitButton()->text(), QStringLiteral("40:00  下课"));

    window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    MouseRecorder recorder(window_.GetPaintArea()->GetPaintWidget());
    QSignalSpy toasts(&window_, &ClassroomWidget::SigShowToast);
    // Nothing in this test gives the teacher the floor, so the sample is refused: one toast and no
    // mouse event, even though the board itself is shown and ready.
    window_.OnInkboardPoint(Sample(20, 20, true));
    Settle();
    EXPECT_TRUE(recorder.events.empty());
    ASSERT_EQ(toasts.count(), 1);
    EXPECT_EQ(toasts[0][0].toString(), QStringLiteral("您当前不是主讲，成为主讲后可正常使用手写板"));
}

// Without a presenter (the real one's part is the wire tests'): the test
// window counts as running while it is shown; closed before any verdict it
// reports nothing and is forgotten once it has gone; a verdict reaches the
// title bar. A window made but not shown (for a device choice) runs no
// test, and one deleted without a result is forgotten too.
TEST_F(TeacherWindowTest, TheDeviceTestCountsWhileItIsShownAndIsForgottenAfterwards)
{
    // Both flags are captured by reference: the answerer reports through the first, and the second
    // lets the test switch the same callback to the verdict path for the second run.
    bool running_while_shown = false;
    bool with_verdict = false;
    // Stands in for the user while the window runs the test modally. The callback gets the dialog,
    // plays the user's part and returns, so OnDeviceTest does not block.
    ScopedModalAnswerer answerer([&](QObject* dialog) {
        // Shown by hand because the window counts a test as running by whether its dialog is
        // shown.
        static_cast<QWidget*>(dialog)->show();
        running_while_shown = window_.IsDeviceTestShowing();
        if (with_verdict)
            QMetaObject::invokeMethod(dialog, "SigTestResult", Q_ARG(bool, true), Q_ARG(bool, true),
                                      Q_ARG(bool, false));
        // The user ends the test with the window's own close.
        QMetaObject::invokeMethod(dialog, "OnCloseWidget");
        return 0;
    });
    window_.OnDeviceTest(true);
    EXPECT_EQ(answerer.count(), 1);
    EXPECT_TRUE(running_while_shown);
    EXPECT_FALSE(window_.IsDeviceTestShowing()) << "closed, even before it has gone";
    // Carries out the pending deleteLater now, so that the next check sees the window with the
    // dialog really gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window_.IsDeviceTestShowing()) << "the unrun test closed itself";
    Settle();
    EXPECT_EQ(window_.GetTitleWidget()->GetDeviceTestNotify(), nullptr) << "no verdict, no badge";

    with_verdict = true;
    // Second run on the same window. It can only work if the first dialog was properly forgotten.
    window_.OnDeviceTest(true);
    EXPECT_EQ(answerer.count(), 2);
    // The result comes queued, after the modal run.
    EXPECT_EQ(window_.GetTitleWidget()->GetDeviceTestNotify(), nullptr);
    ASSERT_TRUE(WaitUntil([&] { return window_.GetTitleWidget()->GetDeviceTestNotify() != nullptr; }, 2000));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window_.IsDeviceTestShowing());

    DeviceTestWidgetEx* test = window_.GetDeviceTestWidget();
    ASSERT_NE(test, nullptr);
    EXPECT_FALSE(window_.IsDeviceTestShowing()) << "made, never shown: no test runs";
    test->show();
    EXPECT_TRUE(window_.IsDeviceTestShowing());
    // Deleted directly, without being closed first. The window must notice this by itself, or the
    // next call would use a pointer to a destroyed widget.
    delete test;
    EXPECT_FALSE(window_.IsDeviceTestShowing());
}

// The create button of the board tabs counts what the registry has open,
// coursewares with whiteboards: past the limit it is refused and nothing
// is opened or cleared.
TEST(ClassroomBoardTabs, TheLimitCountsOpenCoursewaresWithTheWhiteboards)
{
    struct Case {
        const char* what;
        int whiteboards;
        int coursewares;
        bool refused;
    };
    // Refusal starts when whiteboards and coursewares together reach 3, whatever the mix: 1 + 1 =
    // 2 still allows a new board, while 1 + 2, 2 + 1, 3 + 0 and 0 + 3 do not.
    const Case cases[] = {
        {"one whiteboard", 1, 0, false},
        {"whiteboards only, at the limit", 3, 0, true},
        {"one courseware", 0, 1, false},
        {"coursewares only, at the limit", 0, 3, true},
        {"mixed, below the limit", 1, 1, false},
        {"mixed, at the limit", 1, 2, true},
        {"mixed, at the limit the other way", 2, 1, true},
    };
    // This test has no fixture, so it sets the role itself; an earlier student or staff test may
    // have left another one.
    UserManager::GetInstance()->SetRole(0);
    CoursewaresManager* registry = CoursewaresManager::GetInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The registry is a singleton that lives across cases and tests, so the limit is set again
        // and the entries are cleared for each case.
        registry->SetMaxBoards(CoursewaresManager::kDefaultMaxBoards);
        ClassroomWidget window;
        window.InitializeWindow();
        registry->SetPaintArea(window.GetPaintArea());
        registry->Reset();
        const CoursewareImage blank("", "whiteboard", "", 320, 240, "", "");
        for (int tab = 0; tab < c.whiteboards; ++tab)
            registry->AddWhiteBoard(blank, "whiteboard", tab);
        for (int n = 0; n < c.coursewares; ++n) {
            const std::string id = "cw-" + std::to_string(n);
            CoursewareDataManager entry;
            entry.SetImageList({CoursewareImage("i0", id, "", 500, 400, "", "0.png")});
            registry->AddCourseware(id, entry);
        }
        const int open = registry->GetOpenCount();
        // Confirms the starting count before the click. Leftovers from the previous case would
        // otherwise change which side of the limit this one is on.
        ASSERT_EQ(open, c.whiteboards + c.coursewares);

        WhiteBoardBarWidget* bar = window.GetWhiteBoardBar();
        // Taken before the click, so the later check is about the change: one more tab when the
        // request is accepted, none when it is refused.
        const int tabs_shown = bar->GetVisibleBoardCount();
        QSignalSpy created(bar, &WhiteBoardBarWidget::SigCreateBoard);
        QSignalSpy refused(bar, &WhiteBoardBarWidget::SigCreateBoardLimite);
        bar->GetCreateButton()->click();
        EXPECT_EQ(refused.count(), c.refused ? 1 : 0);
        EXPECT_EQ(created.count(), c.refused ? 0 : 1);
        EXPECT_EQ(bar->GetVisibleBoardCount(), tabs_shown + (c.refused ? 0 : 1));
        EXPECT_EQ(registry->GetOpenCount(), open) << "the window opens nothing by itself";
        // The window and its paint area end with this pass of the loop, while the registry lives
        // on, so it must let go of the pointer first.
        registry->SetPaintArea(nullptr);
    }
    // Leaves no open boards behind for tests that run later in the same process.
    registry->Reset();
}

class StaffWindowTest : public WindowTest<TechnicalSupportClassroomWidget> {
protected:
    // Like the student fixture, the role has to be in place before SetUp runs.
    StaffWindowTest() { role_ = 5; }
};

TEST_F(StaffWindowTest, KeepsOnlyTheLessonButtonsAndADisabledBoard)
{
    ToolBarWidget* bar = window_.GetToolBar();
    EXPECT_EQ(window_.GetMainLayout()->itemAt(0)->widget(), bar);
    // The whole paint area is disabled, on top of the drawing tools being hidden, so staff can
    // watch the board but not draw on it with the mouse.
    EXPECT_FALSE(window_.GetPaintArea()->isEnabled());
    for (ToolBarItem item : {kItemPen, kItemText, kItemShape, kItemEraser})
        EXPECT_FALSE(bar->GetToolButton(item)->isVisibleTo(&window_)) << item;
    EXPECT_FALSE(bar->GetButton(kItemClear)->isVisibleTo(&window_));
    EXPECT_FALSE(bar->GetCheckBox(kItemPenPad)->isVisibleTo(&window_));
    EXPECT_TRUE(bar->GetButton(kItemDelay)->isVisibleTo(&window_));
    EXPECT_TRUE(bar->GetCheckBox(kItemAllowDraw)->isVisibleTo(&window_));
    EXPECT_FALSE(window_.IsThumbnailEnabled());

    const int screen = QGuiApplication::primaryScreen()->geometry().width();
    // Uses the live widths of the side panel and the tool bar, with 0 for the missing thumbnail
    // column, so the expected size follows the layout that staff really get.
    const int width =
        ClassroomWidget::BoardWidthFor(screen, window_.GetVideoChatWidget()->width(), bar->width(), 0);
    EXPECT_EQ(window_.GetBoardWidth(), width);
    EXPECT_EQ(window_.GetBoardHeight(), ClassroomWidget::BoardHeightFor(width));
    window_.SetRemainTimeText(QStringLiteral("05:00"));
    EXPECT_EQ(window_.GetTitleWidget()->GetExitButton()->text(), QStringLiteral("05:00  下课"));
}

}  // namespace
}  // namespace velqo::test
