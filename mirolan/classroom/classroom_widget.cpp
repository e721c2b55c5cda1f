/*
 * Hosts the drawing board in the lesson window and passes user and pen events on. Many view
 * operations have empty bodies here, so calls to them change nothing unless a derived window
 * overrides them. InitializeWindow creates the board; until then GetPaintArea returns null and
 * ResetBoardSize does nothing. Pen signals raised on other threads reach their slots through the
 * connections made in the constructor, and closing is announced through SigClose.
 */
#include "mirolan/classroom/classroom_widget.h"

#include "libuiparts/shared_toast.h"
#include "mirolan/board/paint_area.h"
#include "mirolan/classroom/classroom_presenter.h"

#include <QCloseEvent>
#include <QVBoxLayout>

#include <glog/logging.h>

namespace velqo {

AbstractClassroomWidget::AbstractClassroomWidget(QWidget* parent) : Widget(parent) {}

ClassroomWidget::ClassroomWidget(QWidget* parent) : AbstractClassroomWidget(parent)
{
    RegisterPenInfoMetaType();
    // A queued connection copies its argument into an event, which needs the type registered
    // beforehand.
    qRegisterMetaType<InkboardStateNotify>("InkboardStateNotify");
    // Queued even when the emitter is on this thread, so the slot runs later from the event loop
    // and not inside the emit.
    connect(this, &ClassroomWidget::SigInkboardPoint, this, &ClassroomWidget::OnInkboardPoint,
            Qt::QueuedConnection);
    // The default connection type is decided at each emit: a direct call from this window's
    // thread, queued from another.
    connect(this, &ClassroomWidget::SigInkboardState, this, &ClassroomWidget::OnInkboardState);
    connect(this, &ClassroomWidget::SigShowToast, this, &ClassroomWidget::OnShowToast);
}

ClassroomWidget::~ClassroomWidget() = default;

bool ClassroomWidget::InitializeWindow()
{
    // A repeated call keeps the existing board; a widget can hold just one layout.
    if (board_)
        return true;
    board_ = new PaintArea(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(board_);
    board_->SetBoardSize(board_width_, board_height_);
    return true;
}

ClassroomPresenter* ClassroomWidget::Presenter()
{
    // Null when GetPresenter gives null or an object of another class, so callers test the result.
    return qobject_cast<ClassroomPresenter*>(GetPresenter());
}

void ClassroomWidget::SetRemainTimeText(QString) {}
void ClassroomWidget::SetLockScreenChecked(bool) {}

DeviceTestWidgetEx* ClassroomWidget::GetDeviceTestWidget()
{
    return device_test_;
}

PaintArea* ClassroomWidget::GetPaintArea()
{
    return board_;
}

void ClassroomWidget::GetBoardSize(int& width, int& height)
{
    width = board_width_;
    height = board_height_;
}

bool ClassroomWidget::IsDrawEnabled()
{
    // A widget inside a disabled parent counts as disabled too, so this can be false without the
    // board itself having been switched off.
    return board_ && board_->isEnabled();
}

void ClassroomWidget::SetDrawEnable(bool) {}
void ClassroomWidget::SetBoardOperateEnable(bool) {}
void ClassroomWidget::SetToolBarDrawEnable(bool) {}
void ClassroomWidget::SetAllowDrawChecked(bool) {}
void ClassroomWidget::UpdateInkboardState(const InkboardStateNotify&) {}
void ClassroomWidget::ShowCourseImage(QString) {}

void ClassroomWidget::ResetBoardSize()
{
    if (board_)
        board_->SetBoardSize(board_width_, board_height_);
}

void ClassroomWidget::SetPageCount(int) {}
void ClassroomWidget::SetPage(int, int) {}
void ClassroomWidget::AddCoursewareItem(QString, QString) {}
void ClassroomWidget::AddCourseImage(const std::string&, int, const QString&) {}

int ClassroomWidget::GetCourseImageCount(const std::string&)
{
    // Returned whatever the id, so it can't be confused with courseware that has zero images.
    return -1;
}

void ClassroomWidget::SetCourseImage(QString, int, QString) {}
void ClassroomWidget::UpdatePageThumbnail(QString, int) {}
void ClassroomWidget::SetCoursewareName(QString, QString) {}
void ClassroomWidget::SetCoursewareSelected(int) {}
void ClassroomWidget::RemoveCourseware(QString) {}
void ClassroomWidget::RemoveWhiteBoard(int) {}
void ClassroomWidget::SetThumbnailEnable(bool) {}

void ClassroomWidget::SetTitle(QString title)
{
    setWindowTitle(title);
}

void ClassroomWidget::SetNetworkQuality(int) {}
void ClassroomWidget::EnableExitClassroom(bool) {}
void ClassroomWidget::EnableLockScreen(bool) {}
void ClassroomWidget::EnableMinimizeAndClose(bool) {}

bool ClassroomWidget::IsLockScreenChecked()
{
    return false;
}

void ClassroomWidget::ShowTitleBarButtons(bool) {}

bool ClassroomWidget::IsDeviceTestShowing()
{
    return device_test_ != nullptr;
}

void ClassroomWidget::SetCoursewareAreaVisible(bool) {}
void ClassroomWidget::SetWhiteBoardBarVisible(bool) {}
void ClassroomWidget::AddUser(QString, QString, uint) {}
void ClassroomWidget::SetSpeaker(QString, QString, uint) {}

uint ClassroomWidget::GetSpeakerId()
{
    return 0;
}

void ClassroomWidget::ClearUsers() {}
void ClassroomWidget::SetCameraEnable(uint, bool) {}
void ClassroomWidget::SetMicphoneEnable(uint, bool) {}

void ClassroomWidget::SetUserDeviceEnable(uint uid, bool enable)
{
    // Both calls are virtual, so a derived window that overrides them is reached through here.
    SetCameraEnable(uid, enable);
    SetMicphoneEnable(uid, enable);
}

void ClassroomWidget::SetUserCameraMuted(uint, bool) {}
void ClassroomWidget::SetUserMicphoneMuted(uint, bool) {}
void ClassroomWidget::SetUserOnlineState(uint, int) {}
void ClassroomWidget::SetChatEnable(bool) {}
void ClassroomWidget::AddNewChatMessage(QString, QString, QString) {}
void ClassroomWidget::OnInkboardPoint(pen_info) {}

void ClassroomWidget::OnRequestSpeaker()
{
    // Passing a bool selects the virtual overload, which role presenters can override; the one
    // without arguments is not virtual.
    if (ClassroomPresenter* presenter = Presenter())
        presenter->OnRequestAsSpeaker(true);
}

void ClassroomWidget::OnDeviceTestResult(bool, bool, bool)
{
    // Cleared first, so IsDeviceTestShowing answers false if it is asked during the refresh.
    device_test_ = nullptr;
    if (ClassroomPresenter* presenter = Presenter())
        presenter->RefreshMembers();
}

void ClassroomWidget::OnInkboardState(InkboardStateNotify state)
{
    OnShowToast(QString::fromStdString(state.text));
    UpdateInkboardState(state);
}

void ClassroomWidget::OnDeviceTest(bool) {}

void ClassroomWidget::OnShowToast(QString text)
{
    transientInformation(this, text, QString(), 2);
}

void ClassroomWidget::closeEvent(QCloseEvent* event)
{
    DLOG(INFO) << "ClassroomWidget::closeEvent";
    closing_ = true;
    // Directly connected receivers run here, before the base class handles the event.
    emit SigClose();
    AbstractClassroomWidget::closeEvent(event);
}

}  // namespace velqo
