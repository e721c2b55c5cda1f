// The multi-member window's drawing tools: the tool radios and their two
// palettes, the text box, clearing the own drawing and the pen-pad
// indicator.
#include "mirolan/legacy/classroom_to_multi_widget.h"

#include "libbedrock/blocking_connect.h"
#include "libbedrock/modal_hook.h"
#include "libuiparts/label.h"
#include "libuiparts/shared_toast.h"
#include "mirolan/board/paint_text.h"
#include "mirolan/legacy/suspend_widget.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QMovie>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace velqo {

namespace {

constexpr int kPenPadConnected = 3;
constexpr int kPenPadDisconnected = 6;
constexpr int kPenPadMissing = 9;
constexpr char kWaitGif[] = "/default/ClassRoom/wait.gif";

// Widths of the pen palette's buttons 1 to 3.
constexpr int kPenWidths[] = {3, 5, 8};
// Draw modes of the shape palette's buttons 1 to 3.
constexpr const char* kShapeModes[] = {"03", "02", "04"};
// Colours of both palettes' buttons 4 to 9.
constexpr const char* kColours[] = {"#ff0000", "#7596ff", "#00ff00", "#ffff00", "#000000", "#ffffff"};

}  // namespace

// Needs the tool radios, the clear button, both boards and the tool column to exist already, since
// it connects to them and inserts into the column's layout.
void ClassroomToMultiWidget::BuildTools()
{
    pen_palette_ = std::make_unique<SuspendWidget>(SuspendWidget::kPen, pen_tool_);
    shape_palette_ = std::make_unique<SuspendWidget>(SuspendWidget::kShapes, shape_tool_);
    connect(pen_tool_, &QRadioButton::clicked, this, &ClassroomToMultiWidget::OnShowPenSuspend);
    connect(text_tool_, &QRadioButton::clicked, this, &ClassroomToMultiWidget::OnTextEditDialog);
    connect(shape_tool_, &QRadioButton::clicked, this, &ClassroomToMultiWidget::OnShowRectSuspend);
    connect(eraser_tool_, &QRadioButton::clicked, this, &ClassroomToMultiWidget::OnEarseDraw);
    connect(clear_button_, &QPushButton::clicked, this, &ClassroomToMultiWidget::OnClickClearAllDraw);
    // Both palettes report through the same signal; the flag tells OnPenChanged which one spoke,
    // because buttons 1 to 3 mean widths in one and draw modes in the other.
    connect(pen_palette_.get(), &SuspendWidget::PenChanged, this,
            [this](int, int number) { OnPenChanged(true, number); });
    connect(shape_palette_.get(), &SuspendWidget::PenChanged, this,
            [this](int, int number) { OnPenChanged(false, number); });
    // Either board can be the shown one, so both are connected.
    for (PaintArea* board : {board0_, board1_})
        connect(board, &PaintArea::sigMoveWindow, this, &ClassroomToMultiWidget::OnTextEditWindowMove);

    pen_pad_frame_ = new QFrame(tool_column_);
    pen_pad_frame_->setObjectName(QStringLiteral("smartpenframe"));
    auto* row = new QHBoxLayout(pen_pad_frame_);
    row->setContentsMargins(0, 0, 0, 0);
    pen_pad_label_ = new Label(pen_pad_frame_);
    pen_pad_label_->setFixedSize(56, 62);
    row->addWidget(pen_pad_label_);
    SetPenPadImage(QStringLiteral("/default/ClassRoom/smart_pen_normal.png"));
    // Below the clear and courseware buttons.
    auto* column = static_cast<QVBoxLayout*>(tool_column_->layout());
    // With the courseware button at index 4 the frame goes in at 5. indexOf gives -1 for a widget
    // that is not in the layout, which would put the frame at the top.
    column->insertWidget(column->indexOf(courseware_button_) + 1, pen_pad_frame_);
    connect(pen_pad_label_, &Label::clicked, this, &ClassroomToMultiWidget::OnClickedSmartPen);
    connect(pen_pad_label_, &Label::enterlabel, this, &ClassroomToMultiWidget::OnEnterSmartLabel);
    connect(pen_pad_label_, &Label::leavelabel, this, &ClassroomToMultiWidget::OnLeaveSmartLabel);
    connect(pen_pad_label_, &Label::presslabel, this, &ClassroomToMultiWidget::OnPressSmartLabel);
    // The pen driver reports from its own thread and waits until the state is shown.
    ConnectBlockingQueued(this, &ClassroomToMultiWidget::SigSmartPenState, this,
                          &ClassroomToMultiWidget::OnBoardFunctionLimit);
}

