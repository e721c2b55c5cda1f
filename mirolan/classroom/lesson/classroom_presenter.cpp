/*
 * Runs one lesson from login to window close, between the chat and call engines, the backend, the
 * lesson model and the window. Init takes over the view and model, builds sender, receiver and
 * clock, connects their signals to slots here and logs in to signalling; a good login leads to
 * joining the lesson's channel. Channel messages are queued and handed one at a time to the
 * parser, whose signals come back to slots of this class. A lost login starts a repeating
 * background login and a modal reconnect window, both ended by the next successful one. Modal
 * windows run nested event loops in which the lesson can close, so code after them must check that
 * the presenter still lives and the lesson is open.
 */
#include "mirolan/classroom/lesson/classroom_presenter.h"

#include "inkboard/inkboard.h"
#include "inkboard/inkboard_manager.h"
#include "libbedrock/blocking_connect.h"
#include "libbedrock/directory_manager.h"
#include "libbedrock/modal_hook.h"
#include "libbedrock/storage_alarm.h"
#include "libbedrock/time_stamps.h"
#include "libuiparts/shared_toast.h"
#include "libuiparts/transient_message.h"
#include "mediacall/av_call_engine.h"
#include "mediacall/avc_engine_manager.h"
#include "mediacall/library/call_engine_library.h"
#include "mediacall/chat_engine.h"
#include "mirolan/backend/backend_server.h"
#include "mirolan/board/paint_area.h"
#include "mirolan/classroom/protocol/av_call_engine_callback_qt_impl.h"
#include "mirolan/classroom/protocol/chatcallback.h"
#include "mirolan/classroom/wire/classroom_message.h"
#include "mirolan/classroom/protocol/classroom_model.h"
#include "mirolan/classroom/protocol/classroom_time.h"
#include "mirolan/classroom/lesson/classroom_widget.h"
#include "mirolan/classroom/protocol/coursewares_manager.h"
#include "mirolan/classroom/lesson/handwrite_device_callback_impl.h"
#include "mirolan/classroom/protocol/notify_msg_manager.h"
#include "mirolan/classroom/protocol/prase_msg_manager.h"
#include "mirolan/devicetest/device_config.h"
#include "mirolan/constants/message_codes.h"
#include "mirolan/session/user_manager.h"
#include "mirolan/support/remote_help.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <utility>

#include <glog/logging.h>

