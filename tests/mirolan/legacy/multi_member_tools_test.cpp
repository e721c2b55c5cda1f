// The multi-member window's drawing tools and pen-pad indicator, on a window
// without signalling.
#include "mirolan/legacy/classroom_to_multi_widget.h"

#include "inkboard/inkboard_state_notify.h"
#include "libbedrock/api/login_records.h"
#include "libuiparts/label.h"
#include "libuiparts/shared_toast.h"
#include "libuiparts/transient_message.h"
#include "mirolan/board/paint_area.h"
#include "mirolan/board/paint_text.h"
#include "mirolan/legacy/suspend_widget.h"
#include "mirolan/session/user_manager.h"
#include "platform/rtcsdk/device_catalog.h"
#include "tests/support/modal_answerer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMovie>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace velqo {
namespace {

// Drives one window through its tool buttons, palettes, text box and pen-pad label, and checks
// what each step leaves behind. Draw mode and pen are kept twice, in the window's DrawingContext()
// and on the shown board, and the tool tests check that both change together. Pen-pad states come
// in through Report() and show in the kept state, the tool buttons, the label's animation and a
// notice on the shared toast. ToastShows() is true only while that toast is visible with exactly
// the given text, so tests hide it first to keep an earlier notice from counting.
bool ToastShows(const QString& text)
{
    TransientMessage* toast = creatTransientMessage();
    for (QLabel* label : toast->findChildren<QLabel*>())
        if (label->text() == text)
            return toast->isVisible();
    return false;
}

class MultiMemberToolsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        rtcsdk::DeviceCatalog::Instance().SetSystemDevicesListed(false);
        rtcsdk::DeviceCatalog::Instance().UseStandardTestDevices(true);
        LoginResponse reply;
        reply.data.agoraUid = 6101;
        // Set before the window is built, so that the window finds this user in the process-wide
        // UserManager.
        UserManager::GetInstance()->SetUserInfo(reply);
        rtcbridge::RtcBridgeSettings settings;
        settings.app_id.clear();
        settings.broker_port = 1;
        ClassRoomModuleInfo info;
        info.signallingChannelId_ = "sig-60";
        // The window is built but not shown; only the test that closes it calls show().
        window_ = std::make_unique<ClassroomToMultiWidget>(info, nullptr, settings);
    }

    // The state as the pen driver reports it: from its own thread, waiting
    // until the window has shown it.
    void Report(int state)
    {
        InkboardStateNotify notify;
        notify.state = state;
        // Atomic because the driver thread sets it while this thread polls it.
        std::atomic<bool> delivered{false};
        std::thread driver([&] {
            emit window_->SigSmartPenState(notify);
            delivered = true;
        });
        // The emit returns only after the window has handled the state, and the window's slot runs
        // on this thread. Joining at once would therefore deadlock; events must be processed until
        // the flag is set.
        while (!delivered)
            QApplication::processEvents();
        driver.join();
    }

    bool ToolsEnabled() const
    {
        // Not the opposite of ToolsDisabled(): with some tools on and others off both return
        // false, so a mixed state fails whichever one a test expects.
        return window_->PenTool()->isEnabled() && window_->TextTool()->isEnabled() &&
               window_->ShapeTool()->isEnabled() && window_->EraserTool()->isEnabled();
    }
    bool ToolsDisabled() const
    {
        return !window_->PenTool()->isEnabled() && !window_->TextTool()->isEnabled() &&
               !window_->ShapeTool()->isEnabled() && !window_->EraserTool()->isEnabled();
    }

    std::unique_ptr<ClassroomToMultiWidget> window_;
};

TEST_F(MultiMemberToolsTest, ToolsSetTheDrawModeOnTheContextAndTheShownBoard)
{
    PaintArea* board = window_->ShownBoard();
    EXPECT_EQ(window_->DrawingContext().draw_mode, "01");
    // Returns without running the palette, so a click comes straight back and count() tells how
    // many palettes were asked for.
    test::ScopedModalAnswerer palettes([](QObject*) { return 0; });
    // The pen comes last because the window starts in "01": as the first case its click would find
    // the mode already set, while here it has to bring it back from "02".
    const struct {
        QRadioButton* tool;
        std::string mode;
        bool palette;
    } cases[] = {{window_->TextTool(), "05", false},
                 {window_->EraserTool(), "07", false},
                 {window_->ShapeTool(), "02", true},
                 {window_->PenTool(), "01", true}};
    int runs = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // Every case starts with a text box, so that its closing can be seen; text and eraser must
        // leave it, shape and pen must remove it.
        window_->SetTextBox(new PaintTextDialog(window_.get(), Qt::red));
        c.tool->click();
        EXPECT_EQ(window_->DrawingContext().draw_mode, c.mode);
        EXPECT_EQ(board->GetDrawMode(), c.mode);
        // Adds 1 for a tool with a palette, so the expected count runs 0, 0, 1, 2 over the four
        // cases.
        runs += c.palette;
        EXPECT_EQ(palettes.count(), runs) << "the pen and shape tools open their palette";
        // Opening a palette closes the text box.
        EXPECT_EQ(window_->TextBox() == nullptr, c.palette);
    }
    // Called directly instead of through the buttons, these change the mode but open no palette,
    // so the count stays at 2.
    window_->OnEarseDraw();
    window_->OnDrawPen();
    EXPECT_EQ(board->GetDrawMode(), "01");
    EXPECT_EQ(palettes.count(), runs);
}