// The mode goes both to the window's paint context and to the board shown now; the other board is
// not told here.
void ClassroomToMultiWidget::SetDrawMode(const std::string& code)
{
    paint_context_.draw_mode = code;
    shown_board_->ChangeDrawMode(code);
}

void ClassroomToMultiWidget::OnDrawPen()
{
    SetDrawMode("01");
}

// Mode, text box and shape flag are settled before the palette opens, because RunPalette returns
// only when the palette closes. Choices made in it arrive through OnPenChanged meanwhile.
void ClassroomToMultiWidget::OnShowPenSuspend()
{
    SetDrawMode("01");
    CloseTextBox();
    shown_board_->SetShapeMode(false);
    RunPalette(pen_palette_.get(), QPoint(65, 90));
}

void ClassroomToMultiWidget::OnShowRectSuspend()
{
    // The mode that holds until a palette button picks another: button 1 gives "03", button 2 "02"
    // and button 3 "04".
    SetDrawMode("02");
    shown_board_->SetShapeMode(true);
    CloseTextBox();
    RunPalette(shape_palette_.get(), QPoint(65, 230));
}

void ClassroomToMultiWidget::RunPalette(SuspendWidget* palette, QPoint at)
{
    // The offset is in this window's coordinates and move() on a top-level palette takes screen
    // ones: with the window's client area at (100, 50), (65, 90) becomes (165, 140).
    palette->move(mapToGlobal(at));
    ModalHook::Run(palette, [palette] { return palette->exec(); });
}

void ClassroomToMultiWidget::ClosePalettes()
{
    // A palette's loop runs inside a tool click of this window: it ends
    // with the window.
    for (SuspendWidget* palette : {pen_palette_.get(), shape_palette_.get()})
        if (palette && palette->isVisible())
            palette->reject();
}

void ClassroomToMultiWidget::OnTextEditDialog()
{
    // No box opens here; that happens in OnTextEditWindowMove when a board reports a position.
    SetDrawMode("05");
}

void ClassroomToMultiWidget::OnEarseDraw()
{
    SetDrawMode("07");
}

// Buttons 1 to 3 depend on the palette, 4 to 9 are colours in both, and other numbers are ignored.
// Button 2 gives width 5 from the pen palette or mode "02" from the shapes; button 5 gives
// "#7596ff" from either. The subtractions turn button numbers into table indexes, so the ranges
// must match the table sizes.
void ClassroomToMultiWidget::OnPenChanged(bool ispen, int index)
{
    if (index >= 1 && index <= 3) {
        if (ispen) {
            const int width = kPenWidths[index - 1];
            shown_board_->SetPenWidth(width);
            // The paint context is kept in step with the board, as SetDrawMode does for the mode.
            paint_context_.pen.setWidth(width);
        } else {
            SetDrawMode(kShapeModes[index - 1]);
        }
    } else if (index >= 4 && index <= 9) {
        const QColor colour{QLatin1String(kColours[index - 4])};
        shown_board_->SetPenColor(colour);
        paint_context_.pen.setColor(colour);
    }
}

void ClassroomToMultiWidget::OnTextEditWindowMove(QPoint, QPoint gpoint)
{
    if (!text_box_)
        OpenTextBox(nullptr);
    else if (!text_box_->GetText().isEmpty())
        OnNoitfyDrawShape();
    CloseTextBox();
    OpenTextBox(&gpoint);
}

// Overwrites text_box_ without closing the old one, so the caller has to close that first. A null
// position leaves the placement to the dialog and puts the focus into its text.
void ClassroomToMultiWidget::OpenTextBox(const QPoint* at)
{
    text_box_ = new PaintTextDialog(this, Qt::red);
    if (at)
        text_box_->move(*at);
    text_box_->show();
    if (!at)
        text_box_->SetTextFocus();
    text_box_->activateWindow();
    text_box_->setFocusPolicy(Qt::StrongFocus);
}

