/*
 * Runs the staff's side of a lesson: who has the floor, which tiles and call follow from that,
 * when the lesson start is announced and when the sound is recorded. Member and speaker events go
 * through SetSpeaker, which settles the speaker and then calls RefreshSpeakerRoles for the call
 * and RefreshSpeakerTile for the student. A start that cannot be announced yet is kept in
 * announce_pending_ until a student is online. UpdateLocalRecording compares the present state
 * with what a recording needs, so events can call it repeatedly. After a failed recording,
 * recording_held_ blocks new starts until the timer finds the folder usable.
 */
#include "mirolan/classroom/lesson/teacher_classroom_presenter.h"

#include "libbedrock/board_data_dao.h"
#include "libbedrock/storage_alarm.h"
#include "libbedrock/time_stamps.h"
#include "mediacall/av_call_engine.h"
#include "mirolan/classroom/protocol/av_call_engine_callback_qt_impl.h"
#include "mirolan/classroom/protocol/classroom_model.h"
#include "mirolan/classroom/widgets/classroom_video_chat_widget.h"
#include "mirolan/classroom/lesson/classroom_widget.h"
#include "mirolan/classroom/lesson/student_classroom_presenter.h"
#include "mirolan/classroom/lesson/teacher_classroom_widget.h"
#include "mirolan/session/user_manager.h"
#include "platform/rtcsdk/rtc_errors.h"

#include <QFile>
#include <QFileInfo>
#include <QTime>
#include <QTimer>

#include <glog/logging.h>