TEST_F(MultiMemberToolsTest, APaletteOpenWhenTheWindowClosesEndsWithIt)
{
    for (QRadioButton* tool : {window_->PenTool(), window_->ShapeTool()}) {
        // Shown again on each pass, since the pass before closed the window.
        window_->show();
        bool stuck = false;
        // Becomes null if the dialog is destroyed, so the checks after the click can tell a hidden
        // palette from a deleted one.
        QPointer<QDialog> running;
        test::ScopedModalAnswerer palettes([&](QObject* dialog) {
            auto* palette = qobject_cast<QDialog*>(dialog);
            running = palette;
            // The window closes while the palette's own loop runs.
            QTimer::singleShot(0, window_.get(), [this] { window_->close(); });
            // A fallback: if closing the window does not end the palette's loop, this ends it
            // after 5 seconds and the test fails instead of hanging.
            QTimer::singleShot(5000, palette, [palette, &stuck] {
                stuck = true;
                palette->reject();
            });
            // Runs the real modal loop. The zero timer above fires inside it, and the tool's
            // click() does not return until the loop has ended.
            return palette->exec();
        });
        tool->click();
        EXPECT_EQ(palettes.count(), 1);
        EXPECT_FALSE(stuck) << "the palette stayed open after its window closed";
        ASSERT_FALSE(running.isNull());
        EXPECT_FALSE(running->isVisible());
    }
}

TEST_F(MultiMemberToolsTest, PaletteChoicesTable)
{
    PaintArea* board = window_->ShownBoard();
    // Indexes 1 to 3 depend on the palette: from the pen palette they set the width to 3, 5 or 8,
    // from the shape palette the mode to "03", "02" or "04". Indexes 4 to 9 set a colour from
    // either one, and 0, 10 and -1 change nothing. The rows run on the same window, so each starts
    // from what the last one left.
    const struct {
        bool pen;
        int index;
        int width;           // 0: unchanged
        const char* mode;    // nullptr: unchanged
        const char* colour;  // nullptr: unchanged
    } cases[] = {
        {true, 1, 3, nullptr, nullptr},   {true, 3, 8, nullptr, nullptr},
        {true, 2, 5, nullptr, nullptr},   {false, 1, 0, "03", nullptr},
        {false, 2, 0, "02", nullptr},     {false, 3, 0, "04", nullptr},
        {true, 4, 0, nullptr, "#ff0000"}, {false, 5, 0, nullptr, "#7596ff"},
        {true, 6, 0, nullptr, "#00ff00"}, {false, 7, 0, nullptr, "#ffff00"},
        {true, 9, 0, nullptr, "#ffffff"}, {false, 8, 0, nullptr, "#000000"},
        {true, 0, 0, nullptr, nullptr},   {false, 10, 0, nullptr, nullptr},
        {true, -1, 0, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.pen ? "pen " : "shape ") << c.index);
        // Copied before the signal, as the expected value for whatever the row marks as unchanged.
        // After the third row, for example, the width has to stay 5 to the end.
        const QPen pen_before = board->GetPen();
        const std::string mode_before = board->GetDrawMode();
        // Through the palette's own signal.
        SuspendWidget* palette = c.pen ? window_->PenPalette() : window_->ShapePalette();
        // The kind travels with the index, because 1 to 3 mean something different for each
        // palette.
        emit palette->PenChanged(palette->Kind(), c.index);
        const QPen& context = window_->DrawingContext().pen;
        EXPECT_EQ(board->GetPen().width(), c.width ? c.width : pen_before.width());
        EXPECT_EQ(context.width(), board->GetPen().width());
        const QColor colour = c.colour ? QColor(c.colour) : pen_before.color();
        EXPECT_EQ(board->GetPen().color(), colour);
        EXPECT_EQ(context.color(), colour);
        EXPECT_EQ(board->GetDrawMode(), c.mode ? c.mode : mode_before);
        EXPECT_EQ(window_->DrawingContext().draw_mode, board->GetDrawMode());
    }
}

