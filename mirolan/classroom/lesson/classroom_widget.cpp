/*
 * Builds the lesson window around a paint board and stands between its child widgets and the
 * presenter. InitializeWindow must run first: it makes the children, wires their signals and sizes
 * the board, and many view operations do nothing while their child is null. Data runs two ways:
 * the presenter calls the view operations to change tiles, pages and buttons, and the slots turn
 * clicks, strokes and pen samples into presenter calls. Slots that need the presenter look it up
 * when they run and do without it when there is none. The device test is the one long-running
 * path; closing_ and device_test_result_due_ decide what still happens once it ends.
 */
#include "mirolan/classroom/lesson/classroom_widget.h"

#include "libuiparts/courseware_thumbnail_with_menu.h"
#include "libuiparts/message_functions.h"
#include "libuiparts/shared_toast.h"
#include "libuiparts/thumbnail_item.h"
#include "mirolan/board/page_image.h"
#include "mirolan/board/paint_area.h"
#include "mirolan/board/paint_widget.h"
#include "mirolan/classroom/lesson/classroom_presenter.h"
#include "mirolan/classroom/widgets/chat_widget.h"
#include "mirolan/classroom/widgets/classroom_title_widget.h"
#include "mirolan/classroom/widgets/classroom_video_chat_widget_ex.h"
#include "mirolan/classroom/protocol/coursewares_manager.h"
#include "mirolan/classroom/widgets/pagination_bar_widget.h"
#include "mirolan/classroom/widgets/tool_bar_widget.h"
#include "mirolan/classroom/widgets/white_board_bar_widget.h"
#include "mirolan/constants/style_sheet_fill.h"
#include "mirolan/constants/style_sheets.h"
#include "mirolan/devicetest/device_test_widget_ex.h"
#include "mirolan/session/role_window_icon.h"
#include "mirolan/session/user_manager.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <glog/logging.h>

#include <limits>

