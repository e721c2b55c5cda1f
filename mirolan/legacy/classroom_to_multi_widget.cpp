/*
 * Builds the student's classroom window and handles its clock, panels and closing. The constructor
 * loads the user and the roster, sets up signalling, and then runs InitWindow, which makes the
 * widgets before LayOut places them; the pen, media, tool and page steps follow. A one-second
 * timer feeds the lesson clock into the title bar. Notices that a user joined or went offline
 * arrive in event(), which updates the frame listed for that uid. The title bar's close request
 * asks the user first, while closeEvent leaves the channels and closes the text box and palettes.
 */
#include "mirolan/legacy/classroom_to_multi_widget.h"

#include "mirolan/legacy/suspend_widget.h"

#include "libbedrock/directory_manager.h"
#include "libuiparts/list_widget_item.h"
#include "libuiparts/message_functions.h"
#include "mirolan/board/paint_text.h"
#include "mirolan/classroom/wire/classroom_user_list.h"
#include "mirolan/constants/style_sheets.h"
#include "mirolan/session/user_manager.h"
#include "mirolan/window/title_widget.h"
#include "platform/rtcbridge/agora_manager.h"
#include "platform/rtcbridge/rtcbridge_event.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace velqo {

namespace {

// Width of the tool column and of each button in it, so the buttons fill the column from edge to
// edge.
constexpr int kToolWidth = 56;
// Shared by the side panel, the two frames in it and the toggles above it, which keeps their edges
// in line. The 300-pixel video frames and member rows do not follow it.
constexpr int kSidePanelWidth = 320;

// The full screen geometry, including the area a taskbar covers; 1366 x 768 when Qt reports no
// primary screen.
QSize ScreenSize()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize(1366, 768);
}

}  // namespace

ClassroomToMultiWidget::ClassroomToMultiWidget(const ClassRoomModuleInfo& info, QWidget* parent,
                                               rtcbridge::RtcBridgeSettings settings)
    : QDialog(parent),
      classroom_info_(info),
      settings_(std::move(settings)),
      clock_(kLessonSeconds),
      roster_(std::make_unique<ClassroomUserList>())
{
    // Has to precede InitWindow: BuildUserFrame puts the name and uid from user_info_ into the
    // member row.
    UserManager::GetInstance()->GetUserInfo(user_info_);
    AddLessonMembers(classroom_info_.agoraUsers_, roster_.get());
    // Added to the present flags instead of replacing them, so the window remains a dialog; title_
    // takes the place of the system's title bar.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    SetUpSignalling();
    // Comes before the other window steps, which then find the tool buttons, video frames and
    // toggle slot already made.
    InitWindow();
    InitPen();
    InitMediaWindow();
    BuildTools();
    BuildPages();
    ConnectFinishClass();
}

ClassroomToMultiWidget::~ClassroomToMultiWidget()
{
    // The signalling SDK's thread ends with the manager, so no notification
    // reaches a window that is going.
    agora_.reset();
    // closeEvent does this too, but a window can be deleted without ever getting a close event.
    ClosePalettes();
}

// Makes no new object: the window itself is the callback, so the pointer is good only as long as
// the window lives and must not be deleted through it.
rtcbridge::SignalingCallback* ClassroomToMultiWidget::CreateInstance()
{
    return static_cast<rtcbridge::SignalingCallbackImpl*>(this);
}

// Joins the two without adding a separator, so path brings its own leading slash, as in
// "/default/video/bk_video.png".
QString ClassroomToMultiWidget::Skin(const QString& path) const
{
    return DirectoryManagerImpl().GetSkinsDirPath() + path;
}

void ClassroomToMultiWidget::InitWindow()
{
    // Lets the type travel as an argument of queued connections, for which Qt must be able to copy
    // it by its registered name.
    qRegisterMetaType<InkboardStateNotify>("InkboardStateNotify");
    setMouseTracking(true);
    setWindowIcon(QIcon(Skin(QStringLiteral("/default/LoginForm/logo.png"))));
    setFixedSize(ScreenSize());

    BuildTitle();
    side_panel_ = BuildSidePanel();
    tool_column_ = BuildToolColumn();
    toggle_bar_ = BuildToggleBar();
    InitBoards();
    // Takes title_, toggle_bar_, tool_column_, side_panel_ and board_stack_ as they stand, so each
    // has to be set before this call.
    LayOut();
    StartClock();
    ConnectBoardSignals();

    pen_tool_->setEnabled(true);
    text_tool_->setEnabled(true);
    shape_tool_->setEnabled(true);
    eraser_tool_->setEnabled(true);
    clear_button_->setEnabled(true);
    // A hidden widget takes no room in a box layout, so the tool column closes up over its place.
    courseware_button_->hide();
}

