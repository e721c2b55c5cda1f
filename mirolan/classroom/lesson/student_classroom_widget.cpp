/*
 * Turns the common lesson window into the student's. InitializeWindow lets the base build its
 * widgets, then InitLayout borrows them, hides what a student does not use, recolours the rest,
 * works out the board size and connects the signals last. The tool bar pointer, null until then,
 * also marks whether the window has been set up. During the lesson the slots place the pickers
 * beside their buttons, show whether the pen pad is connected and hold back pen points while
 * drawing is not allowed.
 */
#include "mirolan/classroom/lesson/student_classroom_widget.h"

#include "libuiparts/courseware_thumbnail_with_menu.h"
#include "libuiparts/hand_cursor_controls.h"
#include "libuiparts/push_button_base.h"
#include "mirolan/board/paint_area.h"
#include "mirolan/classroom/widgets/chat_widget.h"
#include "mirolan/classroom/widgets/classroom_title_widget.h"
#include "mirolan/classroom/widgets/classroom_video_chat_widget.h"
#include "mirolan/classroom/widgets/pagination_bar_widget.h"
#include "mirolan/classroom/widgets/suspendsion_widget.h"
#include "mirolan/classroom/widgets/tool_bar_widget.h"
#include "mirolan/classroom/widgets/white_board_bar_widget.h"
#include "mirolan/constants/style_sheet_fill.h"
#include "mirolan/constants/style_sheets.h"
#include "mirolan/devicetest/student_device_test_widget.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace velqo {

namespace {

constexpr int kToolHeight = 48;
constexpr int kCheckBoxSide = 50;

// The first placeholder is the normal picture and the second the disabled one. Hover and pressed
// change the colour alone and keep the normal picture.
const char kTitleButtonStyle[] =
    "QPushButton {  background-color:#5a5253;  background-image:url(%1);  border-radius:4px;  border:none;}"
    "QPushButton:hover {  background-color:#3f3839;}QPushButton:pressed {  background-color:#20191a;}"
    "QPushButton:disabled {  background-color:#5a5253;  background-image:url(%2);}";
const char kSendButtonStyle[] =
    "QPushButton {  background: #8b7779;  border-radius: 6px;  font-size: 14px;  color: #FFFFFF;}"
    "QPushButton::hover {  background: #b0999c;}QPushButton::pressed {  background: #6e5a5c;}";

// Width of each picker's background: the colour picker is the widest.
int PickerBackgroundWidth(int kind)
{
    if (kind == kToolColor)
        return 247;
    if (kind == kToolShape)
        return 207;
    return 127;
}

// Swaps three colours of the common style for brown ones, on a copy of the sheet. No new colour is
// also one that is searched for, so the order of the replacements does not matter and a second run
// changes nothing. The match is case-sensitive: a colour written as 42485E would stay.
QString Brown(QString sheet)
{
    sheet.replace(QStringLiteral("42485e"), QStringLiteral("5a5253"));
    sheet.replace(QStringLiteral("656c85"), QStringLiteral("3f3839"));
    sheet.replace(QStringLiteral("282b37"), QStringLiteral("20191a"));
    return sheet;
}

}  // namespace

StudentClassroomWidget::StudentClassroomWidget(QWidget* parent) : ClassroomWidget(parent) {}

bool StudentClassroomWidget::InitializeWindow()
{
    // InitLayout sets the tool bar, so a second call stops here. Without this check it would add
    // another finish button and connect the slots again, and one click would then run them twice.
    if (tool_bar_)
        return true;
    // The base must be built first, because InitLayout takes its tool bar, main layout and
    // thumbnails from it.
    ClassroomWidget::InitializeWindow();
    InitLayout();
    SetThumbnailEnable(false);
    return true;
}

// Gives the full path of a picture in the student skin: clear_screen.png becomes the skins folder
// followed by /classroom_stu_v2/clear_screen.png.
QString StudentClassroomWidget::StudentImage(const QString& name)
{
    return GetSkinsDirPath() + QStringLiteral("/classroom_stu_v2/") + name;
}

