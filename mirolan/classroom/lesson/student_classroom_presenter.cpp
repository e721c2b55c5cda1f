/*
 * Keeps a student's window, call and board in step with the lesson. Member and speaker events end
 * in OnMembersChanged, which refreshes the speaker's tile and the call, then the own camera, and
 * lifts the screen lock when no staff are online. FollowedSpeaker decides who is followed, and
 * RefreshSpeakerVideo joins or leaves the call by its answer. Lock and draw messages go straight
 * to the view, with a short notice when the state really changes. InitClassroomView has to run
 * first, as it sets the board size and the switched-off starting state.
 */
#include "mirolan/classroom/lesson/student_classroom_presenter.h"

#include "libbedrock/modal_hook.h"
#include "libuiparts/shared_toast.h"
#include "libuiparts/transient_message.h"
#include "mediacall/av_call_engine.h"
#include "mirolan/board/paint_area.h"
#include "mirolan/classroom/protocol/classroom_model.h"
#include "mirolan/classroom/lesson/classroom_widget.h"
#include "mirolan/classroom/protocol/courseware_data_manager.h"
#include "mirolan/classroom/protocol/coursewares_manager.h"
#include "mirolan/classroom/lesson/student_classroom_widget.h"
#include "mirolan/support/student_feedback_widget.h"

#include <QPointer>

#include <glog/logging.h>