void ClassroomToMultiWidget::BuildTitle()
{
    title_ = new TitleWidget(this);
    title_->SetDoubleClickEnabled(false);
    title_->SetFreeHeight(false);
    title_->SetMaximizeButtonVisible(false);
    title_->SetCloseButtonVisible(false);
    title_->SetMinimizeButtonVisible(false);
    // No page to reload in a classroom.
    title_->SetRefreshButtonVisible(false);
    title_->SetTitle(QStringLiteral("Mirolan - 学生"));
    // Turns on the tip, whose text OnTimerOut replaces each second.
    title_->ShowTip();
    connect(title_, &TitleWidget::WindowDoubleClickEvent, this, &ClassroomToMultiWidget::MaximizeWidget);
    connect(title_, &TitleWidget::MaximizeWidget, this, &ClassroomToMultiWidget::MaximizeWidget);
    connect(title_, &TitleWidget::MinimizeWidget, this, &ClassroomToMultiWidget::MinimizeWidget);
    connect(title_, &TitleWidget::CloseWidget, this, &ClassroomToMultiWidget::CloseWidget);
}

QFrame* ClassroomToMultiWidget::BuildSidePanel()
{
    auto* panel = new QFrame(this);
    // The style sheet selects by this name, which keeps the border off the frames nested inside.
    // Renaming one without the other drops the style with no error.
    panel->setObjectName(QStringLiteral("imframe"));
    panel->setMouseTracking(true);
    panel->setMaximumWidth(kSidePanelWidth);
    panel->setStyleSheet(
        QStringLiteral("QFrame#imframe {background:white;border:solid #E9E9E9; border-left-width:1px}"));
    auto* column = new QVBoxLayout(panel);
    // Makes the layout set the panel's maximum size from its contents, whose two frames are fixed
    // at kSidePanelWidth.
    column->setSizeConstraint(QLayout::SetMaximumSize);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    camera_frame_ = BuildCameraFrame();
    user_frame_ = BuildUserFrame();
    column->addWidget(camera_frame_);
    column->addWidget(user_frame_);
    // When OnChatShow hides the user frame, this takes the spare height and the camera frame stays
    // at the top.
    column->addStretch();
    return panel;
}

QFrame* ClassroomToMultiWidget::BuildCameraFrame()
{
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("cameraframe"));
    frame->setMouseTracking(true);
    frame->setFixedWidth(kSidePanelWidth);
    frame->setStyleSheet(
        QStringLiteral("QFrame#cameraframe{border:solid #E9E9E9; border-bottom-width:1px;}"));
    frame->setContentsMargins(0, 0, 0, 6);

    auto* header = new QFrame(frame);
    header->setObjectName(QStringLiteral("cameracloseframe"));
    header->setFixedHeight(35);
    header->setStyleSheet(QStringLiteral("border:solid #E9E9E9; border-bottom-width:1px;"));
    auto* label = new QLabel(QStringLiteral("视频"), header);
    // The header's sheet has no selector and therefore reaches its children as well; this takes
    // the border off the label again.
    label->setStyleSheet(QStringLiteral("border:none;"));
    auto* close = new QPushButton(header);
    close->setObjectName(QStringLiteral("cameraclose"));
    close->setFixedSize(16, 16);
    close->setCursor(Qt::PointingHandCursor);
    close->setStyleSheet(
        QSS_PUSHBUTTON_IMAGE_PRESSED.arg(Skin(QStringLiteral("/default/ClassRoom/close1.png")),
                                         Skin(QStringLiteral("/default/ClassRoom/close2.png"))));
    connect(close, &QPushButton::clicked, this, &ClassroomToMultiWidget::OnCloseCameraShow);
    auto* header_row = new QHBoxLayout(header);
    header_row->setContentsMargins(10, 0, 10, 0);
    header_row->addWidget(label);
    header_row->addStretch();
    header_row->addWidget(close);

    // The same picture that event() puts back when a user goes offline.
    const QString video_style =
        QSS_FRAME_BORDER_IMAGE.arg(Skin(QStringLiteral("/default/video/bk_video.png")));
    video_frame0_ = new QFrame(frame);
    video_frame1_ = new QFrame(frame);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(header);
    for (QFrame* video : {video_frame0_, video_frame1_}) {
        video->setMouseTracking(true);
        // In a frame 320 wide, a centred video of 300 leaves 10 pixels on either side.
        video->setFixedSize(300, 200);
        video->setStyleSheet(video_style);
        column->addWidget(video, 0, Qt::AlignHCenter);
    }
    return frame;
}

