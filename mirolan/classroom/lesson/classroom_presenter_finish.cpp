// Leaving, the finish handshake with the lesson's peer, and extensions.
#include "libbedrock/modal_hook.h"
#include "libbedrock/user_action_da.h"
#include "libuiparts/message_functions.h"
#include "libuiparts/shared_toast.h"
#include "mirolan/backend/backend_server.h"
#include "mirolan/classroom/protocol/classroom_model.h"
#include "mirolan/classroom/lesson/classroom_presenter.h"
#include "mirolan/classroom/protocol/classroom_time.h"
#include "mirolan/classroom/lesson/classroom_widget.h"
#include "mirolan/classroom/protocol/notify_msg_manager.h"
#include "mirolan/session/user_manager.h"
#include "mirolan/support/teacher_feedback_widget.h"

#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <glog/logging.h>

namespace velqo {
namespace {

constexpr int kActionFinishRequest = 70015;
constexpr int kActionAgreeFinish = 70016;
constexpr int kActionRefuseFinish = 70017;
constexpr int kActionLeaveToFinish = 70025;

// Shown without a parent window, so it does not depend on the view.
void Toast(const QString& text)
{
    transientInformation(nullptr, text, QString(), 2);
}

}  // namespace

void ClassroomPresenter::RecordAction(int button_id)
{
    UserActionDA::GetDAInstance(std::string(), std::string())
        .CreateDAPacket(UserActionDA::ButtonAction(0), UserActionDA::ButtonID(button_id), QString(), false);
}

// Only the student role gets the teacher's uid. Every other role, the class monitor included, gets
// the student's.
uint ClassroomPresenter::GetLessonPeerUid() const
{
    const ClassRoomModuleInfo info = GetClassroomInfo();
    return model_->GetRole() == kRoleStudent ? info.agoraUids_.teaAgoraUid : info.agoraUids_.stuAgoraUid;
}

// The finish texts count only from the party the handshake is with: the
// speaker or teacher for a student, the student for everyone else.
bool ClassroomPresenter::IsLessonPeer(uint sender) const
{
    // Refused before the comparisons: a peer or speaker uid that is still 0 would otherwise match
    // a sender of 0.
    if (sender == 0)
        return false;
    if (sender == GetLessonPeerUid())
        return true;
    // For a student both count: with teacher 11 and speaker 25, texts from 11 and from 25 are
    // accepted. Other roles accept the student alone.
    return model_->GetRole() == kRoleStudent && sender == model_->GetSpeakerUid();
}

void ClassroomPresenter::RequestLeaveClassroom()
{
    const int role = model_->GetRole();
    // A student and whoever is the current speaker take the finish path; the others are only asked
    // whether to leave. The class monitor is ruled out first, so even as speaker it cannot start a
    // finish from here.
    if (role != kRoleClassMonitor && (model_->GetSpeakerUid() == OwnUid() || role == kRoleStudent)) {
        // False skips the choice box: where the handshake applies, the finish request goes
        // straight to the peer.
        OnFinishCourse(false);
        RecordAction(kActionLeaveToFinish);
    } else {
        AskLeaveClassroom();
    }
}

// The checks run in a fixed order: a lesson not started can only be left, a pending finish is
// retried or waited for, a finished lesson is closed, and only a running one reaches the
// handshake. The pending check has to precede the finished one, or a second press would open the
// question again while the backend is still working.
void ClassroomPresenter::OnFinishCourse(bool ask)
{
    const uint peer = GetLessonPeerUid();
    LOG(INFO) << "OnFinishCourse uid" << peer << " started " << model_->IsStarted();
    if (!model_->IsStarted()) {
        AskLeaveClassroom();
        return;
    }
    LOG(INFO) << "finished " << model_->IsFinished();
    if (finish_request_ != FinishRequest::kNone) {
        // The lesson is over but the backend has not taken it yet: a failed
        // finish goes again (no new handshake, no leaving unfinished), one
        // on its way is waited for.
        if (finish_request_ == FinishRequest::kFailed)
            emit SigHttpRequestFinishCourse(true);
        return;
    }
    if (model_->IsFinished()) {
        // The student's "24" goes out whatever the answer, and while the
        // channel is still joined.
        if (model_->GetRole() == kRoleStudent)
            SendFinishClass();
        // With two or more online, this side only leaves and the lesson stays open for the rest.
        // With one or none, a Yes also asks the backend to finish it.
        if (model_->CountOnline() > 1) {
            AskLeaveClassroom();
            return;
        }
        // The question runs its own event loop, so the lesson can end or the presenter be
        // destroyed before it returns. The guard is checked before any member is used again.
        const QPointer<ClassroomPresenter> self(this);
        const auto answer = showQuestion(view_.get(), QStringLiteral("确定离开教室?"), QString(), QString(),
                                         model_->GetRole());
        if (StillInLesson(self) && answer == QMessageBox::Yes)
            emit SigHttpRequestFinishCourse(true);
        return;
    }
    // The handshake needs a peer who can answer and the teacher as speaker. If the peer is offline
    // or someone else is speaking, the lesson can only be left.
    if (model_->IsOnline(peer) && model_->GetSpeakerUid() == GetClassroomInfo().agoraUids_.teaAgoraUid) {
        if (ask)
            AskExitChoice(peer);
        else
            SendExitClassroomRequest(peer);
        return;
    }
    AskLeaveClassroom();
}

// Yes sends false, a leave without a finish; any other answer changes nothing.
void ClassroomPresenter::AskLeaveClassroom()
{
    const QPointer<ClassroomPresenter> self(this);
    const auto answer =
        showQuestion(view_.get(), QStringLiteral("确定离开教室?"), QString(), QString(), model_->GetRole());
    if (StillInLesson(self) && answer == QMessageBox::Yes)
        emit SigHttpRequestFinishCourse(false);
}

void ClassroomPresenter::AskExitChoice(uint peer)
{
    const QPointer<ClassroomPresenter> self(this);
    const ExitType choice =
        showExitClassRoomQuestion(nullptr, QStringLiteral("请选择您想要的操作："), QString(),
                                  QMessageBox::Yes, QMessageBox::Yes, model_->GetRole());
    if (!StillInLesson(self))
        return;
    // An answer that is neither of these two choices leaves everything as it was.
    if (choice == ExitLeaveForNow)
        emit SigHttpRequestFinishCourse(false);
    else if (choice == ExitFinishCourse)
        SendExitClassroomRequest(peer);
}

void ClassroomPresenter::SendExitClassroomRequest(uint peer)
{
    // The handshake decides whether a new request may go out yet. When it refuses, nothing is sent
    // and the timer is not touched; the user only sees the toast.
    if (handshake_.SendRequest()) {
        notifier_->SendFinishClassRequest(peer);
        Toast(QStringLiteral("下课请求已发送"));
        LOG(INFO) << "ClassroomPresenter::SendExitClassroomRequest() Finish class request has been sent";
        finish_request_timer_->start();
    } else {
        Toast(QStringLiteral("请勿频繁申请下课，稍后再试"));
        LOG(INFO)
            << "ClassroomPresenter::SendExitClassroomRequest() Do not apply for finish classes frequently "
               "and try again later";
    }
    // Recorded in both cases, for a request held back as well as for one sent.
    RecordAction(kActionFinishRequest);
}

// Drives the handshake's countdowns. The same timer serves a sent request and a given agreement,
// and it stops itself here once the handshake has nothing left to count.
void ClassroomPresenter::OnTimerTask()
{
    handshake_.Tick();
    // Copied after every tick, so the model loses the agreed uid in the same tick as the handshake
    // does.
    model_->SetFinishAgreedUid(handshake_.GetAgreedPeer());
    if (!handshake_.IsCounting())
        finish_request_timer_->stop();
}

void ClassroomPresenter::OnMessageInstanceReceive(QString account, uint, QString msg)
{
    // The boxes opened for a text run an event loop, so another text can arrive while the first is
    // still being handled. It is dropped here, before it can reach Receive() and open a second
    // box.
    if (handshake_.IsAnswerOpen()) {
        LOG(INFO) << "classroom: a peer text arrived while another is open; dropped";
        return;
    }
    bool ok = false;
    // The account has to be a plain decimal uid. "abc" fails the conversion; "0" converts but is
    // refused by IsLessonPeer().
    const uint sender = account.toUInt(&ok, 10);
    if (!ok || !IsLessonPeer(sender)) {
        LOG(WARNING) << "classroom: a peer text from " << account.toStdString()
                     << " who is not the lesson's peer";
        return;
    }
    HandleFinishClassMessage(msg, sender);
}

void ClassroomPresenter::HandleFinishClassMessage(const QString& text, uint)
{
    const int role = model_->GetRole();
    const QPointer<ClassroomPresenter> self(this);
    // Receive() both moves the handshake on and names the step to take, so each text must be
    // passed to it exactly once.
    switch (handshake_.Receive(text)) {
        case FinishHandshake::Step::kEndLesson:
            showInformation(view_.get(), QStringLiteral("对方同意了您的下课请求"), QStringLiteral("离开教室"),
                            false, role);
            if (!StillInLesson(self))
                return;
            // Set once the box is closed and before the finish is requested, so that a later press
            // on exit takes OnFinishCourse()'s finished branch and starts no new handshake.
            model_->SetFinished(true);
            if (role == kRoleStudent)
                SendFinishClass();
            emit SigHttpRequestFinishCourse(true);
            break;
        case FinishHandshake::Step::kRefused:
            showInformation(view_.get(), QStringLiteral("对方拒绝了您的下课请求"), QString(), true, role);
            // Only the presenter's existence matters here; nothing else is done after the box.
            if (self)
                handshake_.Handled();
            break;
        case FinishHandshake::Step::kAsk:
            AnswerFinishRequest(role);
            break;
        case FinishHandshake::Step::kNothing:
        case FinishHandshake::Step::kDropped:
            break;
    }
}

void ClassroomPresenter::AnswerFinishRequest(int role)
{
    // Taken before the question opens, so a change of speaker while it is open does not send the
    // answer to someone else.
    const uint requester = role == kRoleStudent ? model_->GetSpeakerUid() : GetLessonPeerUid();
    const QPointer<ClassroomPresenter> self(this);
    const QMessageBox::StandardButton answer =
        showQuestion(view_.get(), QStringLiteral("对方请求下课？是否同意?"), QStringLiteral("同意"),
                     QStringLiteral("拒绝"), role);
    // The lesson may have ended while the question was open: no answer then.
    if (!self || !handshake_.Handled())
        return;
    // Anything but Yes counts as a refusal, and the requester is told "no".
    const bool agree = answer == QMessageBox::Yes;
    notifier_->SendInstanceMessage(requester, agree ? "ok" : "no");
    RecordAction(agree ? kActionAgreeFinish : kActionRefuseFinish);
    if (agree) {
        // The requester ends the lesson on its side and says so ("24"):
        // that word, for a while, ends it here too.
        handshake_.Agree(requester);
        // The model is told at once instead of at the next tick, because the requester's "24" may
        // arrive before that.
        model_->SetFinishAgreedUid(handshake_.GetAgreedPeer());
        finish_request_timer_->start();
    }
}

// False leaves at once without telling the backend. True only sends the request; the lesson ends
// here when OnFinishCourseHttpResponse() gets a good reply.
void ClassroomPresenter::OnRequestFinishCourse(bool finish)
{
    if (!finish) {
        LeaveClassroomChannels();
        CloseView();
        return;
    }
    // The channels stay joined until the backend has taken the finish, so a
    // failed request leaves a lesson that still works.
    if (finish_request_ == FinishRequest::kSent) {
        LOG(INFO) << "ClassroomPresenter::OnRequestFinishCourse() a finish request is already on its way";
        return;
    }
    // Set before sending, so a repeated finish is turned away above. A failed reply changes it to
    // kFailed, which lets the next attempt through.
    finish_request_ = FinishRequest::kSent;
    SendFinishCourseRequest(model_->GetCourseUuid().toStdString());
}

void ClassroomPresenter::SendFinishCourseRequest(const std::string& course_uuid)
{
    BackendServer::GetInstance()->ReqFinishCourse(course_uuid, true);
}

void ClassroomPresenter::OnFinishCourseHttpResponse(FinishCourseResponse reply)
{
    // The lesson may have ended here already, by the teacher's word.
    if (lesson_closed_)
        return;
    ClassRoomModuleInfo info;
    UserManager::GetInstance()->GetClassRoomModuleInfo(info);
    const std::string current = info.course_.courseUuid;
    // A late reply for another course must not end the current one: with "B" open, a reply for "A"
    // is only logged and finish_request_ stays as it was.
    if (reply.data.courseUuid != current) {
        LOG(INFO) << "ClassroomPresenter::OnFinishCourseHttpResponse() "
                  << "Cannot end across courses, Response from other courses "
                  << "request response course id: " << reply.data.courseUuid << "; "
                  << "current course id: " << current;
        return;
    }
    const int role = model_->GetRole();
    if (reply.hasError) {
        // kFailed is what makes the next OnFinishCourse() send the finish again. The lesson stays
        // open and the channels joined.
        if (finish_request_ == FinishRequest::kSent)
            finish_request_ = FinishRequest::kFailed;
        QString text = QString::fromStdString(reply.message);
        // Codes 600, 601 and 602 show a general network text in place of the reply's message; 599
        // or 603 would show the message itself.
        if (reply.code >= 600 && reply.code <= 602)
            text = QStringLiteral("网络异常!");
        showInformation(view_.get(), text, QString(), true, role);
        return;
    }
    // The others learn it while this side is still in the channel (a
    // student's went with its own finish).
    if (role != kRoleStudent)
        SendFinishClass();
    EndLessonHere();
}

void ClassroomPresenter::OnFinishClassMsg(uint sender)
{
    if (lesson_closed_)
        return;
    // The test for 0 keeps a sender of 0 from matching when no peer has been agreed with and that
    // uid is 0 as well.
    if (sender != 0 && sender == handshake_.GetAgreedPeer()) {
        // The member whose request this side agreed to has ended its side:
        // this side finishes the lesson for all, as its own finish does.
        LOG(INFO) << "classroom: " << sender << " ended the lesson as agreed";
        // The lesson is not closed yet at this point: the emitted request goes first, and the
        // close follows the backend's reply.
        model_->SetFinished(true);
        emit SigHttpRequestFinishCourse(true);
        return;
    }
    // Otherwise the rule table lets only the teacher's account end the
    // lesson here.
    if (model_->GetRole() == kRoleTeacher)
        return;
    LOG(INFO) << "classroom: the teacher finished the lesson";
    model_->SetFinished(true);
    EndLessonHere();
}

// The common end for a finish the backend accepted and for the teacher's word. The order matters:
// the channels are left before the box opens, so they do not stay joined while it waits for the
// user, and the view closes last because the box and the feedback form come before it.
void ClassroomPresenter::EndLessonHere()
{
    finish_request_ = FinishRequest::kNone;
    // Behind the end box and the forms the lesson's time has run out.
    if (clock_)
        clock_->Stop();
    LeaveClassroomChannels();
    const QPointer<ClassroomPresenter> self(this);
    showInformation(view_.get(), QStringLiteral("已下课!"), QStringLiteral("离开教室"), false,
                    model_->GetRole());
    if (!StillInLesson(self))
        return;
    ShowCourseFeedback();
    // Checked a second time because the feedback form is modal too, and the lesson can be torn
    // down while it is open.
    if (StillInLesson(self))
        CloseView();
}

// Leaves without any question and without finishing the lesson.
void ClassroomPresenter::RequestCloseWindow()
{
    emit SigHttpRequestFinishCourse(false);
}

void ClassroomPresenter::ShowCourseFeedback()
{
    CourseFeedbackByCourseId(GetClassroomInfo().course_.courseUuid);
}

void ClassroomPresenter::CourseFeedbackByCourseId(std::string course_uuid)
{
    // Other roles return here, so for them EndLessonHere() goes straight on to closing the view.
    if (model_->GetRole() != kRoleTeacher)
        return;
    LOG(INFO) << "ClassroomPresenter::CourseFeedbackByCourseId() TeacherFeedbackWidget " << course_uuid;
    // The form may be destroyed while it is shown. The guarded pointer then turns null, so the
    // lambda does not run a dead form and the delete below does nothing.
    QPointer<TeacherFeedbackWidget> form =
        new TeacherFeedbackWidget(QString::fromStdString(course_uuid), QString());
    ModalHook::Run(form, [&form] { return form ? form->exec() : 0; });
    delete form.data();
}

void ClassroomPresenter::DelayCourse(int minutes)
{
    // Kept for OnSendDelayCourse(), which takes the minutes from here and not from the reply.
    delay_minutes_ = minutes;
    BackendServer::GetInstance()->ReqDelayCourse(model_->GetCourseUuid().toStdString(),
                                                 static_cast<unsigned>(minutes), true);
}

void ClassroomPresenter::OnRequestAutoDelayCourse(int minutes)
{
    delay_minutes_ = minutes;
    BackendServer::GetInstance()->ReqDelayCourse(classroom_info_.course_.courseUuid,
                                                 static_cast<unsigned>(minutes), true);
    // Cleared as soon as the request is sent, without waiting for the reply, so a failed extension
    // does not set it back.
    model_->SetAutoDelayAllowed(false);
    if (notifier_)
        notifier_->SendDelayFlag();
}

void ClassroomPresenter::OnSendDelayCourse(DelayCourseResponse response)
{
    if (response.hasError) {
        Toast(QString::fromStdString(response.message));
        return;
    }
    // The lesson grows only after the backend has agreed: 10 minutes add 600 seconds. The
    // remaining time is read after this, so the text below already includes them.
    model_->AddLessonSeconds(delay_minutes_ * 60);
    SendDelayTime(delay_minutes_);
    Toast(QStringLiteral("延长上课时间成功！"));
    view_->SetRemainTimeText(ClassroomTime::FormatSeconds(model_->GetRemainingSeconds()));
}

void ClassroomPresenter::OnSetCourseTime(QString text)
{
    view_->SetRemainTimeText(text);
}

void ClassroomPresenter::OnRequestFinishClassBtnEnable(bool)
{
    view_->EnableExitClassroom(true);
}

}  // namespace velqo