namespace velqo {
namespace {

constexpr int kStudentMaxBoards = 100;

// A WId is an integer in Qt, so it takes a reinterpret_cast to become the handle the call engine
// expects.
WindowHandle Handle(WId id)
{
    return reinterpret_cast<WindowHandle>(id);
}

}  // namespace

StudentClassroomPresenter::StudentClassroomPresenter()
    : StudentClassroomPresenter(new StudentClassroomWidget, new ClassroomModel)
{
}

StudentClassroomPresenter::StudentClassroomPresenter(QWidget* view, ClassroomModel* model)
    : ClassroomPresenter(view, model)
{
    // A virtual call made in a constructor reaches this class's version, so an override in a class
    // derived from this one would not run here.
    InitClassroomView();
}

// Teacher, course adviser and head teacher share one label, so the student does not see which of
// them is speaking. A role outside the table gives a null string. Being static, it also serves the
// teacher's presenter, which has no student object.
QString StudentClassroomPresenter::RoleLabel(int role)
{
    switch (role) {
        case kRoleTeacher:
        case kRoleCourseAdviser:
        case kRoleHeadTeacher:
            return QStringLiteral("老师");
        case kRoleStudent:
            return QStringLiteral("学生");
        case kRoleClassMonitor:
            return QStringLiteral("监课");
        case kRoleTechnicalSupport:
            return QStringLiteral("技术支持");
        case kRoleParent:
            return QStringLiteral("家长");
        default:
            return QString();
    }
}

QString StudentClassroomPresenter::GetRoleName(int role)
{
    return RoleLabel(role);
}

void StudentClassroomPresenter::ShowCourseFeedback()
{
    ClassroomUser teacher;
    // The form needs the teacher's name, so a lesson without a known teacher shows no form.
    if (!GetClassroomModel()->FindTeacher(teacher))
        return;
    // The form runs its own event loop and may be destroyed while that loop runs. The guarded
    // pointer then turns null: the lambda returns 0 if the form went before it started, and the
    // delete below does nothing instead of freeing it twice.
    QPointer<StudentFeedbackWidget> form =
        new StudentFeedbackWidget(GetClassroomModel()->GetCourseUuid(), QString::fromStdString(teacher.name));
    ModalHook::Run(form, [&form] { return form ? form->exec() : 0; });
    delete form.data();
}

void StudentClassroomPresenter::InitClassroomView()
{
    ClassroomPresenter::InitClassroomView();
    ClassroomWidget* view = GetClassroomView();
    ClassroomModel* model = GetClassroomModel();

    // The paint area's size is the fallback for a view that is not a StudentClassroomWidget; the
    // student window replaces it with the board size it worked out itself.
    int width = view->GetPaintArea()->GetDrawWidth();
    int height = view->GetPaintArea()->GetDrawHeight();
    if (auto* student_view = qobject_cast<StudentClassroomWidget*>(view)) {
        width = student_view->GetStudentBoardWidth();
        height = student_view->GetStudentBoardHeight();
    }
    // The model and the white board get the same width and height, so that both work on one board
    // size.
    model->SetBoardSize(width, height);
    CoursewaresManager* coursewares = CoursewaresManager::GetInstance();
    if (CoursewareDataManager* blank = coursewares->Find(CoursewaresManager::kWhiteBoardId)) {
        blank->SetWidth(width);
        blank->SetHeight(height);
    }
    // The teacher opens the tabs and placeholder pages; a student follows.
    disconnect(this, &ClassroomPresenter::SigAddCoursewareItem, this,
               &ClassroomPresenter::OnInitAddCoursewareItem);
    disconnect(this, &ClassroomPresenter::SigPreLoadPerchImage, this,
               &ClassroomPresenter::OnPreLoadPerchImage);
    coursewares->SetMaxBoards(kStudentMaxBoards);
    // Half the board plus 50 and 55, the same numbers as the student window's tool bar width and
    // title height. A board of 1200 by 800 gives 650, 455.
    GetLoadingAnimation()->move(width / 2 + 50, height / 2 + 55);

    // Drawing starts switched off on both the board and the tool bar; OnAuthorizeBoardMsg changes
    // the two together later.
    view->SetDrawEnable(false);
    view->SetToolBarDrawEnable(false);
    view->SetLockScreenChecked(false);

    ClassroomUserList users;
    if (!model->CopyUserList(users))
        return;
    users.FindFirstByRole(kRoleTeacher);
    for (ClassroomUser* user = users.FindNextByRole(kRoleTeacher); user;
         user = users.FindNextByRole(kRoleTeacher)) {
        view->SetSpeaker(QString::fromStdString(user->name), GetRoleName(user->role), user->uid);
        // Camera and microphone start as muted. RefreshSpeakerVideo sets the camera from
        // IsVideoArriving when the tile goes to another speaker.
        view->SetUserCameraMuted(user->uid, true);
        view->SetUserMicphoneMuted(user->uid, true);
    }
}

// Adds up the online users of the three staff roles. A user list that cannot be copied counts as
// no staff, so OnMembersChanged then lifts the lock and OnGetLockScreenMsg ignores the message.
bool StudentClassroomPresenter::IsStaffOnline() const
{
    ClassroomUserList users;
    if (!GetClassroomModel()->CopyUserList(users))
        return false;
    return users.CountOnlineByRole(kRoleTeacher) + users.CountOnlineByRole(kRoleCourseAdviser) +
               users.CountOnlineByRole(kRoleHeadTeacher) >
           0;
}

void StudentClassroomPresenter::OnMembersChanged()
{
    ClassroomWidget* view = GetClassroomView();
    // While the device test is open nothing here is touched, neither the tiles, the call nor the
    // lock; the next member or speaker event catches up.
    if (view->IsDeviceTestShowing())
        return;
    RefreshSpeakerVideo();
    ShowOwnVideo();
    if (IsStaffOnline())
        return;
    // The screen lock never outlives the staff who set it.
    if (view->IsLockScreenChecked())
        transientInformation(view, QStringLiteral("霸屏已关闭"), QString(), 2);
    // Done even if the lock is already off; just the notice above depends on a change.
    view->SetLockScreenChecked(false);
    LockKeyboard(false);
}

// A speaker whose going ended the call is followed again once it is back:
// after a sleep or a link down and up its own side may never learn that the
// others saw it go, so nobody would name it again and the call would stay
// left. Another speaker named meanwhile takes its place.
uint StudentClassroomPresenter::FollowedSpeaker()
{
    ClassroomModel* model = GetClassroomModel();
    // A speaker named by the model wins and is remembered. If speaker 7 goes, the model gives 0
    // and 7 stays in the field: the answer is 0 while 7 is offline, and 7 is named again once it
    // is online.
    if (const uint speaker = model->GetSpeakerUid()) {
        followed_speaker_ = speaker;
        return speaker;
    }
    if (followed_speaker_ == 0 || !model->IsOnline(followed_speaker_))
        return 0;
    LOG(INFO) << "classroom: the speaker " << followed_speaker_ << " is back; followed again";
    model->SetSpeaker(followed_speaker_, true);
    // The model is asked again, so the caller gets the speaker the model really holds after the
    // call above.
    return model->GetSpeakerUid();
}

void StudentClassroomPresenter::RefreshSpeakerVideo()
{
    ClassroomWidget* view = GetClassroomView();
    ClassroomModel* model = GetClassroomModel();
    const uint speaker = FollowedSpeaker();
    const uint shown = view->GetSpeakerId();
    const uint own = OwnUid();
    if (speaker != 0) {
        // The tile is filled anew only for a different speaker, so a repeated refresh does not
        // overwrite the mute marks of the one already shown.
        if (speaker != shown) {
            ClassroomUser user;
            model->FindUser(speaker, user);
            view->SetSpeaker(QString::fromStdString(user.name), GetRoleName(user.role), speaker);
            view->SetUserCameraMuted(speaker, !IsVideoArriving(speaker));
            view->SetUserMicphoneMuted(speaker, true);
        }
        view->SetUserOnlineState(speaker, kOnline);
        view->SetUserDeviceEnable(speaker, false);
    } else {
        view->SetUserCameraMuted(shown, true);
        view->SetUserMicphoneMuted(shown, true);
    }

    AvCallEngine* call = CallEngine();
    if (speaker != 0) {
        // Refreshes come often, so the channel is checked first to avoid joining a call that is
        // already joined.
        if (!model->IsInAvChannel(own))
            JoinAvCall();
        if (call)
            call->ShowRemoteVideo(speaker, Handle(view->GetMainVideoWindowId(speaker)));
    } else {
        // With nobody to follow, the user still in the tile gets a null window before the call is
        // left.
        if (call)
            call->ShowRemoteVideo(shown, nullptr);
        if (model->IsInAvChannel(own))
            LeaveAvCall();
    }
}

// Does not look at the speaker: the own camera goes to the small tile even while nobody speaks.
void StudentClassroomPresenter::ShowOwnVideo()
{
    ClassroomWidget* view = GetClassroomView();
    const uint own = OwnUid();
    view->SetUserOnlineState(own, kOnline);
    view->SetUserDeviceEnable(own, false);
    if (AvCallEngine* call = CallEngine()) {
        call->SetClientRole(true);
        call->ShowLocalVideo(true, Handle(view->GetSubVideoWindowId(own)));
    }
}

void StudentClassroomPresenter::OnLogout(int code)
{
    // Lifted for every code and before the base handles the logout, so a student who is logged out
    // does not keep a locked keyboard.
    LockKeyboard(false);
    GetClassroomView()->SetLockScreenChecked(false);
    ClassroomPresenter::OnLogout(code);
}

// The empty override keeps the base's handling of this answer from running for a student.
void StudentClassroomPresenter::OnRequestSpeakerRetMsg(bool, QString) {}

void StudentClassroomPresenter::OnSpeakerChanged(uint speaker_id)
{
    // The base comes first; OnMembersChanged then reads the speaker from the model through
    // FollowedSpeaker.
    ClassroomPresenter::OnSpeakerChanged(speaker_id);
    OnMembersChanged();
}

void StudentClassroomPresenter::OnCurrentSpeakerMsg(uint speaker_id)
{
    ClassroomPresenter::OnCurrentSpeakerMsg(speaker_id);
    OnMembersChanged();
}

void StudentClassroomPresenter::OnGetLockScreenMsg(uint, bool lock)
{
    // A lock is not accepted while no staff are online, the same condition under which
    // OnMembersChanged lifts it.
    if (!IsStaffOnline())
        return;
    ClassroomWidget* view = GetClassroomView();
    // A repeated message with the same state shows no second notice.
    if (view->IsLockScreenChecked() != lock)
        transientInformation(view, lock ? QStringLiteral("霸屏已开启") : QStringLiteral("霸屏已关闭"),
                             QString(), 2);
    view->SetLockScreenChecked(lock);
    LockKeyboard(lock);
}

void StudentClassroomPresenter::OnAuthorizeBoardMsg(bool authorize)
{
    ClassroomWidget* view = GetClassroomView();
    if (view->IsDrawEnabled() != authorize)
        transientInformation(
            view, authorize ? QStringLiteral("主讲开启授权") : QStringLiteral("主讲关闭授权"), QString(), 2);
    // The pen pad obeys this switch too: StudentClassroomWidget asks IsDrawEnabled for each point
    // it handles.
    view->SetDrawEnable(authorize);
    view->SetToolBarDrawEnable(authorize);
}

}  // namespace velqo