void StudentClassroomWidget::InitLayout()
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // QRect's right and bottom are the last pixels inside, so 1 is added: a screen from 0 to 1919
    // is 1920 wide. The fixed size also stops the user from resizing the window.
    setFixedSize(screen.right() - screen.left() + 1, screen.bottom() - screen.top() + 1);

    tool_bar_ = GetToolBar();
    row_layout_ = GetMainLayout();
    no_courseware_frame_ = GetNoCoursewareFrame();
    thumbnails_ = GetThumbnailWidget();
    // Taken out and put back at index 0, which makes the tool bar the first item of the row.
    row_layout_->removeWidget(tool_bar_);
    row_layout_->insertWidget(0, tool_bar_);
    row_layout_->setSpacing(0);

    thumbnails_->hide();
    no_courseware_frame_->hide();
    GetPaginationBar()->hide();
    GetWhiteBoardBar()->hide();
    tool_bar_->GetCoursewareButton()->hide();
    tool_bar_->GetButton(kItemDelay)->hide();
    tool_bar_->GetButton(kItemRequestSpeaker)->hide();
    tool_bar_->GetCheckBox(kItemAllowDraw)->hide();

    // The order matters: InitToolBar fixes the bar's width, which InitBoardSize reads, and creates
    // the finish button, which InitConnect needs.
    InitToolBar();
    InitSuspendWidgets();
    InitTitleBar();
    InitVideoChatWidget();
    InitBoardSize();
    InitConnect();
}

void StudentClassroomWidget::InitToolBar()
{
    tool_bar_->setFixedWidth(kToolBarWidth);
    tool_bar_->GetFrame()->setStyleSheet(QStringLiteral("background-color:#5A5253;"));
    // Each row holds a tool, its normal picture and its disabled picture. These four are radio
    // buttons with one common sheet; clear and colour are push buttons and are styled separately
    // below.
    const struct {
        ToolBarItem item;
        const char* image;
        const char* disabled;
    } tools[] = {{kItemPen, "draw_pen.png", "draw_pen0.png"},
                 {kItemText, "draw_text.png", "draw_text0.png"},
                 {kItemShape, "shape.png", "shape0.png"},
                 {kItemEraser, "eraser.png", "eraser0.png"}};
    for (const auto& tool : tools)
        tool_bar_->GetToolButton(tool.item)->setStyleSheet(FillStyleSheet(
            QSS_RADIOBUTTON_TOOL_BROWN,
            {kToolBarWidth, kToolHeight, StudentImage(tool.image), StudentImage(tool.disabled)}));

    QPushButton* clear = tool_bar_->GetButton(kItemClear);
    clear->setFixedSize(kToolBarWidth, kToolHeight);
    clear->setStyleSheet(
        FillStyleSheet(QSS_PUSHBUTTON_TOOL_BROWN, {StudentImage(QStringLiteral("clear_screen.png")),
                                                   StudentImage(QStringLiteral("clear_screen0.png"))}));
    QPushButton* color = tool_bar_->GetButton(kItemColor);
    color->setFixedSize(kToolBarWidth, kToolHeight);
    color->setStyleSheet(FillStyleSheet(
        QSS_PUSHBUTTON_TOOL_BROWN,
        {StudentImage(QStringLiteral("color5.png")), StudentImage(QStringLiteral("color_disable.png"))}));
    // The student's pen-pad picture is square; the bar's box is lower.
    tool_bar_->GetCheckBox(kItemPenPad)->setFixedSize(kCheckBoxSide, kCheckBoxSide);
    // Gives the box its first style, showing the pad as not connected until the tool bar signals
    // otherwise.
    OnHandWriteState(false);

    // The frame is the button's Qt parent and deletes it, so this class must not.
    finish_course_button_ = new HandCursorButton(tool_bar_->GetFrame());
    finish_course_button_->setFixedSize(kToolBarWidth, kToolHeight);
    finish_course_button_->setStyleSheet(
        FillStyleSheet(QSS_PUSHBUTTON_TOOL_BROWN, {StudentImage(QStringLiteral("finish_course.png")),
                                                   StudentImage(QStringLiteral("finish_course0.png"))}));
    tool_bar_->GetLayout()->addWidget(finish_course_button_);

    tool_bar_->SetButtonStyle(QSS_PUSHBUTTON_TOOL_BROWN);
    tool_bar_->SetImageDir(QStringLiteral("/default/ClassRoom/classroom_stu_v2"));
}