QFrame* ClassroomToMultiWidget::BuildUserFrame()
{
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("userframe"));
    frame->setMouseTracking(true);
    frame->setFixedWidth(kSidePanelWidth);

    member_list_ = new QListWidget(frame);
    member_list_->setStyleSheet(QStringLiteral(
        "QListWidget{border:none;}QListWidget::item{width:300px;height:70px;border:none;padding-left:8px;}"));
    member_list_->setFocusPolicy(Qt::NoFocus);
    auto* row = new ListWidgetItem(member_list_);
    QString head = QStringLiteral("default/ClassRoom/student.png");
    // fromStdString decodes UTF-8, so userName_ has to be in that encoding.
    QString name = QString::fromStdString(user_info_.userName_);
    row->SetHeadIcon(head);
    row->SetNameText(name);
    row->SetUID(QString::number(user_info_.agoraUid_));
    auto* item = new QListWidgetItem(member_list_);
    // The list asks the item, not the widget placed on it, for the size of a row.
    item->setSizeHint(QSize(300, 70));
    member_list_->setItemWidget(item, row);
    connect(row, &ListWidgetItem::CameraStateChanged, this, &ClassroomToMultiWidget::OnMemberCameraClicked);
    connect(row, &ListWidgetItem::MicStateChanged, this, &ClassroomToMultiWidget::OnMemberMicClicked);
    connect(member_list_, &QListWidget::itemDoubleClicked, this,
            &ClassroomToMultiWidget::OnMemberDoubleClicked);

    user_tabs_ = new QTabWidget(frame);
    user_tabs_->setUsesScrollButtons(false);
    user_tabs_->setStyleSheet(QSS_TABWIDGET);
    user_tabs_->addTab(member_list_, QStringLiteral("成员(1/6)"));
    user_tabs_->addTab(new QWidget(user_tabs_), QStringLiteral("消息"));
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(user_tabs_);
    return frame;
}

QFrame* ClassroomToMultiWidget::BuildToolColumn()
{
    auto* column_frame = new QFrame(this);
    column_frame->setObjectName(QStringLiteral("toolbarbox"));
    column_frame->setMouseTracking(true);
    column_frame->setFixedWidth(kToolWidth);
    column_frame->setStyleSheet(QStringLiteral("QFrame#toolbarbox {background: #585858;}"));
    auto* column = new QVBoxLayout(column_frame);
    column->setSpacing(1);
    column->setContentsMargins(0, 0, 0, 0);

    // Checking one tool unchecks the others. The push buttons made further down stay out of the
    // group, so clicking them leaves the chosen tool as it is.
    auto* tools = new QButtonGroup(column_frame);
    tools->setExclusive(true);
    // Expects three pictures per stem, such as DrawPoint1.png, DrawPoint2.png and DrawPoint3.png;
    // the first fills three of the five picture places in the sheet.
    auto tool = [&](const QString& stem) {
        auto* radio = new QRadioButton(column_frame);
        radio->setFixedSize(kToolWidth, 68);
        radio->setCursor(Qt::PointingHandCursor);
        const QString first = Skin(stem + QStringLiteral("1.png"));
        // Each single arg fills the lowest marker left: 56, then 68. The five paths go in with one
        // call, which does not search inserted text again, so a "%1" within a folder name stays
        // untouched.
        radio->setStyleSheet(QSS_RADIOBUTTON_STATES.arg(kToolWidth)
                                 .arg(68)
                                 .arg(first, Skin(stem + QStringLiteral("2.png")), first,
                                      Skin(stem + QStringLiteral("3.png")), first));
        tools->addButton(radio);
        column->addWidget(radio);
        return radio;
    };
    pen_tool_ = tool(QStringLiteral("/default/ClassRoom/DrawPoint"));
    text_tool_ = tool(QStringLiteral("/default/ClassRoom/DrawText"));
    shape_tool_ = tool(QStringLiteral("/default/ClassRoom/Shape"));
    eraser_tool_ = tool(QStringLiteral("/default/ClassRoom/EraserPoint"));
    // An exclusive group starts with nothing checked, so the first tool is chosen here.
    pen_tool_->setChecked(true);

    // Unlike the tool helper, this leaves placing to the code below, where a stretch pushes the
    // mute and finish buttons to the bottom. Two pictures cover the four states of the sheet.
    auto button = [&](const QString& stem, int height) {
        auto* push = new QPushButton(column_frame);
        push->setFixedSize(kToolWidth, height);
        push->setCursor(Qt::PointingHandCursor);
        push->setFocusPolicy(Qt::NoFocus);
        const QString first = Skin(stem + QStringLiteral("1.png"));
        push->setStyleSheet(
            QSS_PUSHBUTTON_4STATE.arg(first, Skin(stem + QStringLiteral("2.png")), first, first));
        return push;
    };
    clear_button_ = button(QStringLiteral("/default/ClassRoom/ClearScreen"), 68);
    courseware_button_ = button(QStringLiteral("/default/ClassRoom/SelectCourseware"), 68);
    connect(courseware_button_, &QPushButton::clicked, this, &ClassroomToMultiWidget::OnOpenfileTriggered);
    all_mute_button_ = button(QStringLiteral("/default/ClassRoom/AllMute"), 62);
    finish_button_ = button(QStringLiteral("/default/ClassRoom/FinishClass"), 62);
    column->addWidget(clear_button_);
    column->addWidget(courseware_button_);
    column->addStretch();
    column->addWidget(all_mute_button_);
    column->addWidget(finish_button_);
    return column_frame;
}