namespace velqo {

namespace {
// One prompt for the whole process, built on first use, so it can be set before a lesson exists.
// It is an empty std::function until SetReconnectPrompt fills it, and calling an empty one throws,
// hence the test before the call.
ClassroomPresenter::ReconnectPrompt& Prompt()
{
    static ClassroomPresenter::ReconnectPrompt prompt;
    return prompt;
}
// Empty unless a dismiss function was given; OnLogin tests it before calling.
ClassroomPresenter::ReconnectDismiss& Dismiss()
{
    static ClassroomPresenter::ReconnectDismiss dismiss;
    return dismiss;
}
}  // namespace

// Ownership of both pointers passes to unique_ptr members in Init, so callers must not delete
// them.
ClassroomPresenter::ClassroomPresenter(QWidget* view, ClassroomModel* model)
{
    Init(view, model);
}

ClassroomPresenter::ClassroomPresenter()
{
    Init(new ClassroomWidget, new ClassroomModel);
}

// Init is not run, so view_, model_ and engine_manager_ stay null. CallEngine(), SignalEngine()
// and GetClassroomInfo() allow for that; slots that use view_ or model_ directly need a presenter
// that ran Init.
ClassroomPresenter::ClassroomPresenter(std::nullptr_t) {}

ClassroomPresenter::~ClassroomPresenter()
{
    // A null model_ marks a presenter that never ran Init.
    if (!model_)
        return;  // a stand-in that started no lesson
    // A box still open from this lesson must not outlive it.
    CloseLessonBoxes();
    if (AvCallEngine* call = CallEngine())
        call->StopPreView();
    InkboardManager::ReleaseInstance();
    // QObject's own destructor would drop these connections only after the members are gone. Done
    // here, no backend reply can start a slot of this class while it is being taken apart.
    disconnect(BackendServer::GetInstance(), nullptr, this, nullptr);
    // The order matters: the pen callback points back here, the view
    // reads the model until it goes.
    pen_callback_.reset();
    model_.reset();
    SetModel(nullptr);
    view_.reset();
    SetView(nullptr);
    remote_tool_.reset();
    notifier_.reset();
    parser_.reset();
    clock_.reset();
}

// The order of steps matters: the model needs the classroom data and role before anything reads
// them, and sender, parser and clock must exist before ConnectChatSignals takes their addresses.
// Login comes last, when the slots that answer it are connected.
void ClassroomPresenter::Init(QWidget* view, ClassroomModel* model)
{
    SetView(view);
    SetModel(model);
    // The cast gives null for any other widget class, and the CHECK then ends the program instead
    // of letting later calls run on a null view.
    view_.reset(qobject_cast<ClassroomWidget*>(view));
    CHECK(view_) << "the classroom's view is a ClassroomWidget";
    // Taken before the window is set up, so a box started from here on counts as the lesson's and
    // is closed by CloseLessonBoxes.
    modal_mark_ = ModalHook::LastStarted();
    view_->InitializeWindow();

    UserManager* session = UserManager::GetInstance();
    ClassRoomModuleInfo info;
    session->GetClassRoomModuleInfo(info);
    UserInfo user;
    session->GetUserInfo(user);
    // A copy besides the model's: GetClassroomInfo falls back to it without a model, and
    // OnFirstDeviceTest takes the login key from it.
    classroom_info_ = info;
    model->SetClassroomInfo(info);

    view_->SetPresenter(this);
    engine_manager_ = CallEngineLibrary::Manager();
    model_.reset(model);

    coursewares_ = CoursewaresManager::GetInstance();
    coursewares_->SetPaintArea(view_->GetPaintArea());
    coursewares_->Reset();
    PaintArea* board = view_->GetPaintArea();
    // Index 0 with notify false: the size is recorded but not announced, as this side has joined
    // no channel yet.
    SetBoardSize(0, board->GetDrawWidth(), board->GetDrawHeight(), false);
    model_->SetBoardSize(board->GetDrawWidth(), board->GetDrawHeight());
    model_->SetRole(session->GetRole());
    // Staff come to watch: their camera and microphone wait for their own
    // switch, even when they take the floor.
    const int role = model_->GetRole();
    // A range test, inclusive at both ends, so it depends on the numeric order of the role
    // constants. A role added between the two counts as staff.
    const bool staff = role >= kRoleClassMonitor && role <= kRoleTechnicalSupport;
    own_camera_open_ = own_micphone_open_ = !staff;
    if (AvCallEngine* call = CallEngine()) {
        // The engine takes "muted" while the members hold "open", hence the negation. For staff
        // both are false, so both local streams start muted; for other roles both start unmuted.
        call->MuteLocalVideo(!own_camera_open_);
        call->MuteLocalAudio(!own_micphone_open_);
    }

    notifier_ = std::make_unique<NotifyMsgManager>();
    notifier_->SetModel(model_.get());
    connect(notifier_.get(), &NotifyMsgManager::SigChatLineAnswered, this,
            &ClassroomPresenter::OnChatLineAnswered);
    parser_ = std::make_unique<PraseMsgManager>();
    parser_->SetModel(model_.get());
    model_->SetStartMs(static_cast<int64_t>(getCurrentMillisecondTime()));

    InitCourseClock();
    InitLoadingAnimation();
    ConnectChatSignals();
    ConnectAvCallSignals();

    remote_tool_.reset(CreateRemoteTool());
    inkboard_ = InkboardManager::GetInstance();
    // Must come before InitInkboard, which installs this callback on the pen device.
    pen_callback_ = std::make_unique<HandwriteDeviceCallbackImpl>(this);
    InitInkboard();

    // When the first device test is still due, login waits for it: ShowClassroom raises
    // SigFirstDeviceTest and OnFirstDeviceTest logs in afterwards.
    if (!IsFirstDeviceTest())
        LoginChat(info.signalingKey_, user.agoraUid_, 0);
}

void ClassroomPresenter::InitCourseClock()
{
    clock_ = std::make_unique<ClassroomTime>(model_.get());
    // Parented, so it goes with the presenter.
    finish_request_timer_ = new QTimer(this);
    // Ticks once a second when running; it is only set up here, not started.
    finish_request_timer_->setInterval(1000);
    connect(finish_request_timer_, &QTimer::timeout, this, &ClassroomPresenter::OnTimerTask);
    view_->SetRemainTimeText(clock_->GetLengthText());
}

void ClassroomPresenter::InitLoadingAnimation()
{
    loading_ = new TransientMessage(view_.get(), true);
    loading_->SetGifIcon(DirectoryManagerImpl().GetSkinsDirPath() + "/default/ClassRoom/wait.gif");
    loading_->SetShowTime(30);
    // Offset from the middle of the board, so the model's board size must be set by now. A board
    // of 1000 x 600 puts the animation at (500 + 160, 300 + 110) = (660, 410). It is not moved
    // here again when the board changes size.
    loading_->move(model_->GetBoardWidth() / 2 + 160, model_->GetBoardHeight() / 2 + 110);
    loading_->hide();
}

// May be called again: the callback is replaced only when it is not already this lesson's, while
// size, scale mode and shown state are refreshed each time. Without a pen device object it does
// nothing.
void ClassroomPresenter::InitInkboard()
{
    if (!inkboard_)
        return;
    if (inkboard_->GetCallback() != pen_callback_.get())
        inkboard_->SetCallback(pen_callback_.get());
    // Starting values: whatever GetBoardSize leaves untouched reaches the device as 1366 x 760.
    int width = 1366;
    int height = 760;
    view_->GetBoardSize(width, height);
    inkboard_->SetTargetSize(width, height);
    inkboard_->SetScaleMode(0);
    // Shows the state the device is in already; otherwise the window would have to wait for the
    // next change to know it.
    view_->UpdateInkboardState(InkboardStateNotify(static_cast<InkboardState>(inkboard_->GetDeviceState())));
}

// Connections without a stated type run at once when the signal is raised on this thread, so they
// act inside the parser's or engine's call. The queued ones run later from the event loop, after
// the code that raised them has moved on.
void ClassroomPresenter::ConnectChatSignals()
{
    ChatEngineCallbackQtImpl* chat = ChatEngineCallbackQtImpl::GetInstance();
    connect(chat, &ChatEngineCallbackQtImpl::sigLogin, this, &ClassroomPresenter::OnLogin);
    connect(chat, &ChatEngineCallbackQtImpl::sigLogout, this, &ClassroomPresenter::OnLogout);
    connect(chat, &ChatEngineCallbackQtImpl::sigChannelJoin, this, &ClassroomPresenter::OnChannelJoin);
    connect(chat, &ChatEngineCallbackQtImpl::sigChannelLeave, this, &ClassroomPresenter::OnChannelLeave);
    connect(chat, &ChatEngineCallbackQtImpl::sigUserJoin, this, &ClassroomPresenter::OnUserJoin);
    connect(chat, &ChatEngineCallbackQtImpl::sigUserLeave, this, &ClassroomPresenter::OnUserLeave);
    connect(chat, &ChatEngineCallbackQtImpl::sigChannelUserList, this,
            &ClassroomPresenter::OnChannelUserList);
    connect(chat, &ChatEngineCallbackQtImpl::sigMessageInstanceReceive, this,
            &ClassroomPresenter::OnMessageInstanceReceive);
    // Queued because a handler may open a box or make a blocking call, which must not happen
    // inside the engine's callback.
    connect(chat, &ChatEngineCallbackQtImpl::sigMessageChannelReceive, this,
            &ClassroomPresenter::OnMessageChannelReceive, Qt::QueuedConnection);
    connect(chat, &ChatEngineCallbackQtImpl::sigMessageSend, this, &ClassroomPresenter::OnMessageSend);
    connect(chat, &ChatEngineCallbackQtImpl::sigError, this, &ClassroomPresenter::OnError);
    // The receiver is the view, not this presenter, so the disconnect in OnClose leaves this one
    // in place; it ends with the widget.
    connect(AvCallEngineCallbackQtImpl::GetInstance(), &AvCallEngineCallbackQtImpl::SigNetworkQuality,
            view_.get(), &ClassroomWidget::SetNetworkQuality);

    // Blocking-queued from a worker's reply; direct from a blocking call on
    // this thread, which would otherwise wait for itself.
    BackendServer* backend = BackendServer::GetInstance();
    ConnectBlockingQueued(backend, &BackendServer::SigDelayCourseRet, this,
                          &ClassroomPresenter::OnSendDelayCourse);
    ConnectBlockingQueued(backend, &BackendServer::SigReqFinishCourseRet, this,
                          &ClassroomPresenter::OnFinishCourseHttpResponse);

    // The clock's signal is forwarded to this own signal further down, so a finish asked by the
    // clock and one raised by the presenter reach the same slot. OnClose cuts this connection.
    connect(this, &ClassroomPresenter::SigHttpRequestFinishCourse, this,
            &ClassroomPresenter::OnRequestFinishCourse);
    connect(this, &ClassroomPresenter::SigFirstDeviceTest, this, &ClassroomPresenter::OnFirstDeviceTest);
    connect(view_.get(), &ClassroomWidget::SigClose, this, &ClassroomPresenter::OnClose);

    connect(parser_.get(), &PraseMsgManager::SigRequestBeSpeaker, this,
            &ClassroomPresenter::OnSpeakerRequestDeal);
    connect(parser_.get(), &PraseMsgManager::SigRequestSpeakerRet, this,
            &ClassroomPresenter::OnRequestSpeakerRetMsg, Qt::QueuedConnection);
    // Not queued, unlike the speaker answer above: the new speaker is in force before the next
    // waiting message is parsed.
    connect(parser_.get(), &PraseMsgManager::SigMasterChanged, this, &ClassroomPresenter::OnSpeakerChanged);
    // Ended outside the dispatch: its boxes and forms do not hold it.
    connect(parser_.get(), &PraseMsgManager::SigFinishClass, this, &ClassroomPresenter::OnFinishClassMsg,
            Qt::QueuedConnection);
    connect(parser_.get(), &PraseMsgManager::SigCurrentMaster, this,
            &ClassroomPresenter::OnCurrentSpeakerMsg);

    connect(clock_.get(), &ClassroomTime::SigCourseTime, this, &ClassroomPresenter::OnSetCourseTime);
    connect(clock_.get(), &ClassroomTime::SigHttpRequestFinishCourse, this,
            &ClassroomPresenter::SigHttpRequestFinishCourse);
    connect(clock_.get(), &ClassroomTime::SigRequestFinishClassBtnEnable, this,
            &ClassroomPresenter::OnRequestFinishClassBtnEnable);
    connect(clock_.get(), &ClassroomTime::SigAutoDelayCourse, this,
            &ClassroomPresenter::OnRequestAutoDelayCourse);

    ConnectBoardSignals();
    ConnectServiceSignals();
    connect(StorageAlarm::Instance(), &StorageAlarm::SigWriteFailed, this,
            &ClassroomPresenter::OnStorageWriteFailed);
}

// Passing this as the context of the lambdas ties them to the presenter, so the disconnect in
// OnClose drops them together with the plain slots.
void ClassroomPresenter::ConnectAvCallSignals()
{
    AvCallEngineCallbackQtImpl* call = AvCallEngineCallbackQtImpl::GetInstance();
    connect(call, &AvCallEngineCallbackQtImpl::SigJoinChannel, this, &ClassroomPresenter::OnAVUserJoin);
    connect(call, &AvCallEngineCallbackQtImpl::SigLeaveChannel, this, &ClassroomPresenter::OnAVUserLeave);
    // The signal's reason is an int and the slot takes a uint; the lambda does the conversion.
    connect(call, &AvCallEngineCallbackQtImpl::SigUserOffline, this,
            [this](uint uid, int reason) { OnUserOffline(uid, static_cast<uint>(reason)); });
    connect(call, &AvCallEngineCallbackQtImpl::SigUserJoined, this,
            [this](uint uid, int) { OnCallMemberJoined(uid); });
    connect(call, &AvCallEngineCallbackQtImpl::SigUserMuteAudio, this, &ClassroomPresenter::OnUserMuteAudio);
    connect(call, &AvCallEngineCallbackQtImpl::SigUserMuteVideo, this, &ClassroomPresenter::OnUserMuteVideo);
    connect(call, &AvCallEngineCallbackQtImpl::SigAudioVolumeIndication, this,
            &ClassroomPresenter::OnAudioVolumeIndication);
    connect(call, &AvCallEngineCallbackQtImpl::SigFirstRemoteVideoDecoded, this,
            &ClassroomPresenter::OnFirstRemoteVideo, Qt::QueuedConnection);
    connect(call, &AvCallEngineCallbackQtImpl::SigFirstLocalVideoFrame, this,
            &ClassroomPresenter::OnFristLocalVideoFrame, Qt::QueuedConnection);
    connect(call, &AvCallEngineCallbackQtImpl::SigAudioQuality, this, &ClassroomPresenter::OnAudioQuality,
            Qt::QueuedConnection);
}

// Null without a manager or when the manager has no engine. It is looked up on each call instead
// of being kept, and callers must test the result.
AvCallEngine* ClassroomPresenter::CallEngine() const
{
    return engine_manager_ ? engine_manager_->GetAvCallEngine() : nullptr;
}

ChatEngine* ClassroomPresenter::SignalEngine() const
{
    return engine_manager_ ? engine_manager_->GetChatEngine() : nullptr;
}

uint ClassroomPresenter::OwnUid() const
{
    return UserManager::GetInstance()->GetAgoraUid();
}

ClassRoomModuleInfo ClassroomPresenter::GetClassroomInfo() const
{
    return model_ ? model_->GetClassroomInfo() : classroom_info_;
}

int ClassroomPresenter::GetCurrentUserRole()
{
    return UserManager::GetInstance()->GetRole();
}

bool ClassroomPresenter::IsFirstDeviceTest()
{
    return DeviceConfig().IsFirst();
}

void ClassroomPresenter::SetFirstDeviceTest(bool first)
{
    DeviceConfig().SetFirst(first);
}

// The code travels as text, for example 201 as "201".
void ClassroomPresenter::ReportEngineEvent(const std::string& type, int code)
{
    BackendServer::GetInstance()->ReqSendAgoraCommand(type, std::to_string(code), true);
}

// The window is shown first, so the device test opens over a visible classroom.
void ClassroomPresenter::ShowClassroom()
{
    if (view_)
        view_->show();
    if (IsFirstDeviceTest())
        emit SigFirstDeviceTest();
}

// Logs in only when the first-test flag is still set. Init logs in only when it is clear, so
// between them one login is made. The flag is cleared before the login, and the next lesson logs
// in straight from Init.
void ClassroomPresenter::OnFirstDeviceTest()
{
    view_->OnDeviceTest(true);
    if (!IsFirstDeviceTest())
        return;
    SetFirstDeviceTest(false);
    UserInfo user;
    UserManager::GetInstance()->GetUserInfo(user);
    LoginChat(classroom_info_.signalingKey_, user.agoraUid_, 0);
}

void ClassroomPresenter::JoinAvCall()
{
    const ClassRoomModuleInfo info = GetClassroomInfo();
    LOG(INFO) << "[mediacall:invok] JoinCall => commChannelid" << info.commChannelId_;
    // Set before the engine is asked, because OnAVUserJoin ignores a join that arrives while this
    // is false.
    av_call_asked_ = true;
    if (AvCallEngine* call = CallEngine()) {
        // Expired ones are refused, never passed on to fail at the relay.
        if (!call->SetRelayCredentials(info.turnUsername_, info.turnPassword_))
            LOG(WARNING) << "[mediacall:invok] relay credentials refused: expired";
        // The join goes ahead even when the relay credentials were refused; that is only logged.
        call->JoinCall(info.channelKey_, info.commChannelId_, OwnUid(), true);
    }
}

// Own state is put out of the call before the engine is told to leave, so nothing here waits for
// the engine's answer. With the flag cleared, a late join report is ignored.
void ClassroomPresenter::LeaveAvCall()
{
    av_call_asked_ = false;
    SetAVReceiveStateOff();
    LOG(INFO) << "[mediacall:invok] LeaveCall";
    if (AvCallEngine* call = CallEngine())
        call->LeaveCall();
}

// Only starts the login; the result arrives in OnLogin. It does not set login_pending_, which
// OnNetWorkReconnect does for the repeated logins.
void ClassroomPresenter::LoginChat(const std::string& key, uint uid, int flag)
{
    LOG(INFO) << "[mediacall:invok] Chat Login => uid" << uid;
    if (ChatEngine* chat = SignalEngine())
        chat->Login(key, uid, flag);
}

void ClassroomPresenter::JoinChatChannel(const std::string& channel)
{
    LOG(INFO) << "[mediacall:invok] JoinChat => chatchannelid" << channel;
    if (ChatEngine* chat = SignalEngine())
        chat->JoinChat(channel);
}

void ClassroomPresenter::LogoutChat()
{
    LOG(INFO) << "[mediacall:invok] Logout";
    if (ChatEngine* chat = SignalEngine()) {
        // The channel is left while still logged in, then the login itself is given up.
        chat->LeaveChat();
        chat->Logout();
    }
}

// Acts on the engines alone. Unlike LeaveAvCall it does not touch the model or the sets of call
// members and cameras, so use LeaveAvCall when the lesson goes on without the call.
void ClassroomPresenter::LeaveClassroomChannels()
{
    LOG(INFO) << "[mediacall:invok] Leave";
    av_call_asked_ = false;
    if (ChatEngine* chat = SignalEngine())
        chat->LeaveChat();
    if (AvCallEngine* call = CallEngine()) {
        call->StopAudioRecording();
        call->LeaveCall();
    }
    LogoutChat();
}

void ClassroomPresenter::OnLogin(int code, uint uid)
{
    LOG(INFO) << "[mediacall:callback] OnLogin => code:" << code << "uid:" << uid;
    ReportEngineEvent("pc-OnLogin", code);
    // Cleared on any answer, good or bad, so the background timer may try again at its next tick.
    login_pending_ = false;
    ShowReconnecting(false);
    // Only code 0 ends a loss. It stops the timer and, if the reconnect window is running, closes
    // it, which makes the prompt in ShowNetworkReconnect return.
    if (code == 0 && signalling_lost_) {
        signalling_lost_ = false;
        // Outside a call nothing else would take the cross of the loss away.
        view_->SetNetworkBack();
        if (background_login_)
            background_login_->stop();
        if (prompt_open_ && Dismiss())
            Dismiss()();
    }
    // ShowNetworkReconnect may run a nested event loop in which this object is deleted; the guard
    // tells so without touching a member.
    QPointer<ClassroomPresenter> self(this);
    if (code == 201) {
        // The window shows already: the next try comes in the background.
        if (prompt_open_)
            return;
        ShowNetworkReconnect();
        // The window is modal: the lesson may have been closed meanwhile,
        // or a login made while it showed has joined already.
        if (!self || !signalling_lost_)
            return;
    }
    JoinChatChannel(GetClassroomInfo().signallingChannelId_);
}

// Shows everyone as offline, since without signalling nobody's presence can be followed. Only code
// 102 goes on to reconnect; after another code no new login is started here.
void ClassroomPresenter::OnLogout(int code)
{
    LOG(INFO) << "[mediacall:callback] OnLogout => code:" << code;
    ReportEngineEvent("pc-OnLogout", code);
    members_unknown_ = true;
    ClassroomUserList users;
    // The loop walks a copy, so setting users offline in the model cannot disturb the list being
    // walked.
    if (model_->CopyUserList(users)) {
        users.First();
        for (ClassroomUser* user = users.Next(); user; user = users.Next()) {
            view_->SetUserOnlineState(user->uid, 2);
            model_->SetUserOnline(user->uid, false);
        }
    }
    if (code == 102) {
        view_->SetNetworkQuality(-1);
        ShowNetworkReconnect();
    }
}

// Replaces both functions for the whole process. If dismiss is left out it becomes empty, and a
// successful login then cannot close a window already showing.
void ClassroomPresenter::SetReconnectPrompt(ReconnectPrompt prompt, ReconnectDismiss dismiss)
{
    Prompt() = std::move(prompt);
    Dismiss() = std::move(dismiss);
}

// A lesson left broken until someone clicks is no lesson: while the window
// shows (and after it, until connected) the lesson tries by itself, and
// the window closes once a login succeeds; "再试一次" tries at once.
void ClassroomPresenter::ShowNetworkReconnect()
{
    // Comes before the early returns, so the background logins run even when the window is already
    // open or no prompt was set.
    KeepTryingToLogIn();
    if (prompt_open_)
        return;
    if (!Prompt()) {
        LOG(WARNING) << "classroom: signalling lost and no reconnect window to offer";
        return;
    }
    const QPointer<ClassroomPresenter> self(this);
    prompt_open_ = true;
    // Blocks in the modal window while events go on being handled: the background timer fires,
    // OnLogin may succeed and the lesson may close. That is why the state is checked again below.
    const bool now = Prompt()(view_.get(), model_->GetRole());
    if (!StillInLesson(self))
        return;
    prompt_open_ = false;
    // The loss may have ended while the window ran; a click on "try now" then needs no login.
    if (now && signalling_lost_) {
        // The new login may take its whole retry time: the lesson must not
        // look dead meanwhile.
        ShowReconnecting(true);
        // A background login may be under way already. It is left to finish, and the notice stays
        // until OnLogin answers it.
        if (!login_pending_)
            OnNetWorkReconnect();
    }
}

// Can be called repeatedly during one loss. The timer is made once and a running one is not
// restarted, as that would put the next try off: with 5000 ms, losses reported at 0 s and 4 s
// still give a try at 5 s, not 9 s.
void ClassroomPresenter::KeepTryingToLogIn()
{
    signalling_lost_ = true;
    if (!background_login_) {
        background_login_ = new QTimer(this);
        connect(background_login_, &QTimer::timeout, this, &ClassroomPresenter::TryLoginInBackground);
    }
    if (!background_login_->isActive())
        background_login_->start(background_login_ms_);
}

// The timer repeats until the loss is over, so a failed try needs no new start. OnClose does not
// stop it; the first tick after closing does, through lesson_closed_.
void ClassroomPresenter::TryLoginInBackground()
{
    if (!signalling_lost_ || lesson_closed_) {
        background_login_->stop();
        return;
    }
    if (login_pending_)
        return;  // the engine still tries, with its own back-off
    LOG(INFO) << "classroom: signalling lost; trying to log in again";
    OnNetWorkReconnect();
}

// What failed goes only to the log and the detail is dropped; the user sees one fixed notice.
void ClassroomPresenter::OnStorageWriteFailed(QString what, QString)
{
    // Once a lesson, whatever failed: the lesson itself goes on.
    if (storage_told_)
        return;
    storage_told_ = true;
    LOG(WARNING) << "classroom: " << what.toStdString() << " could not be written; the user is told";
    transientInformation(nullptr, QString::fromUtf8(StorageAlarm::kUserNotice), QString(), 5);
}

// The notice is made on first use and then reused. Hiding before it exists does nothing, so
// OnLogin can ask for that on every answer.
void ClassroomPresenter::ShowReconnecting(bool show)
{
    if (!show) {
        if (reconnecting_)
            reconnecting_->hide();
        return;
    }
    if (!reconnecting_)
        reconnecting_ = new TransientMessage(view_.get(), QStringLiteral("提示"),
                                             QStringLiteral("网络已断开，正在重新连接…"));
    // Fitted first, because the centring uses its size: a 300 x 60 notice in a 1200 x 800 view
    // goes to (450, 370).
    reconnecting_->adjustSize();
    reconnecting_->move((view_->width() - reconnecting_->width()) / 2,
                        (view_->height() - reconnecting_->height()) / 2);
    reconnecting_->show();
    reconnecting_->raise();
}

// Reads key and uid from the session afresh, not from the copy made at the start of the lesson.
void ClassroomPresenter::OnNetWorkReconnect()
{
    UserManager* session = UserManager::GetInstance();
    ClassRoomModuleInfo info;
    session->GetClassRoomModuleInfo(info);
    // Set before the call, so an answer delivered inside LoginChat clears it and is not
    // overwritten.
    login_pending_ = true;
    LoginChat(info.signalingKey_, session->GetAgoraUid(), 0);
}

void ClassroomPresenter::OnChannelJoin(int code, QString channel_id)
{
    LOG(INFO) << "[mediacall:callback] OnChannelJoin => code:" << code
              << "channelid:" << channel_id.toStdString();
    ReportEngineEvent("pc-OnChannelJoin", code);
    model_->SetUserOnline(OwnUid(), true);
}

void ClassroomPresenter::OnChannelLeave(int code, QString channel_id)
{
    LOG(INFO) << "[mediacall:callback] OnChannelLeave => code:" << code
              << "channelid:" << channel_id.toStdString();
    ReportEngineEvent("pc-OnChannelLeave", code);
    model_->SetUserOnline(OwnUid(), false);
}

void ClassroomPresenter::OnError(int code, QString name, QString desc)
{
    LOG(INFO) << "[mediacall:callback] OnError => code:" << code << "name:" << name.toStdString()
              << "desc:" << desc.toStdString();
    ReportEngineEvent("pc-OnError", code);
}

// Only success or failure is passed on; the message id is not used.
void ClassroomPresenter::OnMessageSend(int code, QString)
{
    if (notifier_)
        notifier_->OnSendAnswered(code == 0);
}

// Handles one message at a time, in order of arrival. If A opens a box and B arrives in the box's
// event loop, the inner call queues B and returns; once A is done, the outer loop takes B. Without
// this B would be applied in the middle of A.
void ClassroomPresenter::OnMessageChannelReceive(QString channel_id, QString account, uint uid, QString msg)
{
    if (lesson_closed_)
        return;
    waiting_messages_.Push({channel_id, account, uid, msg});
    if (handling_message_)
        return;  // the handler below this one takes it next
    handling_message_ = true;
    // Recording is held for the whole batch and written after drawing, so its file work does not
    // delay the picture.
    parser_->HoldRecording();
    const QPointer<ClassroomPresenter> self(this);
    while (!waiting_messages_.Empty()) {
        // Taken out by value before handling, since the handler's event loop may push further
        // messages into the queue.
        const WaitingMessages::Message next = waiting_messages_.Pop();
        HandleChannelMessage(next.channel, next.account, next.uid, next.msg);
        if (!StillInLesson(self))
            return;  // the lesson ended under a box or a blocking call of a handler
    }
    // Skipped by the return above on purpose: either the object is gone or the lesson is closed,
    // and then new messages are refused at the top.
    handling_message_ = false;
    DrawChangesNow();
    // The board recording's rows once the board shows what they hold.
    parser_->WriteHeldRecording();
}

void ClassroomPresenter::DrawChangesNow()
{
    // What the messages changed (a peer's stroke) is drawn at once rather
    // than after the window's other waiting events, video pictures and
    // timers among them.
    QWidget* window = view_ ? view_->window() : nullptr;
    // Qt gathers the repaints of a window's widgets in an UpdateRequest posted to the top-level
    // window, so the event is sent there and not to the view. Other posted events keep waiting;
    // with no repaint pending, nothing happens.
    if (window && window->isVisible())
        QCoreApplication::sendPostedEvents(window, QEvent::UpdateRequest);
}

// The account is compared first, so only the requester's own messages are parsed. Its other
// messages, and those whose envelope cannot be read, stay in the queue.
void ClassroomPresenter::ForgetWaitingSpeakerRequests(const QString& requester)
{
    waiting_messages_.RemoveIf([&requester](const WaitingMessages::Message& waiting) {
        ClassroomMessage message;
        return waiting.account == requester && ReadEnvelope(waiting.msg.toStdString(), &message) &&
               message.methodtype == CODE_SPEAKER_REQUEST;
    });
}

// Reached only from the loop in OnMessageChannelReceive, so slots connected directly to the parser
// run while handling_message_ is set.
void ClassroomPresenter::HandleChannelMessage(const QString& channel, const QString& account, uint uid,
                                              const QString& msg)
{
    parser_->PraseMessage(channel, account, uid, msg);
}

void ClassroomPresenter::OnAVUserJoin(QString channel, uint)
{
    if (channel.isEmpty())
        return;
    if (!av_call_asked_) {
        LOG(INFO) << "[mediacall:callback] a join of the call left since: not in it";
        return;
    }
    SetAVReceiveStateOn();
}

// Nothing to do here: LeaveAvCall has already cleared the call state before asking the engine to
// leave.
void ClassroomPresenter::OnAVUserLeave() {}

void ClassroomPresenter::SetAVReceiveStateOn()
{
    LOG(INFO) << "[mediacall:callback] OnJoinAVChannel";
    ReportEngineEvent("pc-OnJoinAVChannel", 0);
    model_->SetInAvChannel(OwnUid(), true);
}

// The cleared sets describe the call being left, and the next call fills them again from its own
// reports. muted_microphones_ is not among them and keeps its entries.
void ClassroomPresenter::SetAVReceiveStateOff()
{
    arrived_videos_.clear();
    muted_cameras_.clear();
    call_members_.clear();
    LOG(INFO) << "[mediacall:callback] OnLeaveAVChannel";
    ReportEngineEvent("pc-OnLeaveAVChannel", 0);
    model_->SetInAvChannel(OwnUid(), false);
    // Out of the call, it vouches for nobody: those it held leave, after
    // the handling that took this side out.
    if (!held_leaves_.empty())
        QMetaObject::invokeMethod(this, &ClassroomPresenter::ReleaseAllHeldLeaves, Qt::QueuedConnection);
}

// The closed flag goes first: closing the boxes lets the code that opened them run on, and
// StillInLesson must already be false there. Call signals are cut before the channels are left, so
// the leave's own reports do not come back here. SigExit is last because its receivers dispose of
// the presenter.
void ClassroomPresenter::OnClose()
{
    lesson_closed_ = true;
    if (parser_)
        parser_->EndLesson();
    handshake_.EndLesson();
    CloseLessonBoxes();
    disconnect(AvCallEngineCallbackQtImpl::GetInstance(), nullptr, this, nullptr);
    LeaveClassroomChannels();
    if (finish_request_timer_)
        finish_request_timer_->stop();
    // Cuts only connections from this object to itself, such as the finish request; SigExit still
    // reaches other receivers.
    disconnect(this, nullptr, this, nullptr);
    emit SigExit();
}

// Runs from OnClose and again from the destructor, which covers a presenter destroyed without its
// window having closed.
void ClassroomPresenter::CloseLessonBoxes()
{
    const int closed = ModalHook::CloseStartedAfter(modal_mark_);
    if (closed > 0)
        LOG(INFO) << "classroom: the lesson ended with " << closed << " box(es) open; closed";
}

// Only closes the window. The lesson itself is ended by OnClose, when the view raises SigClose.
void ClassroomPresenter::CloseView()
{
    if (QWidget* view = GetView())
        view->close();
}

}  // namespace velqo