TEST_F(MultiMemberToolsTest, TextPressesMoveTheBoxAndClearDropsOwnStrokes)
{
    window_->TextTool()->click();
    window_->OnTextEditWindowMove(QPoint(5, 5), QPoint(300, 200));
    PaintTextDialog* first = window_->TextBox();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    // The box is placed at the second point; the first has no effect on its position.
    EXPECT_EQ(first->pos(), QPoint(300, 200));
    // An empty box is only made again at the new place.
    window_->OnTextEditWindowMove(QPoint(6, 6), QPoint(320, 240));
    ASSERT_NE(window_->TextBox(), nullptr);
    // The old pointer is only compared here and not used, as its box has been replaced.
    EXPECT_NE(window_->TextBox(), first);
    EXPECT_EQ(window_->TextBox()->pos(), QPoint(320, 240));
    // The boards report presses in text mode.
    emit window_->ShownBoard()->sigMoveWindow(QPoint(1, 1), QPoint(100, 120));
    EXPECT_EQ(window_->TextBox()->pos(), QPoint(100, 120));

    window_->ClearButton()->click();
    EXPECT_TRUE(window_->ShownBoard()->GetSelfDraws().empty());
}

TEST_F(MultiMemberToolsTest, PenPadStateTable)
{
    QFrame* frame = window_->PenPadFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->objectName(), "smartpenframe");
    EXPECT_TRUE(frame->styleSheet().endsWith("/default/ClassRoom/smart_pen_normal.png);}"));
    // No state has been reported yet, and the animation is not made before the first connection.
    EXPECT_EQ(window_->PenPadState(), 0);
    EXPECT_EQ(window_->PenPadMovie(), nullptr);

    // The tools follow the reports 3 and 6 and not the kept state: 3 turns them off, 6 turns them
    // on, and 9 while connected shows its notice but leaves them off. A report of 1 is kept as 9,
    // while 4 and 12 change nothing. The rows build on each other, so their order matters.
    const struct {
        int reported;
        int kept;
        const char* notice;  // nullptr: none
        bool tools_enabled;
    } cases[] = {
        {3, 3, "手写板已连接", false},
        {6, 6, "手写板已断开", true},
        {1, 9, "未检测到手写板,请确认USB设备或手写板已打开", true},
        {4, 9, nullptr, true},
        {3, 3, "手写板已连接", false},
        {12, 3, nullptr, false},
        {9, 9, "未检测到手写板,请确认USB设备或手写板已打开", false},
        {6, 6, "手写板已断开", true},
    };
    QMovie* movie = nullptr;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reported);
        // Hides the notice of the row before, which would otherwise pass for one from this report.
        creatTransientMessage()->hide();
        Report(c.reported);
        EXPECT_EQ(window_->PenPadState(), c.kept);
        if (c.notice)
            EXPECT_TRUE(ToastShows(QString::fromUtf8(c.notice)));
        else
            EXPECT_FALSE(creatTransientMessage()->isVisible());
        EXPECT_TRUE(c.tools_enabled ? ToolsEnabled() : ToolsDisabled());
        if (c.reported == 3) {
            // One animation, made on the first connection and reused.
            ASSERT_NE(window_->PenPadMovie(), nullptr);
            if (movie) {
                EXPECT_EQ(window_->PenPadMovie(), movie);
            }
            movie = window_->PenPadMovie();
            EXPECT_EQ(window_->PenPadLabel()->movie(), movie);
            // The animation is scaled to the label, so it fills it whatever the size of its
            // frames.
            EXPECT_EQ(movie->scaledSize(), window_->PenPadLabel()->size());
        }
    }
}

TEST_F(MultiMemberToolsTest, ThePenPadLabelByState)
{
    QFrame* frame = window_->PenPadFrame();
    ::Label* label = window_->PenPadLabel();
    emit label->enterlabel();
    EXPECT_TRUE(frame->styleSheet().contains("smart_pen_hover.png"));
    emit label->leavelabel();
    EXPECT_TRUE(frame->styleSheet().contains("smart_pen_normal.png"));
    // The hover picture is put back first, so that the press has something to change; both leaving
    // and pressing show the normal one.
    emit label->enterlabel();
    emit label->presslabel();
    EXPECT_TRUE(frame->styleSheet().contains("smart_pen_normal.png"));

    // State 0: only the picture changes.
    creatTransientMessage()->hide();
    emit label->clicked();
    EXPECT_TRUE(frame->styleSheet().contains("smart_pen_hover.png"));
    EXPECT_FALSE(creatTransientMessage()->isVisible());

    // Connected: a click stops the animation and takes it off the label.
    Report(3);
    ASSERT_NE(label->movie(), nullptr);
    emit label->clicked();
    EXPECT_EQ(label->movie(), nullptr);
    // The animation is taken off the label but not destroyed: the window keeps it for the next
    // connection.
    EXPECT_NE(window_->PenPadMovie()->state(), QMovie::Running);

    // Disconnected or no pad: a click says the pad is being looked for.
    for (int state : {6, 9}) {
        Report(state);
        // The report has just shown a notice of its own, so the toast is hidden between report and
        // click; what shows afterwards comes from the click.
        creatTransientMessage()->hide();
        emit label->clicked();
        EXPECT_TRUE(ToastShows(QStringLiteral("正在扫描手写板,请稍等...")));
    }
}

}  // namespace
}  // namespace velqo