QFrame* ClassroomToMultiWidget::BuildToggleBar()
{
    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("tabbarframe"));
    bar->setMouseTracking(true);
    bar->setFixedHeight(40);
    bar->setStyleSheet(QStringLiteral(
        "QFrame#tabbarframe{background:white;border: solid #E9E9E9;border-top-width:1px;border-bottom-width:1px;}"));
    auto check = [&](const QString& unchecked, const QString& checked) {
        auto* box = new QCheckBox(bar);
        box->setFixedSize(52, 18);
        // Matches the camera and user frames, neither of which is hidden while the window is
        // built.
        box->setChecked(true);
        box->setCursor(Qt::PointingHandCursor);
        box->setFocusPolicy(Qt::NoFocus);
        box->setStyleSheet(
            QSS_CHECKBOX_RED_HOVER.arg(52).arg(18).arg(Skin(unchecked), Skin(checked), Skin(unchecked)));
        return box;
    };
    camera_check_ = check(QStringLiteral("/default/ClassRoom/video1.png"),
                          QStringLiteral("/default/ClassRoom/video2.png"));
    chat_check_ =
        check(QStringLiteral("/default/ClassRoom/chat1.png"), QStringLiteral("/default/ClassRoom/chat2.png"));
    // The signal carries the new checked state, which the slots use directly as the visibility of
    // their frame.
    connect(camera_check_, &QCheckBox::clicked, this, &ClassroomToMultiWidget::OnCameraShow);
    connect(chat_check_, &QCheckBox::clicked, this, &ClassroomToMultiWidget::OnChatShow);

    auto* toggles = new QFrame(bar);
    // As wide as the side panel and last in a row without a right margin, so the two checkboxes
    // sit centred above that panel.
    toggles->setFixedWidth(kSidePanelWidth);
    auto* toggle_row = new QHBoxLayout(toggles);
    toggle_row->setSpacing(20);
    toggle_row->setContentsMargins(6, 6, 6, 6);
    toggle_row->addStretch();
    toggle_row->addWidget(camera_check_);
    toggle_row->addWidget(chat_check_);
    toggle_row->addStretch();

    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(58, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch();
    // Holds the page row.
    toggle_slot_ = new QFrame(bar);
    row->addWidget(toggle_slot_);
    row->addWidget(toggles);
    return bar;
}

void ClassroomToMultiWidget::LayOut()
{
    // Made without a parent: addLayout below passes it to the content row, and that row to the
    // window's own layout, which then own them.
    auto* board_column = new QVBoxLayout;
    board_column->setSpacing(5);
    board_column->setContentsMargins(5, 5, 5, 5);
    board_column->addWidget(board_stack_);

    auto* content = new QHBoxLayout;
    content->setSpacing(0);
    content->setContentsMargins(0, 0, 0, 0);
    content->addWidget(tool_column_, 0, Qt::AlignLeft);
    content->addLayout(board_column);
    content->addWidget(side_panel_);

    auto* window = new QVBoxLayout(this);
    window->setContentsMargins(1, 1, 1, 1);
    window->setSpacing(0);
    window->addWidget(title_, 0, Qt::AlignTop);
    window->addWidget(toggle_bar_);
    window->addLayout(content);
}