namespace velqo {
namespace {

WindowHandle Handle(WId id)
{
    return reinterpret_cast<WindowHandle>(id);
}

}  // namespace

// This constructor also sets up the view, through the base's version by its qualified name, so the
// title and student tiles of this class's InitClassroomView are not made here. The constructor
// taking a view and a model does not make that call.
TeacherClassroomPresenter::TeacherClassroomPresenter()
    : TeacherClassroomPresenter(new TeacherClassroomWidget, new ClassroomModel)
{
    // The switch starts off, as the student's screen does: one click locks.
    ClassroomPresenter::InitClassroomView();
}

TeacherClassroomPresenter::TeacherClassroomPresenter(QWidget* view, ClassroomModel* model)
    : ClassroomPresenter(view, model)
{
    // The timer belongs to this object as its Qt parent and stays stopped until OnRecordingFailed
    // starts it.
    recording_retry_ = new QTimer(this);
    recording_retry_->setInterval(kRecordingRetryMs);
    connect(recording_retry_, &QTimer::timeout, this, &TeacherClassroomPresenter::RetryRecording);
    // The callback object is shared and may outlive this presenter; Qt drops the connection when
    // the presenter is destroyed.
    connect(AvCallEngineCallbackQtImpl::GetInstance(), &AvCallEngineCallbackQtImpl::SigError, this,
            &TeacherClassroomPresenter::OnAvError);
}

// The base part is still alive in this body, so the call engine can still be reached to stop the
// recording.
TeacherClassroomPresenter::~TeacherClassroomPresenter()
{
    // However the lesson ends, no recording is left running without its end.
    StopLocalRecording();
}

QString TeacherClassroomPresenter::GetRoleName(int role)
{
    return StudentClassroomPresenter::RoleLabel(role);
}

// The test for 0 is needed because the model also gives 0 when nobody speaks: without it, a side
// that has no uid yet would count as the speaker.
bool TeacherClassroomPresenter::IsCurrentSpeaker() const
{
    const uint own = OwnUid();
    return own != 0 && own == GetClassroomModel()->GetSpeakerUid();
}

bool TeacherClassroomPresenter::IsRoleOnline(int role) const
{
    return FirstOnlineOfRole(role) != 0;
}

// Returns 0 both when no user of the role is online and when the list cannot be copied, so callers
// treat an unknown list as nobody there.
uint TeacherClassroomPresenter::FirstOnlineOfRole(int role) const
{
    ClassroomUserList users;
    if (!GetClassroomModel()->CopyUserList(users))
        return 0;
    users.FindFirstByRole(role);
    for (ClassroomUser* user = users.FindNextByRole(role); user; user = users.FindNextByRole(role))
        if (user->onlineState == kOnline)
            return user->uid;
    return 0;
}

bool TeacherClassroomPresenter::IsAnyoneElseOnline() const
{
    ClassroomUserList users;
    if (!GetClassroomModel()->CopyUserList(users))
        return false;
    const uint own = OwnUid();
    users.First();
    for (ClassroomUser* user = users.Next(); user; user = users.Next())
        if (user->uid != own && user->onlineState == kOnline)
            return true;
    return false;
}

// True when neither a course adviser nor a head teacher is online, so this side may take the floor
// unasked. An empty list or one that cannot be copied gives false: the floor is not taken on the
// strength of missing data.
bool TeacherClassroomPresenter::HasNoSpeakerRequest()
{
    ClassroomUserList users;
    if (!GetClassroomModel()->CopyUserList(users) || users.Size() == 0)
        return false;
    return !IsRoleOnline(kRoleCourseAdviser) && !IsRoleOnline(kRoleHeadTeacher);
}

// Picks the first online course adviser or head teacher in list order, whichever of the two comes
// first; 0 means there is none.
uint TeacherClassroomPresenter::CheckSpeakerStates()
{
    ClassroomUserList users;
    if (!GetClassroomModel()->CopyUserList(users))
        return 0;
    users.First();
    for (ClassroomUser* user = users.Next(); user; user = users.Next())
        if ((user->role == kRoleCourseAdviser || user->role == kRoleHeadTeacher) &&
            user->onlineState == kOnline)
            return user->uid;
    return 0;
}

// Tells the others that the lesson has begun, in this order: who speaks, the start, then the
// board. The start time is put into the model before the first message goes out, and each call
// resets it.
void TeacherClassroomPresenter::SendLessonStart(uint speaker)
{
    GetClassroomModel()->SetStartMs(static_cast<int64_t>(getCurrentMillisecondTime()));
    SendMasterChange(speaker);
    SendStartCourse();
    AnnounceBoard();
}

// With self true this side takes the floor. With self false the speaker is worked out afresh from
// who is online, which may still end with this side speaking.
void TeacherClassroomPresenter::SetSpeaker(bool self)
{
    ClassroomModel* model = GetClassroomModel();
    ClassroomWidget* view = GetClassroomView();
    const uint own = OwnUid();
    uint speaker = model->GetSpeakerUid();
    // Taken when told to, even if this side already speaks, or when no adviser or head teacher is
    // online and the speaker is someone else or nobody. For own uid 5, speaker 0 and no such
    // staff, 5 becomes the speaker. On the next call with self false the speaker is already 5, so
    // the lesson start is not sent again.
    if ((self || HasNoSpeakerRequest()) && (speaker != own || self)) {
        if (speaker != 0)
            model->SetSpeaker(speaker, false);
        model->SetSpeaker(own, true);
        // A pending start is left to RefreshSpeakerRoles, which sends it when a student is online;
        // sending it here as well would announce it twice.
        if (!announce_pending_)
            SendLessonStart(own);
        speaker = own;
    }
    // Reached with nobody speaking while an adviser or head teacher may be online: that person
    // gets the floor. The speaker stays 0 if the list was empty or unknown.
    if (speaker == 0 && !HasNoSpeakerRequest()) {
        speaker = CheckSpeakerStates();
        if (speaker != 0)
            model->SetSpeaker(speaker, true);
    }
    AvCallEngine* call = CallEngine();
    // Without the floor the tools are off, the own speaker mark is cleared and a start still
    // waiting is dropped, since announcing it is now up to the new speaker.
    if (speaker != own) {
        EnableClassroomTools(false);
        model->SetSpeaker(own, false);
        announce_pending_ = false;
        if (call)
            call->SetClientRole(false);
    } else {
        EnableClassroomTools(true);
        model->SetSpeaker(own, true);
        SendCurrentSpeaker(own);
        // The tile is renewed in RefreshSpeakerRoles below, so at this point it still shows the
        // earlier speaker. The role is therefore switched when the floor changes hands and not on
        // each refresh; moving this below the refresh would break that.
        if (view->GetSpeakerId() != own && call)
            call->SetClientRole(true);
    }
    RefreshSpeakerRoles();
    RefreshSpeakerTile();
}

void TeacherClassroomPresenter::RefreshSpeakerRoles()
{
    ClassroomModel* model = GetClassroomModel();
    ClassroomWidget* view = GetClassroomView();
    const uint own = OwnUid();
    const uint speaker = model->GetSpeakerUid();
    const uint shown = view->GetSpeakerId();
    if (speaker != 0) {
        if (speaker != shown) {
            view->SetUserCameraMuted(shown, false);
            if (ClassroomVideoChatWidget* panel = view->GetVideoChatWidget())
                panel->RefreshUser(shown);
            // After this the tile belongs to the new speaker, so the next refresh takes the other
            // branch and just marks it online.
            AddUserTile(speaker);
        } else {
            view->SetUserOnlineState(speaker, kOnline);
        }
    } else {
        DLOG(INFO) << "error, speaker-role count must be at least one";
    }

    // The call is for whoever else is in the lesson: staff see and hear the
    // speaker while the student is away too. The lesson starts with a
    // student.
    const bool student_online = IsRoleOnline(kRoleStudent);
    const bool others_online = IsAnyoneElseOnline();
    // The own picture goes to the small tile and another speaker's to the main one. With nobody
    // else online, the other speaker gets a null window.
    if (AvCallEngine* call = CallEngine()) {
        if (speaker == own)
            call->ShowLocalVideo(true, Handle(view->GetSubVideoWindowId(own)));
        else if (others_online)
            call->ShowRemoteVideo(speaker, Handle(view->GetMainVideoWindowId(speaker)));
        else
            call->ShowRemoteVideo(speaker, nullptr);
    }

    if (others_online) {
        if (!model->IsInAvChannel(own))
            JoinAvCall();
        // Sent after the call is joined, and the flag is cleared at once, so a waiting start goes
        // out a single time however many refreshes follow.
        if (student_online && announce_pending_) {
            SendLessonStart(speaker);
            announce_pending_ = false;
        }
    } else if (model->IsInAvChannel(own) && !AreMembersUnknown()) {
        // Back from a loss of our own, a member's word may come before the
        // channel's user list: the student shown offline since may never
        // have left, and the call has held meanwhile.
        LeaveAvCall();
    }

    // As the user last set them: a fresh speaker tile is no switch.
    ApplyOwnDevices();
}

// Despite its name this refreshes the tile of the first student in the list, not the speaker's.
// Without a student it changes nothing.
void TeacherClassroomPresenter::RefreshSpeakerTile()
{
    ClassroomUserList users;
    if (!GetClassroomModel()->CopyUserList(users))
        return;
    ClassroomUser* student = users.FindFirstByRole(kRoleStudent);
    if (!student)
        return;
    ClassroomWidget* view = GetClassroomView();
    const uint uid = student->uid;
    const bool speaking = IsCurrentSpeaker();
    // Read before the calls below change the tile, so they work with the state the tile had on
    // entry.
    const bool camera_on = view->GetUserCameraOpenState(uid);
    view->SetUserOnlineState(uid, student->onlineState);
    // The camera switch is usable only for the one who has the floor, and only while the student's
    // camera is on.
    view->SetCameraEnable(uid, speaking && camera_on);

    WId window = 0;
    if (student->onlineState == kOnline && uid != 0) {
        // While this side speaks, the main tile is free for the student; otherwise the speaker
        // fills it and the student gets the small one.
        window = speaking ? view->GetMainVideoWindowId(uid) : view->GetSubVideoWindowId(uid);
        view->SetUserCameraMuted(uid, !camera_on);
    }
    if (window != 0 && !camera_on)
        if (AvCallEngine* call = CallEngine())
            call->ShowRemoteVideo(uid, Handle(window));
}

void TeacherClassroomPresenter::AddUserTile(uint uid)
{
    ClassroomUser user;
    // A uid the model does not know leaves the tile as it was.
    if (!GetClassroomModel()->FindUser(uid, user))
        return;
    ClassroomWidget* view = GetClassroomView();
    view->SetSpeaker(QString::fromStdString(user.name), GetRoleName(user.role), uid);
    view->SetUserOnlineState(uid, kOnline);
    // The rest concerns a remote user. The own devices are set by ApplyOwnDevices at the end of
    // RefreshSpeakerRoles.
    if (uid == OwnUid())
        return;
    // The camera shows as muted until pictures really arrive from this user.
    view->SetUserCameraMuted(uid, !IsVideoArriving(uid));
    view->SetUserMicphoneMuted(uid, true);
    view->SetUserDeviceEnable(uid, false);
}

// Starts or stops the recording to fit the present state, so events can call it without knowing
// whether one is running.
void TeacherClassroomPresenter::UpdateLocalRecording()
{
    AvCallEngine* call = CallEngine();
    // The lesson's recording is the teacher's: staff who take the floor
    // record nothing on their computer.
    const bool teacher = GetClassroomModel()->GetRole() == kRoleTeacher;
    // Four things must hold together: the teacher's role, the floor, a student online and a lesson
    // not finished. As soon as one fails, the next call stops the recording.
    if (teacher && IsCurrentSpeaker() && IsRoleOnline(kRoleStudent) && !GetClassroomModel()->IsFinished()) {
        // A running recording is left alone, so repeated events do not split it into several
        // files. While recording_held_ is set, no start is tried; the retry timer decides when to
        // go on.
        if (call && !call->IsAudioRecording() && !recording_held_) {
            const QString folder = BoardDataDao::MakeNewReocrdDir(GetClassroomModel()->GetCourseUuid());
            const QString path = FreeRecordingPath(folder, QTime::currentTime());
            const bool started = call->StartAudioRecording(path.toStdString());
            // Left empty after a refused start, so that OnRecordingFailed has no file to look at
            // or remove.
            recording_path_ = started ? path : QString();
            DLOG(INFO) << "start local record:" << started << " " << path.toStdString();
            // A folder that takes no file refuses the start itself.
            const QString trouble = started ? QString() : StorageAlarm::FolderTrouble(folder);
            if (!trouble.isEmpty())
                OnRecordingFailed(trouble);
        }
        // This return keeps a good recording running; without it, the stop below would end each
        // one just started.
        return;
    }
    StopLocalRecording();
}

void TeacherClassroomPresenter::SetRecordingRetryInterval(int milliseconds)
{
    recording_retry_->setInterval(milliseconds);
}

void TeacherClassroomPresenter::OnAvError(int err, QString msg)
{
    // Other call errors do not touch the recording.
    if (err == rtcsdk::kRtcErrorRecordFailed)
        OnRecordingFailed(msg);
}

void TeacherClassroomPresenter::OnRecordingFailed(const QString& detail)
{
    // Further errors during the pause are ignored, so one failure gives one report and does not
    // restart the timer.
    if (recording_held_)
        return;
    // Copied first because StopLocalRecording clears the field. The recording is also stopped
    // before the file's size is read, so the size is no longer changing.
    const QString path = recording_path_;
    StopLocalRecording();
    // What could not be written leaves no empty file behind.
    if (!path.isEmpty() && QFileInfo(path).size() == 0)
        QFile::remove(path);
    // From here UpdateLocalRecording starts nothing until RetryRecording clears the mark.
    recording_held_ = true;
    recording_retry_->start();
    StorageAlarm::Instance()->Report(QStringLiteral("the lesson recording"), detail);
}

void TeacherClassroomPresenter::RetryRecording()
{
    const QString folder = BoardDataDao::MakeNewReocrdDir(GetClassroomModel()->GetCourseUuid());
    // While the folder still takes no files the timer keeps running, and the next tick tries
    // again.
    if (!StorageAlarm::FolderTrouble(folder).isEmpty())
        return;
    recording_retry_->stop();
    // Cleared before the update below, which would otherwise refuse to start. The update checks
    // the conditions again, so nothing starts if the student has left or the lesson has ended
    // meanwhile.
    recording_held_ = false;
    LOG(INFO) << "classroom: the recording folder takes files again; the recording resumes";
    UpdateLocalRecording();
}

// Names the file after the time and never picks a name that exists. At 09:05:07 it is
// 09_05_07.aac; if that is taken, 09_05_07_2.aac, then 09_05_07_3.aac.
QString TeacherClassroomPresenter::FreeRecordingPath(const QString& folder, const QTime& at)
{
    const QString stem = QStringLiteral("%1/%2").arg(folder, at.toString(QStringLiteral("hh_mm_ss")));
    QString path = stem + QStringLiteral(".aac");
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QStringLiteral("%1_%2.aac").arg(stem).arg(n);
    return path;
}

// Can be called in any state: without a call engine or a running recording it just clears the
// path.
void TeacherClassroomPresenter::StopLocalRecording()
{
    AvCallEngine* call = CallEngine();
    if (call && call->IsAudioRecording()) {
        const bool stopped = call->StopAudioRecording();
        DLOG(INFO) << "stop local record:" << stopped;
    }
    recording_path_.clear();
}

void TeacherClassroomPresenter::ShowCourseFeedback()
{
    // The lesson is over: its recording ends before the form waits for the
    // teacher.
    StopLocalRecording();
    ClassroomPresenter::ShowCourseFeedback();
}

void TeacherClassroomPresenter::LeaveAvCall()
{
    ClassroomPresenter::LeaveAvCall();
    // RefreshSpeakerRoles leaves the call when nobody else is online. No student is online then
    // either, so this update ends the recording.
    UpdateLocalRecording();
}

void TeacherClassroomPresenter::LeaveClassroomChannels()
{
    // The recording is ended while the channels are still open, before the base leaves them.
    StopLocalRecording();
    ClassroomPresenter::LeaveClassroomChannels();
}

void TeacherClassroomPresenter::OnMembersChanged()
{
    if (GetClassroomView()->IsDeviceTestShowing())
        return;
    // False does not give up the floor; it asks for the speaker to be worked out again from the
    // users now online.
    SetSpeaker(false);
    // Still in the call after a lost signalling connection: the recording
    // comes back with the student.
    if (GetClassroomModel()->IsInAvChannel(OwnUid()))
        UpdateLocalRecording();
}

// Repeats the speaker and the start for the one who joined. The start time is not reset, as
// SendLessonStart would do, so the lesson keeps its running time. Nothing is sent without the
// floor or without a student.
void TeacherClassroomPresenter::OnRecordUserJoin()
{
    if (!IsCurrentSpeaker() || !IsRoleOnline(kRoleStudent))
        return;
    DLOG(INFO) << "--------------> get record join in";
    SendMasterChange(OwnUid());
    SendStartCourse();
    // The start has just gone out, so RefreshSpeakerRoles need not send it again.
    announce_pending_ = false;
}

void TeacherClassroomPresenter::OnLogout(int code)
{
    // Asked before the base handles the logout, while the speaker is still the one from before.
    // Just this code makes the start wait again, so it is repeated when a student is next online.
    if (code == 102 && IsCurrentSpeaker()) {
        DLOG(INFO) << "chat logout operation";
        announce_pending_ = true;
    }
    ClassroomPresenter::OnLogout(code);
    // Nobody is online for this side any more: the recording ends here.
    UpdateLocalRecording();
}

void TeacherClassroomPresenter::OnFirstRemoteVideo(uint uid)
{
    ClassroomPresenter::OnFirstRemoteVideo(uid);
    // The switch for a remote camera is usable only while this side has the floor.
    GetClassroomView()->SetCameraEnable(uid, IsCurrentSpeaker());
}

void TeacherClassroomPresenter::OnFristLocalVideoFrame(int width, int height, int elapsed)
{
    // A frame that comes during the device test belongs to the test and must not change the
    // lesson's tile.
    if (GetClassroomView()->IsDeviceTestShowing())
        return;
    ClassroomPresenter::OnFristLocalVideoFrame(width, height, elapsed);
    GetClassroomView()->SetCameraEnable(OwnUid(), true);
}

void TeacherClassroomPresenter::OnAudioQuality(uint uid, int quality, ushort delay, ushort lost)
{
    ClassroomPresenter::OnAudioQuality(uid, quality, delay, lost);
    GetClassroomView()->SetMicphoneEnable(uid, IsCurrentSpeaker());
}

void TeacherClassroomPresenter::OnAudioVolumeIndication(uint uid, uint volume, int total_volume)
{
    if (GetClassroomView()->IsDeviceTestShowing())
        return;
    ClassroomPresenter::OnAudioVolumeIndication(uid, volume, total_volume);
    // In the volume report uid 0 stands for this side itself, so it is turned into the own uid
    // before the tile is looked up.
    GetClassroomView()->SetMicphoneEnable(uid == 0 ? OwnUid() : uid, IsCurrentSpeaker());
}

void TeacherClassroomPresenter::OnAVUserJoin(QString channel, uint id)
{
    ClassroomPresenter::OnAVUserJoin(channel, id);
    DLOG(INFO) << "OnAVUserJoin:" << id << ", self id :" << OwnUid();
    // Someone entering the call may be what the recording was waiting for, so the conditions are
    // checked again.
    UpdateLocalRecording();
}

void TeacherClassroomPresenter::OnSpeakerChanged(uint speaker_id)
{
    ClassroomPresenter::OnSpeakerChanged(speaker_id);
    // If the named speaker is this side, it takes the floor outright; for anyone else the speaker
    // is worked out from the model. The recording follows afterwards because it depends on the
    // result.
    SetSpeaker(speaker_id == OwnUid());
    UpdateLocalRecording();
}

void TeacherClassroomPresenter::OnGetLockScreenMsg(uint, bool lock)
{
    GetClassroomView()->SetLockScreenChecked(lock);
}

void TeacherClassroomPresenter::OnCurrentSpeakerMsg(uint speaker_id)
{
    ClassroomPresenter::OnCurrentSpeakerMsg(speaker_id);
    // SetSpeaker sends this message itself while this side has the floor. Reacting to the own uid
    // would send it once more and could go round without end.
    if (speaker_id != OwnUid())
        OnMembersChanged();
}

void TeacherClassroomPresenter::OnAuthorizeBoardMsg(bool authorize)
{
    // Just the check box follows the message; nothing is sent on from here.
    GetClassroomView()->SetAllowDrawChecked(authorize);
}

void TeacherClassroomPresenter::OnRequestAsSpeaker(bool as_speaker)
{
    // A refusal needs no action, so false is ignored.
    if (as_speaker)
        RequestAsSpeaker();
}

void TeacherClassroomPresenter::InitClassroomView()
{
    ClassroomPresenter::InitClassroomView();
    ClassroomWidget* view = GetClassroomView();
    ClassRoomModuleInfo info;
    UserManager::GetInstance()->GetClassRoomModuleInfo(info);
    // Joins grade and subject, so Grade 3 and Maths give "Grade 3 - Maths". It is set before the
    // user list is read, so the title is there even if the list cannot be copied.
    view->SetTitle(QStringLiteral("%1 - %2").arg(QString::fromStdString(info.course_.grade),
                                                 QString::fromStdString(info.course_.subject)));
    ClassroomUserList users;
    if (!GetClassroomModel()->CopyUserList(users))
        return;
    users.FindFirstByRole(kRoleStudent);
    for (ClassroomUser* user = users.FindNextByRole(kRoleStudent); user;
         user = users.FindNextByRole(kRoleStudent)) {
        view->AddUser(QString::fromStdString(user->name), QStringLiteral("学生"), user->uid);
        // A student starts as muted for both, since no picture or sound has come yet when the tile
        // is made.
        view->SetUserCameraMuted(user->uid, true);
        view->SetUserMicphoneMuted(user->uid, true);
    }
}

}  // namespace velqo