void StudentClassroomWidget::InitSuspendWidgets()
{
    // Walks the tool kinds by number, so kToolPen to kToolColor must stay one unbroken run. A kind
    // without a picker is skipped.
    for (int kind = kToolPen; kind <= kToolColor; ++kind) {
        SuspendsionWidget* picker = tool_bar_->GetSuspendWidget(kind);
        if (!picker)
            continue;
        QHBoxLayout* layout = picker->GetLayout();
        // Recolours the existing sheets in place, so sizes and pictures stay as they were. Layout
        // items such as spacers have no widget and are passed over.
        for (int i = 0; i < layout->count(); ++i)
            if (QWidget* widget = layout->itemAt(i)->widget())
                widget->setStyleSheet(Brown(widget->styleSheet()));
        // The reversed direction puts the layout's first item at the right end; the margin of 7 is
        // then the gap at the left edge.
        layout->setDirection(QBoxLayout::RightToLeft);
        layout->setContentsMargins(7, 0, 0, 0);
        DrawFrameBackground(picker->GetFrame(), QPixmap(StudentImage(QStringLiteral("bg.png"))),
                            PickerBackgroundWidth(kind), 40);
    }
}

void StudentClassroomWidget::InitTitleBar()
{
    ClassroomTitleWidget* title = GetTitleWidget();
    title->GetLockScreenCheckBox()->hide();
    title->GetExitButton()->hide();
    GetWhiteBoardBar()->hide();
    SetCoursewareAreaVisible(false);
    title->setFixedHeight(kTitleHeight);
    title->GetLeftLayout()->setContentsMargins(0, 0, 0, 0);
    title->GetRightLayout()->setContentsMargins(0, 0, 10, 0);
    // The qualified call uses AbstractClassroomWidget's own skins path, even if a class in between
    // overrides it, while StudentImage makes the plain call. The title's pictures therefore come
    // from a different folder than the tool bar's.
    const QString classroom =
        AbstractClassroomWidget::GetSkinsDirPath() + QStringLiteral("/default/ClassRoom/classroom_v2/");
    title->SetIcon(classroom + QStringLiteral("stu/logo.png"));
    title->GetMainFrame()->setStyleSheet(QStringLiteral("QFrame#main_frame {  background-color:#5a5253;}"));
    const QString style = QString::fromUtf8(kTitleButtonStyle);
    // The same picture fills both places, and the sheet uses the same colour for both states, so
    // the disabled button looks like the enabled one at rest.
    title->GetDeviceTestButton()->setStyleSheet(FillStyleSheet(
        style,
        {classroom + QStringLiteral("device_test.png"), classroom + QStringLiteral("device_test.png")}));
    title->GetMinimizeButton()->setStyleSheet(FillStyleSheet(
        style,
        {classroom + QStringLiteral("minimize.png"), classroom + QStringLiteral("minimize_disabled.png")}));
    title->GetCloseButton()->setStyleSheet(FillStyleSheet(
        style, {classroom + QStringLiteral("close.png"), classroom + QStringLiteral("close_disabled.png")}));
}

void StudentClassroomWidget::InitVideoChatWidget()
{
    ClassroomVideoChatWidget* panel = GetVideoChatWidget();
    // The panel may have no chat; the video colours below are set in either case.
    if (ChatWidget* chat = panel->GetChatWidget()) {
        QFrame* frame = chat->GetEditFrame();
        // The rule is appended, so the frame keeps its earlier style, and it names the frame by
        // its object name. Frames inside it have other names and are not coloured: for a frame
        // called edit, the selector becomes QFrame#edit.
        frame->setStyleSheet(
            frame->styleSheet() +
            FillStyleSheet(QStringLiteral("QFrame#%1 {  background-color:#f8f8f8;}"), {frame->objectName()}));
        chat->GetSendButton()->setStyleSheet(QString::fromUtf8(kSendButtonStyle));
    }
    panel->SetMainVideoBackgroundColor(QStringLiteral("#dcd7d7"));
    panel->SetSubVideoBackgroundColor(QStringLiteral("#c6bdbd"));
}