void ClassroomToMultiWidget::StartClock()
{
    lesson_timer_ = new QTimer(this);
    lesson_timer_->setInterval(1000);
    // OnTimerOut writes to title_, which BuildTitle has made by this time. As a child of the
    // window the timer goes with it, so no tick comes after.
    connect(lesson_timer_, &QTimer::timeout, this, &ClassroomToMultiWidget::OnTimerOut);
    lesson_timer_->start();
}

// Runs after InitWindow, so code called from there does not yet see this pen or draw mode in
// paint_context_.
void ClassroomToMultiWidget::InitPen()
{
    paint_context_.pen = QPen(QBrush(Qt::black), 3, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
    paint_context_.draw_mode = "01";
}

// showNormal also restores a minimized window. It comes first because a window that is not visible
// cannot be activated; the system may still refuse the focus.
void ClassroomToMultiWidget::showWidget()
{
    showNormal();
    raise();
    activateWindow();
}

void ClassroomToMultiWidget::MinimizeWidget()
{
    showMinimized();
}

void ClassroomToMultiWidget::MaximizeWidget()
{
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

void ClassroomToMultiWidget::CloseWidget()
{
    // Only a Yes leaves the classroom; with another answer the window stays as it was.
    if (showQuestion(this, QStringLiteral("确定要退出教室么?"), QString(), QString(), 0) == QMessageBox::Yes)
        LeaveClassroom();
}

void ClassroomToMultiWidget::OnTimerOut()
{
    title_->SetTipText(clock_.Tick());
}

void ClassroomToMultiWidget::OnChatShow(bool show)
{
    user_frame_->setVisible(show);
}

void ClassroomToMultiWidget::OnCameraShow(bool show)
{
    camera_frame_->setVisible(show);
}

void ClassroomToMultiWidget::OnCloseCameraShow()
{
    // setChecked does not emit clicked, so OnCameraShow is not called and the frame has to be
    // hidden here as well.
    camera_check_->setChecked(false);
    camera_frame_->hide();
}

void ClassroomToMultiWidget::OnOpenfileTriggered() {}

void ClassroomToMultiWidget::closeWBPenConnect() {}

void ClassroomToMultiWidget::OnHandwritePoint(pen_info) {}

void ClassroomToMultiWidget::OnMemberDoubleClicked(QListWidgetItem*) {}

void ClassroomToMultiWidget::OnMemberCameraClicked(bool, QString) {}

void ClassroomToMultiWidget::OnMemberMicClicked(bool, QString) {}

void ClassroomToMultiWidget::CloseTextBox()
{
    if (!text_box_)
        return;
    text_box_->close();
    // Deferred, so a handler of the box that led here can still finish. Clearing the pointer makes
    // a second call return at the check above, even before the box is freed.
    text_box_->deleteLater();
    text_box_ = nullptr;
}

// Handles the two user messages itself and passes other events to QDialog, without which painting,
// input and closing would stop working.
bool ClassroomToMultiWidget::event(QEvent* event)
{
    const int message = rtcbridge::RtcBridgeEvent::MessageOf(event);
    if (message == rtcbridge::RtcBridgeEvent::kUserJoined ||
        message == rtcbridge::RtcBridgeEvent::kUserOffline) {
        // The cast rests on the test above: only a bridge event yields one of these two messages.
        // A uid without a frame changes nothing, yet the event counts as handled.
        const auto found = video_frames_.find(static_cast<rtcbridge::RtcBridgeEvent*>(event)->Uid());
        if (found != video_frames_.end()) {
            // Joining makes the frame visible; going offline leaves it visible and only resets its
            // background picture.
            if (message == rtcbridge::RtcBridgeEvent::kUserJoined)
                found->second->show();
            else
                found->second->setStyleSheet(
                    QSS_FRAME_BORDER_IMAGE.arg(Skin(QStringLiteral("/default/video/bk_video.png"))));
        }
        return true;
    }
    return QDialog::event(event);
}

// Cleans up before the base class, whose closeEvent rejects a visible dialog. The destructor calls
// ClosePalettes again, so that method has to bear a second call.
void ClassroomToMultiWidget::closeEvent(QCloseEvent* event)
{
    LeaveChannels();
    CloseTextBox();
    ClosePalettes();
    QDialog::closeEvent(event);
}

void ClassroomToMultiWidget::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // QDialog would reject the dialog on Escape and press its default button on Return or
            // Enter. Going straight to QWidget skips that, so a stray Escape does not dismiss the
            // classroom without the question in CloseWidget.
            QWidget::keyPressEvent(event);
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

}  // namespace velqo