namespace velqo {

namespace {

// Compared with the session's role in InitUI to choose between the two video panels.
constexpr int kTeacherRole = 0;
// Fixed height in pixels for a thumbnail; ScaleThumbnail derives the width from it.
constexpr int kThumbnailHeight = 80;
constexpr int kRepaintDelayMs = 1000;
constexpr int kToastSeconds = 2;
// Serves GetCourseImageCount twice, as the start value of the looked-up index and as its upper
// bound, so accepted sections are 0, 1 and 2.
constexpr int kMaxThumbnailSections = 3;

// QRect::right() and bottom() name the last pixel inside the rectangle, hence the +1: left 0 and
// right 1919 make a width of 1920.
QSize ScreenSize(const QRect& geometry)
{
    return QSize(geometry.right() - geometry.left() + 1, geometry.bottom() - geometry.top() + 1);
}

QPixmap ScaleThumbnail(const QPixmap& source)
{
    // A null pixmap has height 0, which would be the divisor below.
    if (source.isNull())
        return source;
    // The height becomes 80 and the width follows in proportion: a 1600 x 900 picture gets a
    // factor of about 0.089 and a width of 142, the fraction being cut off.
    const float factor = static_cast<float>(kThumbnailHeight) / static_cast<float>(source.height());
    const int width = static_cast<int>(static_cast<float>(source.width()) * factor);
    // The width already keeps the proportions, so Qt is told to take both numbers as they are.
    return source.scaled(width, kThumbnailHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

AbstractClassroomWidget::AbstractClassroomWidget(QWidget* parent) : Widget(parent) {}

// Only prepares the bare window; the children come with InitializeWindow. The two types are
// registered here because queued signals have to copy their arguments, and Qt can do that only for
// types its meta-type system knows.
ClassroomWidget::ClassroomWidget(QWidget* parent) : AbstractClassroomWidget(parent)
{
    RegisterPenInfoMetaType();
    qRegisterMetaType<InkboardStateNotify>("InkboardStateNotify");
    // Without a system frame, minimizing and closing are offered by the title widget, whose
    // signals InitConnect wires up.
    setWindowFlags(windowFlags() | Qt::Window | Qt::FramelessWindowHint);
    setAutoFillBackground(true);
    setAttribute(Qt::WA_Mapped);
}

ClassroomWidget::~ClassroomWidget() = default;

// What the screen leaves for the board once the other columns are taken off. With a screen of
// 1920, a side panel of 300, a tool bar of 60 and a left column of 160, the board gets 1400. There
// is no lower limit, so columns wider than the screen give a negative width.
int ClassroomWidget::BoardWidthFor(int screen_width, int side_panel_width, int tool_bar_width, int left_width)
{
    return screen_width - side_panel_width - tool_bar_width - left_width;
}

// The height always follows from the width through kBoardRatio, with the fraction cut off. Both
// sizing paths use this function, so boards of equal width get equal height, which
// IsBlankBoardShown relies on when it compares sizes.
int ClassroomWidget::BoardHeightFor(int board_width)
{
    return static_cast<int>(static_cast<float>(board_width) * kBoardRatio);
}

// Sizes the board for a layout without the left column, hence the 0 passed as left width. It uses
// the video panel and the paint area unchecked, so InitializeWindow must have run. The stored size
// and the paint area are changed together, because IsBlankBoardShown compares the two.
QSize ClassroomWidget::FitBoardBeside(int tool_bar_width)
{
    const int screen_width = QGuiApplication::primaryScreen()->geometry().width();
    const int width = BoardWidthFor(screen_width, GetVideoChatWidget()->width(), tool_bar_width, 0);
    const int height = BoardHeightFor(width);
    SetBoardWidth(width);
    SetBoardHeight(height);
    GetPaintArea()->resize(width, height);
    GetPaintArea()->SetBoardSize(width, height);
    return {width, height};
}

// Turns two successive pen samples into one action: 0 is a raised pen staying up, 1 a press, 2 a
// release and 3 a pen held down. Samples with down = 0, 1, 1, 0 after a raised pen give 0, 1, 3,
// 2. The caller keeps last between calls, and it is updated here.
int ClassroomWidget::GetPenAction(const pen_info& sample, bool inside, pen_info& last)
{
    // Leaving the layer counts as a release whatever the pen does, and last.down is cleared. A pen
    // that comes back still pressed therefore yields 1 again and begins a new stroke.
    if (!inside) {
        last.down = 0;
        return 2;
    }
    // The new state is worth 1 and the previous one 2, so the sum tells all four transitions
    // apart.
    const int action = (sample.down != 0 ? 1 : 0) + 2 * (last.down != 0 ? 1 : 0);
    last = sample;
    return action;
}

QString ClassroomWidget::GetSkinsDirPath()
{
    return AbstractClassroomWidget::GetSkinsDirPath() + QStringLiteral("/default/ClassRoom");
}

bool ClassroomWidget::InitializeWindow()
{
    // The board doubles as the mark that the window is built. A second call has to stop here, or
    // InitUI would make a second set of widgets and InitConnect would wire it up.
    if (board_)
        return true;
    // The order matters: InitConnect needs the widgets InitUI makes, and InitBoardSize reads the
    // widths of the video panel and the tool bar.
    InitUI();
    InitConnect();
    InitBoardSize();
    return true;
}

void ClassroomWidget::InitUI()
{
    // The window takes the area left free by the task bar, while InitBoardSize works from the
    // whole screen's geometry.
    setFixedSize(ScreenSize(QGuiApplication::primaryScreen()->availableGeometry()));
    setWindowIcon(GetRoleWindowIcon());

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* content = new QFrame(this);
    content->setContentsMargins(0, 0, 0, 0);
    auto* content_layout = new QVBoxLayout(content);
    content_layout->setContentsMargins(0, 0, 0, 0);
    content_layout->setSpacing(0);

    board_ = new PaintArea(this);
    tool_bar_ = new ToolBarWidget(this);
    title_ = new ClassroomTitleWidget(this);
    title_->setCursor(Qt::ArrowCursor);
    // The presenter is not set yet: the session's role decides the panel.
    if (UserManager::GetInstance()->GetRole() == kTeacherRole)
        video_chat_ = new TeacherClassroomVideoChatWidget(this);
    else
        video_chat_ = new ClassroomVideoChatWidgetEx(this);
    video_chat_->InitUI();
    // The limit counts the open coursewares with the whiteboards.
    tab_bar_ = new WhiteBoardBarWidget(
        this, BoardCounts{[] { return CoursewaresManager::GetInstance()->GetMaxWhiteBoardCount(); },
                          [] { return CoursewaresManager::GetInstance()->GetOpenCount(); }});
    page_bar_ = new PaginationBarWidget(this);
    title_->GetRemoteAssistButton()->hide();

    BuildNoCoursewareFrame();
    // Made without a parent; Qt gives it one when the layout holding it is added to the content's
    // layout, and from then on the window's widget tree owns it.
    thumbnails_ = new CoursewareThumbnailWithMenu(nullptr);
    thumbnails_->setFixedWidth(kLeftColumnWidth);
    auto* left_column = new QVBoxLayout;
    left_column->setSpacing(0);
    left_column->setContentsMargins(0, 0, 0, 0);
    left_column->addWidget(no_courseware_frame_);
    left_column->addWidget(thumbnails_);
    // The placeholder frame and the thumbnails share the left column and take turns.
    // AddCoursewareItem swaps to the thumbnails, ShowEmptyCoursewareArea swaps back.
    thumbnails_->hide();

    auto* board_column = new QVBoxLayout;
    board_column->setContentsMargins(0, 0, 0, 0);
    board_column->setSpacing(0);
    board_column->addWidget(tab_bar_, 0, Qt::AlignTop);
    board_column->addWidget(board_);
    board_column->addWidget(page_bar_, 0, Qt::AlignBottom);

    // Left to right: courseware column, board, tool bar, video panel. BoardWidthFor takes off the
    // widths of the three neighbours, so a further column in this row must be subtracted there as
    // well.
    row_layout_ = new QHBoxLayout;
    row_layout_->setContentsMargins(0, 0, 0, 0);
    row_layout_->addLayout(left_column);
    row_layout_->addLayout(board_column);
    row_layout_->addWidget(tool_bar_);
    row_layout_->addWidget(video_chat_);
    content_layout->addLayout(row_layout_);

    outer->addWidget(title_);
    outer->addWidget(content);
}

// Builds the left column's placeholder for a lesson without courseware: a button to open one, a
// picture and a hint. The frame has the same fixed width as the thumbnails, so swapping them
// leaves the board's width alone.
void ClassroomWidget::BuildNoCoursewareFrame()
{
    const QString skins = GetSkinsDirPath();
    no_courseware_frame_ = new QFrame(this);
    no_courseware_frame_->setFixedWidth(kLeftColumnWidth);
    no_courseware_frame_->setContentsMargins(0, 0, 0, 0);
    no_courseware_frame_->setStyleSheet(QStringLiteral("background-color:#f8f8f8;"));
    auto* layout = new QVBoxLayout(no_courseware_frame_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    open_courseware_button_ = new QPushButton(no_courseware_frame_);
    open_courseware_button_->setFixedSize(kLeftColumnWidth, 40);
    // The disabled look takes the same picture: a placeholder left in the
    // sheet would make Qt drop the whole sheet.
    const QString open_image = skins + QStringLiteral("/classroom_v2/open_course.png");
    open_courseware_button_->setStyleSheet(
        FillStyleSheet(QSS_PUSHBUTTON_TOOL_DARK, {open_image, open_image}));
    layout->addWidget(open_courseware_button_);
    layout->addSpacing(96);

    smile_label_ = new QLabel(no_courseware_frame_);
    smile_label_->setFixedSize(37, 42);
    smile_label_->setStyleSheet(FillStyleSheet(
        QStringLiteral("QLabel {  border:none;  background-color:#f8f8f8;  border-image: url(%1);}"),
        {skins + QStringLiteral("/classroom_v2/smile.png")}));
    layout->addWidget(smile_label_, 0, Qt::AlignHCenter);
    layout->addSpacing(16);

    no_courseware_text_ = new QLabel(no_courseware_frame_);
    QFont font(QStringLiteral("Microsoft Yahei"));
    font.setPixelSize(12);
    no_courseware_text_->setFont(font);
    // The <br> tags make QLabel take the text as rich text. The lines are broken by hand to suit
    // the narrow column, so a changed text needs its breaks set anew.
    no_courseware_text_->setText(QStringLiteral(
        "您暂时没有上传本节课需<br>要的课件,请点击【打开<br>课件】按钮或【文档】按<br>钮上传课件"));
    layout->addWidget(no_courseware_text_, 0, Qt::AlignHCenter);
    layout->addStretch();
}

// Wires the children to the slots. It must run once per window, since these connections, made a
// second time, would call their slots twice for one signal.
void ClassroomWidget::InitConnect()
{
    using Self = ClassroomWidget;
    connect(tool_bar_, &ToolBarWidget::sigOpenCourseware, this, &Self::OnShowCoursewareWidget);
    connect(tool_bar_, &ToolBarWidget::sigClearScreen, this, &Self::OnClearAllDraw);
    connect(tool_bar_, &ToolBarWidget::sigUploadPicture, this, &Self::OnShowUploadPictureWidget);
    connect(tool_bar_, &ToolBarWidget::sigDelayCourse, this, &Self::OnShowDelayCourseWidget);
    connect(tool_bar_, &ToolBarWidget::sigAllowDrawState, this, &Self::OnAllowDraw);
    // Finished text takes the same way as a finished stroke: OnMouseUp fetches the board's last
    // own item and sends it.
    connect(tool_bar_, &ToolBarWidget::SigDrawText, this, &Self::OnMouseUp);
    connect(board_, &PaintArea::sigMouseUp, this, &Self::OnMouseUp);
    connect(board_, &PaintArea::SigWheelEvent, this, &Self::OnSlotWheelEvent);
    connect(title_, &ClassroomTitleWidget::SigCloseWidget, this, &Self::OnCloseWindow);
    connect(title_, &ClassroomTitleWidget::SigMinimizeWidget, this, &Self::showMinimized);
    connect(title_, &ClassroomTitleWidget::SigExitClassroom, this, &Self::OnExitClassroom);
    connect(title_, &ClassroomTitleWidget::SigLockScreen, this, &Self::OnLockScreen);
    // Queued, so the test starts from the event loop after the title widget's own handler has
    // returned. RunDeviceTest waits in ShowWidget while a test runs, and a direct call would hold
    // that handler up as long.
    connect(title_, &ClassroomTitleWidget::SigDeviceTest, this, qOverload<bool>(&Self::OnDeviceTest),
            Qt::QueuedConnection);
    connect(title_, &ClassroomTitleWidget::SigRemoteAssist, this, &Self::OnRequestRemoteAssit);
    connect(video_chat_, &ClassroomVideoChatWidget::SigOpenCamera, this, &Self::OnOpenCamera);
    connect(video_chat_, &ClassroomVideoChatWidget::SigOpenMicphone, this, &Self::OnOpenMicphone);
    // A second receiver for the minimize signal: the window minimizes itself, and the video panel
    // is told separately.
    connect(title_, &ClassroomTitleWidget::SigMinimizeWidget, video_chat_,
            &ClassroomVideoChatWidget::OnMinimizeWidget);
    connect(video_chat_, &ClassroomVideoChatWidget::SigSendChatMessage, this, &Self::OnSendChatMessage);
    connect(tool_bar_, &ToolBarWidget::sigRequestSpeaker, this, &Self::OnRequestSpeaker);
    connect(tool_bar_, &ToolBarWidget::sigHandWriteState, this, &Self::OnSetInkboardConnect);
    connect(tool_bar_, &ToolBarWidget::sigCourseId, this, &Self::OnOpenCourseware);
    connect(page_bar_, &PaginationBarWidget::sigPageChanged, this, qOverload<int>(&Self::OnShowImage));
    connect(tab_bar_, &WhiteBoardBarWidget::SigIndexChanged, this, &Self::OnBoardClicked);
    connect(tab_bar_, &WhiteBoardBarWidget::SigIndexClose, this, &Self::OnBoardCloseClicked);
    connect(tab_bar_, &WhiteBoardBarWidget::SigCreateBoard, this, &Self::OnCreateBoard);
    connect(tab_bar_, &WhiteBoardBarWidget::SigCreateBoardLimite, this, &Self::OnCreateBoardLimite);
    connect(this, &Self::SigInkboardState, this, &Self::OnInkboardState);
    // Always queued, even within one thread: a point sent on by PassToUiThread is handled later by
    // the window's own event loop, never in the thread that emitted it.
    connect(this, &Self::SigInkboardPoint, this, &Self::OnInkboardPoint, Qt::QueuedConnection);
    connect(this, &Self::SigShowToast, this, &Self::OnShowToast);
    connect(open_courseware_button_, &QPushButton::clicked, this, &Self::OnShowCoursewareWidget);
    connect(thumbnails_, &CoursewareThumbnail::SigTurnPage, this, &Self::OnTurnPage);
    connect(thumbnails_, qOverload<const QString&>(&CoursewareThumbnail::SigCoursewareClicked), this,
            &Self::OnCoursewareClicked);
    connect(thumbnails_, &CoursewareThumbnail::SigScrollbarMaxSize, this, &Self::OnStartPreLoadCourseImage);
    connect(thumbnails_, &CoursewareThumbnailWithMenu::RemoveCoursewareMenuItem, this,
            &Self::OnRemoveCoursewareMenuItem);
    connect(this, &Self::SigSelectDrawPen, this, &Self::OnSlotSelectDrawPen);
}

// Sets the size of a blank board from the screen and the columns beside it. These stored numbers
// are later used for new whiteboards, for ResetBoardSize and as the yardstick in
// IsBlankBoardShown.
void ClassroomWidget::InitBoardSize()
{
    const QSize screen = ScreenSize(QGuiApplication::primaryScreen()->geometry());
    board_width_ = BoardWidthFor(screen.width(), video_chat_->width(), tool_bar_->width(), kLeftColumnWidth);
    board_height_ = BoardHeightFor(board_width_);
    board_->SetBoardSize(board_width_, board_height_);
    tool_bar_->SetPaintArea(board_);
}

// Gives null both when no presenter is set and when the one set is of another class, so callers
// test the result before using it.
ClassroomPresenter* ClassroomWidget::Presenter()
{
    return qobject_cast<ClassroomPresenter*>(GetPresenter());
}

// ---- view operations -------------------------------------------------

void ClassroomWidget::SetRemainTimeText(QString text)
{
    if (title_)
        title_->SetRemainTimeText(text);
}

void ClassroomWidget::SetLockScreenChecked(bool checked)
{
    if (title_)
        title_->GetLockScreenCheckBox()->setChecked(checked);
}

DeviceTestWidgetEx* ClassroomWidget::GetDeviceTestWidget()
{
    return device_test_;
}

void ClassroomWidget::SetDeviceTestWidget(DeviceTestWidgetEx* widget)
{
    device_test_ = widget;
}

DeviceTestWidgetEx* ClassroomWidget::StoredDeviceTestWidget() const
{
    return device_test_;
}

PaintArea* ClassroomWidget::GetPaintArea()
{
    return board_;
}

// Reports the size kept for blank boards, not the size of the courseware page that may be on show.
void ClassroomWidget::GetBoardSize(int& width, int& height)
{
    width = board_width_;
    height = board_height_;
}

bool ClassroomWidget::IsDrawEnabled()
{
    return board_ && board_->GetPaintWidget()->isEnabled();
}

// Switches drawing on the paint layer alone; the tool bar, tabs and thumbnails are switched by
// SetBoardOperateEnable.
void ClassroomWidget::SetDrawEnable(bool enable)
{
    if (!board_)
        return;
    if (!enable) {
        // A stroke under way is finished where it stands, so it is filed and
        // sent rather than left hanging.
        if (board_->GetMouseStatusFlag())
            board_->MouseReleaseEvent(board_->GetLastPoint());
        board_->SetMouseStatusFlag(false);
    }
    // Comes last: a disabled widget gets no mouse events, so a stroke still open at this point
    // would never see its release.
    board_->GetPaintWidget()->setEnabled(enable);
}

void ClassroomWidget::SetBoardOperateEnable(bool enable)
{
    // InitUI makes all the controls below together, so one check covers them.
    if (!tool_bar_)
        return;
    tool_bar_->SetToolsEnabled(enable);
    open_courseware_button_->setEnabled(enable);
    tab_bar_->setEnabled(enable);
    page_bar_->setEnabled(enable);
    thumbnails_->setEnabled(enable);
}

void ClassroomWidget::SetToolBarDrawEnable(bool enable)
{
    if (tool_bar_)
        tool_bar_->SetToolsEnabled(enable);
}

void ClassroomWidget::SetAllowDrawChecked(bool checked)
{
    if (tool_bar_)
        tool_bar_->GetCheckBox(kItemAllowDraw)->setChecked(checked);
}

// State 3 alone is shown as connected; any other value turns the tool bar's mark off.
void ClassroomWidget::UpdateInkboardState(const InkboardStateNotify& state)
{
    if (tool_bar_)
        tool_bar_->SetHandWriteConnected(state.state == 3);
}

void ClassroomWidget::ShowCourseImage(QString path)
{
    if (!board_)
        return;
    // A courseware page is the board shown: no whiteboard tab is.
    if (tab_bar_)
        tab_bar_->ClearChecked();
    // The previous page's strokes are cleared before the new picture is loaded, so they do not
    // stay over a page they do not belong to.
    board_->ClearAllDraw();
    board_->LoadBoardImage(path);
    board_->SetScrollPercent(0);
}

void ClassroomWidget::ResetBoardSize()
{
    if (board_)
        board_->SetBoardSize(board_width_, board_height_);
}

void ClassroomWidget::SetPageCount(int count)
{
    // Page numbers in the bar count from 1, so a new count starts on its first page. Elsewhere
    // SetPage(0, 0) stands for no courseware page at all.
    if (page_bar_)
        page_bar_->SetPage(count, 1);
}

void ClassroomWidget::SetPage(int count, int current)
{
    if (page_bar_)
        page_bar_->SetPage(count, current);
}

void ClassroomWidget::AddCoursewareItem(QString id, QString name)
{
    // With thumbnails switched off nothing is listed and the placeholder keeps its place.
    if (!thumbnail_enabled_ || !thumbnails_)
        return;
    thumbnails_->show();
    thumbnails_->AddCourseware(name, id);
    no_courseware_frame_->hide();
}

void ClassroomWidget::AddCourseImage(const std::string& courseware_id, int page, const QString& image)
{
    // Keyed by the page: every page starts with the same placeholder
    // picture, and a page listed already is not added again.
    if (thumbnail_enabled_ && thumbnails_)
        thumbnails_->AddCoursewarePage(QString::fromStdString(courseware_id), image, QString::number(page));
}

// Gives the number of pages listed for a courseware, or -1 when it has no section. SetCourseImage
// depends on that -1: even page 0 is not below it, so pictures for an unknown courseware are
// dropped.
int ClassroomWidget::GetCourseImageCount(const std::string& courseware_id)
{
    if (!thumbnails_)
        return -1;
    // Starts at a rejected value, so a lookup that leaves it untouched fails the range check
    // below.
    int index = kMaxThumbnailSections;
    Section* section = thumbnails_->LookupSectionByCoursewareId(QString::fromStdString(courseware_id), index);
    if (!section || index >= kMaxThumbnailSections)
        return -1;
    return section->GetSlideSize();
}

void ClassroomWidget::SetCourseImage(QString courseware_id, int page, QString image_path)
{
    // Pages count from 0 here: with 12 pages listed, 0 to 11 get a picture and 12 is refused. The
    // page must have been listed through AddCourseImage first.
    if (!thumbnail_enabled_ || !thumbnails_ || page >= GetCourseImageCount(courseware_id.toStdString()))
        return;
    thumbnails_->SetCoursewarePageImage(courseware_id, page,
                                        ScaleThumbnail(QPixmap::fromImage(ReadPageImage(image_path))));
}

// Takes the thumbnail from the board as it stands now, so it must be called while the page
// concerned is still the one shown. An empty picture or an unknown courseware leaves the old
// thumbnail in place.
void ClassroomWidget::UpdatePageThumbnail(QString courseware_id, int page)
{
    if (!board_)
        return;
    const QPixmap picture = board_->GetBoardPixmap();
    int index = -1;
    if (!picture.isNull() && thumbnails_->LookupSectionByCoursewareId(courseware_id, index))
        thumbnails_->SetSlideImage(index, page, ScaleThumbnail(picture));
}

void ClassroomWidget::SetCoursewareName(QString id, QString name)
{
    if (!thumbnail_enabled_ || !thumbnails_)
        return;
    int index = -1;
    if (thumbnails_->LookupSectionByCoursewareId(id, index))
        thumbnails_->setItemText(index, name);
}

// Despite the name, the index goes to SetCheckSelected, which the page slots call with a page
// counted from 0.
void ClassroomWidget::SetCoursewareSelected(int index)
{
    if (thumbnail_enabled_ && thumbnails_)
        thumbnails_->SetCheckSelected(index);
}

void ClassroomWidget::SelectCoursewarePage(QString id, int page)
{
    if (!thumbnail_enabled_ || !thumbnails_)
        return;
    int index = -1;
    if (!thumbnails_->LookupSectionByCoursewareId(id, index))
        return;
    // SetCheckSelected takes a page but no courseware, so the right section has to be opened
    // before the page is marked.
    thumbnails_->setCurrentIndex(index);
    thumbnails_->SetCheckSelected(page);
}

void ClassroomWidget::RemoveCourseware(QString id)
{
    if (thumbnails_)
        thumbnails_->RemoveCourseware(id);
}

void ClassroomWidget::RemoveWhiteBoard(int index)
{
    if (!tab_bar_)
        return;
    tab_bar_->ShowBoards({0, 1}, 0);
    // Takes the same way as a click on the tab's close button, so the presenter, the thumbnails
    // and the enabled state of the board follow alike.
    OnBoardCloseClicked(index);
}

void ClassroomWidget::ShowWhiteBoardTab(int index)
{
    if (!tab_bar_)
        return;
    // The wanted board goes first, then those already visible in rising order. With boards 0 and 2
    // visible, asking for 1 gives 1, 0, 2, and the second argument of ShowBoards names the one to
    // select.
    std::vector<int> shown{index};
    for (int id = 0; id < tab_bar_->GetBoardCount(); ++id)
        if (id != index && tab_bar_->IsBoardVisible(id))
            shown.push_back(id);
    tab_bar_->ShowBoards(shown, index);
    // As a click on the tab: no courseware page is shown.
    if (page_bar_)
        page_bar_->SetPage(0, 0);
    if (thumbnails_)
        thumbnails_->SetUncheckSelected();
    if (board_)
        board_->setEnabled(true);
}

// Sets a flag only; what is on show stays. The methods that list, rename or select courseware test
// it, whereas RemoveCourseware does not, so entries can still be taken out after it is switched
// off.
void ClassroomWidget::SetThumbnailEnable(bool enable)
{
    thumbnail_enabled_ = enable;
}

void ClassroomWidget::SetTitle(QString title)
{
    // The frameless window shows no system caption, so the text is set twice: here for the system,
    // such as the task bar, and below for the title widget.
    setWindowTitle(title);
    if (title_)
        title_->SetTitle(title);
}

void ClassroomWidget::SetNetworkQuality(int quality)
{
    if (title_)
        title_->OnNetworkQuality(quality);
}

void ClassroomWidget::SetNetworkBack()
{
    if (title_)
        title_->OnNetworkBack();
}

void ClassroomWidget::EnableExitClassroom(bool enable)
{
    if (title_)
        title_->EnableExitClassroom(enable);
}

void ClassroomWidget::EnableLockScreen(bool enable)
{
    if (title_)
        title_->EnableLockScreen(enable);
}

void ClassroomWidget::EnableMinimizeAndClose(bool enable)
{
    if (title_)
        title_->EnableMinimizeAndClose(enable);
}

bool ClassroomWidget::IsLockScreenChecked()
{
    return title_ && title_->GetLockScreenCheckBox()->isChecked();
}

// The argument is not read: the buttons are shown for either value. Whether they can be used is
// set apart from this, through EnableLockScreen and EnableMinimizeAndClose.
void ClassroomWidget::ShowTitleBarButtons(bool)
{
    if (!title_)
        return;
    title_->SetLockScreenVisible(true);
    title_->SetMinisizeAndCloseVisible(true);
}

// A window kept but not shown (made for a device choice, or closed and not
// gone yet) is no test running: it holds nothing back.
bool ClassroomWidget::IsDeviceTestShowing()
{
    return device_test_ && device_test_->isVisible();
}

void ClassroomWidget::SetCoursewareAreaVisible(bool visible)
{
    if (!thumbnails_)
        return;
    thumbnails_->setVisible(visible);
    no_courseware_frame_->setVisible(visible);
    page_bar_->SetPagesVisible(visible);
}

void ClassroomWidget::SetWhiteBoardBarVisible(bool visible)
{
    if (tab_bar_)
        tab_bar_->setVisible(visible);
}

void ClassroomWidget::AddUser(QString name, QString role, uint uid)
{
    if (video_chat_)
        video_chat_->AddUser(name, role, uid);
}

void ClassroomWidget::SetSpeaker(QString name, QString role, uint uid)
{
    if (video_chat_)
        video_chat_->SetSpeaker(name, role, uid);
}

uint ClassroomWidget::GetSpeakerId()
{
    // Without a panel the answer is 0, which the presenter's ApplyOwnDevices compares with the own
    // uid before it touches the own tile.
    return video_chat_ ? video_chat_->GetSpeakerId() : 0;
}

void ClassroomWidget::ClearUsers()
{
    if (video_chat_)
        video_chat_->ClearUsers();
}

void ClassroomWidget::SetCameraEnable(uint uid, bool enable)
{
    if (video_chat_)
        video_chat_->SetCameraEnable(uid, enable);
}

void ClassroomWidget::SetMicphoneEnable(uint uid, bool enable)
{
    if (video_chat_)
        video_chat_->SetMicphoneEnable(uid, enable);
}

void ClassroomWidget::SetUserDeviceEnable(uint uid, bool enable)
{
    SetCameraEnable(uid, enable);
    SetMicphoneEnable(uid, enable);
}

void ClassroomWidget::SetUserCameraMuted(uint uid, bool muted)
{
    // The presenter speaks of muted, the panel of open, so the value is turned round: muted = true
    // becomes an open state of false.
    if (video_chat_)
        video_chat_->SetUserCameraOpenState(uid, !muted);
}

void ClassroomWidget::SetUserMicphoneMuted(uint uid, bool muted)
{
    if (video_chat_)
        video_chat_->SetUserMicphoneOpenState(uid, !muted);
}

void ClassroomWidget::SetUserOnlineState(uint uid, int state)
{
    // The number is passed on as it is. The presenter sends 1 for the own member when it fills the
    // window and 2 for a member who left.
    if (video_chat_)
        video_chat_->SetUserOnlineState(uid, state);
}

void ClassroomWidget::SetChatEnable(bool enable)
{
    if (video_chat_)
        video_chat_->SetChatEnable(enable);
}

// The uid comes as text and must be a whole decimal number. An empty text or one like "12a" does
// not parse, and the message is dropped before it reaches the panel.
void ClassroomWidget::AddNewChatMessage(QString uid, QString name, QString msg)
{
    bool parsed = false;
    const uint id = uid.toUInt(&parsed, 10);
    if (!parsed) {
        DLOG(INFO) << "new chat message, but parse id failed";
        return;
    }
    if (video_chat_)
        video_chat_->OnNewChatMessage(id, name, msg);
}

void ClassroomWidget::MarkOwnChatLine(int line, bool undelivered)
{
    if (video_chat_ && video_chat_->GetChatWidget())
        video_chat_->GetChatWidget()->MarkOwnLine(line, undelivered);
}

WId ClassroomWidget::GetMainVideoWindowId(uint uid)
{
    return video_chat_ ? video_chat_->GetMainVideoWindowId(uid) : 0;
}

WId ClassroomWidget::GetSubVideoWindowId(uint uid)
{
    return video_chat_ ? video_chat_->GetSubVideoWindowId(uid) : 0;
}

bool ClassroomWidget::GetUserCameraOpenState(uint uid)
{
    return video_chat_ && video_chat_->GetUserCameraOpenState(uid);
}

bool ClassroomWidget::GetUserMicphoneOpenState(uint uid)
{
    return video_chat_ && video_chat_->GetUserMicphoneOpenState(uid);
}

bool ClassroomWidget::IsCameraClosedByUser(uint uid)
{
    // Without a panel the answer is true, while GetUserCameraOpenState gives false: both then
    // describe a camera that is off.
    return !video_chat_ || video_chat_->IsCameraClosedByUser(uid);
}

bool ClassroomWidget::IsMicphoneClosedByUser(uint uid)
{
    return !video_chat_ || video_chat_->IsMicphoneClosedByUser(uid);
}

void ClassroomWidget::RenderDrawBoard()
{
    if (board_)
        board_->RenderDrawBoard();
}

void ClassroomWidget::RemoveUser(uint uid)
{
    if (video_chat_)
        video_chat_->RemoveUser(uid);
}

void ClassroomWidget::SetUserInkboardState(uint uid, bool connected)
{
    // The panel takes 1 for connected and 2 for not connected; there is no 0 here.
    if (video_chat_)
        video_chat_->SetUserInkboardState(uid, connected ? 1 : 2);
}

void ClassroomWidget::SetNoCoursewareVisible(bool visible)
{
    if (no_courseware_frame_)
        no_courseware_frame_->setVisible(visible);
}

void ClassroomWidget::SetLockScreenVisible(bool visible)
{
    if (title_)
        title_->SetLockScreenVisible(visible);
}

void ClassroomWidget::SetMinisizeAndCloseVisible(bool visible)
{
    if (title_)
        title_->SetMinisizeAndCloseVisible(visible);
}

void ClassroomWidget::SetPagesVisible(bool visible)
{
    if (page_bar_)
        page_bar_->SetPagesVisible(visible);
}

// ---- slots -----------------------------------------------------------

void ClassroomWidget::OnShowCoursewareWidget()
{
    // Reached from the tool bar's own signal and from the button in the placeholder frame, so both
    // open the same list.
    tool_bar_->OnShowCourseware();
}

void ClassroomWidget::OnOpenCourseware(QString courseware_id)
{
    activateWindow();
    ClassroomPresenter* presenter = Presenter();
    if (!presenter)
        return;
    // The board may have been disabled when the last courseware or whiteboard was closed; it has
    // to take input again before a page comes.
    board_->setEnabled(true);
    // The courseware's section and page pictures arrive while it opens: a
    // window that shows thumbnails shows them for it too.
    presenter->OpenCourseware(courseware_id);
}

void ClassroomWidget::OnCoursewareClicked(QString courseware_id)
{
    if (ClassroomPresenter* presenter = Presenter())
        presenter->SelectCourseware(courseware_id);
}

void ClassroomWidget::OnShowUploadPictureWidget() {}

void ClassroomWidget::OnHandWriteStateChanged(bool) {}

void ClassroomWidget::OnShowDelayCourseWidget()
{
    // The question box runs its own event loop, in which this window may be closed or deleted. The
    // pointer tells of deletion and closing_ of a close under way; both are tested before any
    // member is used to reach the presenter.
    const QPointer<ClassroomWidget> self(this);
    const int minutes =
        showDelayedBoxQuestionEx(nullptr, QStringLiteral("延时下课"), QString(), QMessageBox::Yes,
                                 QMessageBox::Yes, UserManager::GetInstance()->GetRole());
    if (self && !closing_ && minutes > 0)
        if (ClassroomPresenter* presenter = Presenter())
            presenter->DelayCourse(minutes);
}

void ClassroomWidget::OnAllowDraw(bool allow)
{
    if (ClassroomPresenter* presenter = Presenter())
        presenter->SendDrawAuth(allow);
}

void ClassroomWidget::OnMouseUp()
{
    ClassroomPresenter* presenter = Presenter();
    if (!presenter)
        return;
    // A release that filed no stroke (a click in text mode, a release
    // after the stroke was finished elsewhere) must not send the previous
    // one again.
    PaintStrokePtr stroke = board_->GetLastSelfDraw();
    // last_sent_stroke_ is locked for the comparison, so remembering a stroke does not keep it
    // alive. If stroke A was sent and a mere click follows, the board still names A as its last
    // one and nothing goes out; a new stroke B differs and is sent.
    if (!stroke || stroke == last_sent_stroke_.lock())
        return;
    last_sent_stroke_ = stroke;
    presenter->SendDrawItem(stroke);
}

void ClassroomWidget::OnExpandVideoChatWidget()
{
    // The panel's state is kept in a flag because isVisible() is also false for a shown child
    // whose window is hidden.
    if (video_chat_shown_) {
        video_chat_->hide();
        video_chat_shown_ = false;
    } else {
        video_chat_->show();
        video_chat_->update();
        video_chat_shown_ = true;
    }
}

void ClassroomWidget::OnSlotWheelEvent(int y, int max)
{
    if (ClassroomPresenter* presenter = Presenter())
        presenter->SendWheelPos(y, max);
}

void ClassroomWidget::OnSlotSelectDrawPen()
{
    if (!tool_bar_->GetPenButton()->isChecked())
        tool_bar_->SelectPenTool();
}

// Returns true when the point was handed over, and the caller must then leave it alone. The signal
// comes back to OnInkboardPoint in the window's thread, where this returns false and the point is
// worked on; widgets may be touched in that thread only.
bool ClassroomWidget::PassToUiThread(const pen_info& point)
{
    if (QThread::currentThread() == thread())
        return false;
    emit SigInkboardPoint(point);
    return true;
}

void ClassroomWidget::OnInkboardPoint(pen_info point)
{
    if (PassToUiThread(point) || !board_)
        return;
    PaintWidget* layer = board_->GetPaintWidget();
    // The pen reports a place in the visible part of the board, the layer wants one on the whole
    // page. With the board scrolled down by 250, a pen at y = 100 lands on y = 350.
    const QPoint at(point.x + board_->horizontalScrollBar()->value(),
                    point.y + board_->verticalScrollBar()->value());
    const bool inside = at.x() >= 0 && at.x() < layer->width() && at.y() >= 0 && at.y() < layer->height();
    const int action = GetPenAction(point, inside, last_pen_);
    // The cursor follows the pen inside the layer, and this is how movement is passed on: actions
    // 0 and 3 post no event of their own below.
    if (inside)
        QCursor::setPos(layer->mapToGlobal(at));
    QEvent::Type type;
    if (action == 1)
        type = QEvent::MouseButtonPress;
    else if (action == 2)
        type = QEvent::MouseButtonRelease;
    else
        return;
    // The event lives on the heap because postEvent takes it over and deletes it after delivery.
    // The highest priority puts it ahead of other posted events. Samples outside the layer may
    // post several releases in a row; the check for an already sent stroke in OnMouseUp keeps them
    // from sending it again.
    auto* event = new QMouseEvent(type, QPointF(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::postEvent(layer, event, std::numeric_limits<int>::max());
}

void ClassroomWidget::OnInkboardState(InkboardStateNotify state)
{
    OnShowToast(QString::fromStdString(state.text));
    UpdateInkboardState(state);
}

// Judged by size alone: the board counts as blank when its drawing size equals the stored
// whiteboard size, whatever strokes are on it.
bool ClassroomWidget::IsBlankBoardShown() const
{
    return board_->GetDrawWidth() == board_width_ && board_->GetDrawHeight() == board_height_;
}

// The page bar counts from 1, the thumbnails and the presenter from 0: page 1 of the bar is page 0
// here. The overload below gets a page already counted from 0.
void ClassroomWidget::OnShowImage(int page)
{
    ClassroomPresenter* presenter = Presenter();
    if (!presenter)
        return;
    board_->setEnabled(true);
    thumbnails_->SetCheckSelected(page - 1);
    presenter->ShowPage(page - 1);
}

void ClassroomWidget::OnShowImage(std::string courseware_id, int page)
{
    ClassroomPresenter* presenter = Presenter();
    if (!presenter)
        return;
    board_->setEnabled(true);
    thumbnails_->SetCheckSelected(page);
    presenter->ChangePage(courseware_id, page);
}

void ClassroomWidget::OnBoardClicked(int index, bool force)
{
    if (ClassroomPresenter* presenter = Presenter()) {
        // Without force, a tab click opens the whiteboard only while the board has the blank size.
        // The thumbnail mark is cleared in either case.
        if (force || IsBlankBoardShown()) {
            page_bar_->SetPage(0, 0);
            presenter->OpenWhiteBoard(index);
        }
    }
    thumbnails_->SetUncheckSelected();
}

void ClassroomWidget::OnBoardCloseClicked(int index)
{
    ClassroomPresenter* presenter = Presenter();
    if (!presenter)
        return;
    thumbnails_->SetUncheckSelected();
    presenter->SwitchWhiteBoard(index);
    // Looked at after the presenter has switched. With no tab left and a board of blank size there
    // is nothing to draw on, so input stops; a courseware page of another size stays usable.
    if (tab_bar_->GetVisibleBoardCount() == 0 && IsBlankBoardShown())
        board_->setEnabled(false);
}

void ClassroomWidget::OnCreateBoard(int index)
{
    ClassroomPresenter* presenter = Presenter();
    if (!presenter)
        return;
    thumbnails_->SetUncheckSelected();
    page_bar_->SetPage(0, 0);
    board_->setEnabled(true);
    // With the last argument true, the presenter saves the thumbnail of the board shown before, if
    // any courseware is open, resets the size, and tells the others of the new board.
    presenter->SetBoardSize(index, board_width_, board_height_, true);
}

void ClassroomWidget::OnCreateBoardLimite()
{
    // The 3 is part of the text, while the limit itself comes from the counts given to the tab bar
    // in InitUI; if that limit changes, this text must change with it.
    transientInformation(this, QStringLiteral("课件和白板只能同时打开3个"), QString(), kToastSeconds);
}

void ClassroomWidget::OnClearAllDraw()
{
    ClassroomPresenter* presenter = Presenter();
    // Without a presenter nothing is cleared here either, so the own board is not emptied without
    // the clearing being passed on.
    if (!presenter)
        return;
    presenter->SendClearScreen();
    board_->ClearAllDraw();
}

void ClassroomWidget::OnTurnPage(ThumbnailItem* item)
{
    tab_bar_->ClearChecked();
    if (!item || !item->GetSection())
        return;
    const std::string id = item->GetSection()->GetSectionId().toStdString();
    // Item numbers count from 1: item 4 marks thumbnail 3 and asks the presenter for page 3.
    const int number = item->GetNumber();
    ClassroomPresenter* presenter = Presenter();
    if (!presenter)
        return;
    board_->setEnabled(true);
    thumbnails_->SetCheckSelected(number - 1);
    presenter->ChangePage(id, number - 1);
}

void ClassroomWidget::OnStartPreLoadCourseImage(int)
{
    ClassroomPresenter* presenter = Presenter();
    // The scroll bar's size is not used; the signal merely prompts the presenter to turn to the
    // courseware whose section is open, and only if preloading is on.
    if (presenter && preload_enabled_)
        presenter->SwitchCourseware(thumbnails_->GetCurrentCoursewareId());
}

void ClassroomWidget::OnRemoveCoursewareMenuItem(QString courseware_id)
{
    ClassroomPresenter* presenter = Presenter();
    if (!presenter)
        return;
    CoursewaresManager* coursewares = CoursewaresManager::GetInstance();
    // Has to be asked before the removal, while the count still includes the courseware that goes.
    // A count of 1 means that the last one is leaving, and its strokes go with it unless a
    // whiteboard is on show.
    if (!coursewares->IsWhiteBoardCurrent() && coursewares->GetCoursewareCount() == 1)
        board_->ClearAllDraw();
    presenter->RemoveCourseware(courseware_id.toStdString());
    // With other sections left, the courseware area stays as it is. From here on the last one is
    // gone: an open whiteboard takes its place, or else the board turns white and takes no input
    // until something is opened.
    if (thumbnails_->GetToolBoxManager()->GetSectionSize() != 0)
        return;
    ShowEmptyCoursewareArea();
    if (tab_bar_->GetVisibleBoardCount() > 0) {
        presenter->AddWhiteBoard();
        return;
    }
    board_->ClearAllDraw();
    board_->ResetBoardLayer(Qt::white);
    board_->setEnabled(false);
}

void ClassroomWidget::ShowEmptyCoursewareArea()
{
    thumbnails_->hide();
    no_courseware_frame_->show();
    page_bar_->SetPage(0, 0);
}

void ClassroomWidget::OnCloseWindow()
{
    DLOG(INFO) << "close window";
    // Only asks. The presenter decides whether the lesson may end and then closes the window,
    // which arrives in closeEvent as a close that is not spontaneous.
    if (ClassroomPresenter* presenter = Presenter())
        presenter->RequestCloseWindow();
}

void ClassroomWidget::OnExitClassroom()
{
    LOG(INFO) << "ClassroomWidget::OnExitClassroom()";
    DLOG(INFO) << "exit classroom";
    if (ClassroomPresenter* presenter = Presenter())
        presenter->RequestLeaveClassroom();
}

void ClassroomWidget::OnRequestRemoteAssit()
{
    DLOG(INFO) << "remote assistance";
    if (ClassroomPresenter* presenter = Presenter())
        presenter->RemoteAssistance();
}

void ClassroomWidget::OnLockScreen(bool lock)
{
    DLOG(INFO) << "lock screen";
    if (ClassroomPresenter* presenter = Presenter())
        presenter->LockScreen(lock);
}

void ClassroomWidget::OnDeviceTest(bool modal)
{
    if (IsDeviceTestShowing())
        return;
    // A kept window runs as a new one would: out of the call, and back in
    // once it closes.
    RunDeviceTest(modal);
}

// Runs one device test from start to end: leaves the call, hides the own picture, shows the test
// window, then restores the tile and the inkboard. The member list is refreshed once afterwards,
// by OnDeviceTestResult if a verdict came and otherwise by OnDeviceTestGone.
void ClassroomWidget::RunDeviceTest(bool modal)
{
    ClassroomPresenter* presenter = Presenter();
    if (presenter)
        presenter->LeaveAvCall();
    device_test_ = GetDeviceTestWidget();
    if (!device_test_)
        return;
    // A kept test window passes here on each run. The unique connection stops its verdict from
    // being delivered twice, and the queue lets the test window finish its own handling first.
    connect(device_test_, &DeviceTestWidgetEx::SigTestResult, this, &ClassroomWidget::OnDeviceTestResult,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    // Marks a run whose end has not been dealt with. The first of the two end handlers to accept
    // it clears the mark, so the refresh is not repeated by the other.
    device_test_result_due_ = true;
    // Looked at once the events posted before the window's end are handled:
    // a verdict is always posted before its window goes.
    connect(device_test_, &QObject::destroyed, this,
            [this] { QTimer::singleShot(0, this, &ClassroomWidget::OnDeviceTestGone); });
    if (presenter)
        presenter->ConnectToolBar();
    if (!modal)
        device_test_->setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    const uint own_uid = UserManager::GetInstance()->GetAgoraUid();
    video_chat_->SetUserCameraOpenState(own_uid, false);
    video_chat_->ShowSelf(false);
    // Events are handled while the test is up, so this window may be deleted before ShowWidget
    // returns; after that no member may be read until the pointer has been checked.
    const QPointer<ClassroomWidget> self(this);
    device_test_->ShowWidget(true);
    // The window may have closed, or gone with the presenter, while the
    // test ran.
    if (!self || closing_)
        return;
    // However the run ended (a window that stays, a run answered without
    // one), the member comes back once its verdict, if any, is taken.
    QTimer::singleShot(0, this, &ClassroomWidget::OnDeviceTestGone);
    video_chat_->ShowSelf(true);
    ClassroomPresenter* after = Presenter();
    // The own camera as the user left it, not as the test did.
    video_chat_->SetUserCameraOpenState(own_uid, !after || after->IsOwnCameraOpen());
    if (after)
        after->InitInkboard();
}

void ClassroomWidget::OnDeviceTest()
{
    OnDeviceTest(true);
}

void ClassroomWidget::OnOpenCamera(uint id, bool open)
{
    video_chat_->SetUserCameraOpenState(id, open);
    if (ClassroomPresenter* presenter = Presenter())
        presenter->MuteVideo(id, open);
}

void ClassroomWidget::OnOpenMicphone(uint id, bool open)
{
    DLOG(INFO) << "enable micro-phone: id->" << id << ", enable" << open;
    video_chat_->SetUserMicphoneOpenState(id, open);
    if (ClassroomPresenter* presenter = Presenter())
        presenter->MuteAudio(id, open);
}

void ClassroomWidget::OnSetInkboardConnect(bool connect)
{
    DLOG(INFO) << (connect ? "connect inkboard" : "disconnect inkboard");
    if (ClassroomPresenter* presenter = Presenter())
        presenter->OpenInkboard(connect);
}

void ClassroomWidget::OnRequestSpeaker()
{
    if (ClassroomPresenter* presenter = Presenter())
        presenter->OnRequestAsSpeaker(true);
}

void ClassroomWidget::OnSendChatMessage(QString msg)
{
    if (ClassroomPresenter* presenter = Presenter())
        presenter->SendChatMessage(msg);
}

// May be called more than once for a single run, by the timer after ShowWidget and by the
// destroyed signal. While the test window is still visible the mark stays set, so a later call can
// finish the run; after a verdict the mark is already clear and nothing happens.
void ClassroomWidget::OnDeviceTestGone()
{
    if (!device_test_result_due_ || IsDeviceTestShowing() || closing_)
        return;
    device_test_result_due_ = false;
    if (ClassroomPresenter* presenter = Presenter())
        presenter->RefreshMembers();
}

void ClassroomWidget::OnDeviceTestResult(bool playout_ok, bool micphone_ok, bool camera_ok)
{
    device_test_ = nullptr;
    device_test_result_due_ = false;
    // The order changes here: the signal brings playout, microphone, camera, while the title wants
    // microphone, camera, playout. All three are bool, so the compiler would not notice a mix-up.
    if (title_)
        title_->OnDeviceTestResult(micphone_ok, camera_ok, playout_ok);
    if (ClassroomPresenter* presenter = Presenter())
        presenter->RefreshMembers();
}

void ClassroomWidget::OnShowToast(QString text)
{
    transientInformation(this, text, QString(), kToastSeconds);
}

// ---- window events ---------------------------------------------------

void ClassroomWidget::closeEvent(QCloseEvent* event)
{
    DLOG(INFO) << "ClassroomWidget::closeEvent";
    // Alt+F4 or the task bar: only a request; the presenter decides and
    // closes the window itself when the lesson may end.
    if (event->spontaneous()) {
        event->ignore();
        emit SigClose();
        return;
    }
    // Set before the test window is closed: RunDeviceTest may be waiting in ShowWidget and must
    // find it set when it resumes, or it would go on to restore tiles and the inkboard in a window
    // that is closing. OnDeviceTestGone stops on it too.
    closing_ = true;
    if (device_test_ && device_test_->isVisible())
        device_test_->close();
    // Emitted on both paths, for a request as well as for a real close; the difference is that
    // here the event is passed on and the window does close.
    emit SigClose();
    AbstractClassroomWidget::closeEvent(event);
}

void ClassroomWidget::showEvent(QShowEvent* event)
{
    if (video_chat_)
        video_chat_->OnShowWidget();
    AbstractClassroomWidget::showEvent(event);
}

void ClassroomWidget::changeEvent(QEvent* event)
{
    // Repaints the window one second after it was minimized, restored or maximized. The timer is
    // bound to this window, so if the window is deleted meanwhile the call is dropped.
    if (event->type() == QEvent::WindowStateChange)
        QTimer::singleShot(kRepaintDelayMs, this, [this] { repaint(); });
    AbstractClassroomWidget::changeEvent(event);
}

}  // namespace velqo