// Until this has run, both size getters return 0. The student's presenter reads them to size the
// model and the white board, so the window has to be initialised before that.
void StudentClassroomWidget::InitBoardSize()
{
    // Not the teacher layout the base window computed first.
    const QSize board = FitBoardBeside(tool_bar_->width());
    board_width_ = board.width();
    board_height_ = board.height();
}

void StudentClassroomWidget::InitConnect()
{
    connect(tool_bar_, &ToolBarWidget::SigSuspendWidgetShow, this,
            &StudentClassroomWidget::OnSuspendWidgetShow);
    connect(finish_course_button_, &QPushButton::clicked, this, &StudentClassroomWidget::OnFinishCourse);
    connect(tool_bar_, &ToolBarWidget::SigHandWriteConnectState, this,
            &StudentClassroomWidget::OnHandWriteState);
}

void StudentClassroomWidget::SetRemainTimeText(QString text)
{
    // The plain title is kept once and each text is added to it afresh. With the title Maths,
    // 10:00 and then 09:59 give "Maths  09:59"; reading the label each time would pile the times
    // up.
    if (title_base_.isEmpty())
        title_base_ = GetTitleWidget()->GetTitleLabel()->text();
    SetTitle(title_base_ + QStringLiteral("  ") + text);
}

void StudentClassroomWidget::SetLockScreenChecked(bool checked)
{
    ClassroomWidget::SetLockScreenChecked(checked);
    // Takes the opposite of the lock: a locked student can neither minimise nor close the window.
    EnableMinimizeAndClose(!checked);
}

DeviceTestWidgetEx* StudentClassroomWidget::GetDeviceTestWidget()
{
    // Made at the first request and stored through the base, so later calls return the stored
    // widget and do not build a second one.
    if (!StoredDeviceTestWidget())
        SetDeviceTestWidget(new StudentDeviceTestWidget(nullptr));
    return StoredDeviceTestWidget();
}

void StudentClassroomWidget::OnInkboardPoint(pen_info point)
{
    // True means the point has been handed to the user-interface thread, and this call is done.
    // The check of the drawing permission and the notice below thus run on that thread.
    if (PassToUiThread(point))
        return;
    // The permission is looked up for each point, so a change by the speaker takes effect in the
    // middle of a stroke. A refused point is dropped, not kept for later.
    if (IsDrawEnabled())
        ClassroomWidget::OnInkboardPoint(point);
    else
        emit SigShowToast(QStringLiteral("主讲暂未允许书写白板"));
}

void StudentClassroomWidget::OnSuspendWidgetShow(int kind)
{
    // Kinds outside the range have no button to line up with and are ignored.
    if (kind < kToolPen || kind > kToolColor)
        return;
    // The colour button is a push button and the others are tool buttons from another getter; the
    // cast gives both branches one type.
    QWidget* button = kind == kToolColor ? static_cast<QWidget*>(tool_bar_->GetButton(kItemColor))
                                         : tool_bar_->GetToolButton(kind);
    // The button's position counts from its own parent, which lies below the title, so the title's
    // height is added. With the window at the top of the screen, a button at 96, a title of 55 and
    // an offset of 4, the picker goes to y 155, and x is the bar's width, 50.
    const int y = mapToGlobal(button->pos()).y();
    tool_bar_->GetSuspendWidget(kind)->move(tool_bar_->width(),
                                            y + GetTitleWidget()->height() + picker_offset_);
}

void StudentClassroomWidget::OnFinishCourse()
{
    // The finish button takes the window's ordinary way out and does nothing else of its own.
    OnExitClassroom();
}

// The picture depends on whether the pad is connected. It is passed for two places of the sheet,
// so these two look the same; the last picture does not depend on the connection.
void StudentClassroomWidget::OnHandWriteState(bool connected)
{
    const QString image = StudentImage(connected ? QStringLiteral("hand_write_check.png")
                                                 : QStringLiteral("hand_write_uncheck.png"));
    tool_bar_->GetCheckBox(kItemPenPad)
        ->setStyleSheet(FillStyleSheet(QSS_CHECKBOX_TOOL_BROWN,
                                       {kCheckBoxSide, kCheckBoxSide, image, image,
                                        StudentImage(QStringLiteral("hand_write_uncheck0.png"))}));
}

}  // namespace velqo