void ClassroomToMultiWidget::OnClickClearAllDraw()
{
    shown_board_->ClearSelfDraw();
    // Needed besides clearing the board: SavePageStrokes keeps the old entry when the board has no
    // own strokes, so without this the cleared strokes would come back on the next visit to the
    // page.
    ForgetShownPageStrokes();
    SendClearDraw();
}

void ClassroomToMultiWidget::SetPenPadImage(const QString& image)
{
    // The selector matches the object name set in BuildTools; renaming one without the other loses
    // the picture. It also keeps the picture off the label inside the frame.
    pen_pad_frame_->setStyleSheet(QStringLiteral("QFrame#smartpenframe{image:url(%1);}").arg(Skin(image)));
}

void ClassroomToMultiWidget::OnEnterSmartLabel()
{
    SetPenPadImage(QStringLiteral("/default/ClassRoom/smart_pen_hover.png"));
}

void ClassroomToMultiWidget::OnLeaveSmartLabel()
{
    SetPenPadImage(QStringLiteral("/default/ClassRoom/smart_pen_normal.png"));
}

void ClassroomToMultiWidget::OnPressSmartLabel()
{
    SetPenPadImage(QStringLiteral("/default/ClassRoom/smart_pen_normal.png"));
}

void ClassroomToMultiWidget::OnClickedSmartPen()
{
    // The press has shown the normal picture; after the click the pointer is still on the label,
    // so the hover one returns.
    SetPenPadImage(QStringLiteral("/default/ClassRoom/smart_pen_hover.png"));
    if (pen_pad_state_ == kPenPadConnected) {
        if (pen_pad_movie_)
            pen_pad_movie_->stop();
        // Only detaches the animation. The movie belongs to the window, and the next connection
        // report shows it again.
        pen_pad_label_->setMovie(nullptr);
    } else if (pen_pad_state_ == kPenPadDisconnected || pen_pad_state_ == kPenPadMissing) {
        transientInformation(this, QStringLiteral("正在扫描手写板,请稍等..."), Skin(kWaitGif), 2);
    }
}

// Turns the driver's state into pen_pad_state_, which OnClickedSmartPen reads later. The drawing
// radios are disabled while the pad is connected and enabled again when it disconnects; a missing
// pad leaves them as they were.
void ClassroomToMultiWidget::OnBoardFunctionLimit(InkboardStateNotify notify)
{
    switch (notify.state) {
        case kPenPadConnected:
            pen_pad_state_ = kPenPadConnected;
            transientInformation(this, QStringLiteral("手写板已连接"), QString(), 2);
            SetToolsEnabled(false);
            // Created on the first connection and reused afterwards, scaled to the label's fixed
            // 56 by 62.
            if (!pen_pad_movie_) {
                pen_pad_movie_ =
                    new QMovie(Skin(QStringLiteral("/default/ClassRoom/bluetooth.gif")), QByteArray(), this);
                pen_pad_movie_->setScaledSize(pen_pad_label_->size());
            }
            pen_pad_label_->setMovie(pen_pad_movie_);
            pen_pad_movie_->start();
            break;
        case kPenPadDisconnected:
            pen_pad_state_ = kPenPadDisconnected;
            SetToolsEnabled(true);
            transientInformation(this, QStringLiteral("手写板已断开"), QString(), 2);
            break;
        // State 1 is stored as kPenPadMissing too, so a click has one value to test for both.
        case 1:
        case kPenPadMissing:
            pen_pad_state_ = kPenPadMissing;
            transientInformation(this, QStringLiteral("未检测到手写板,请确认USB设备或手写板已打开"),
                                 Skin(kWaitGif), 2);
            break;
        // Other states change neither the stored state nor the display.
        default:
            break;
    }
}

void ClassroomToMultiWidget::SetToolsEnabled(bool enabled)
{
    // Covers the four tool radios only; the clear button stays usable.
    for (QRadioButton* tool : {pen_tool_, text_tool_, shape_tool_, eraser_tool_})
        tool->setEnabled(enabled);
}

}  // namespace velqo
