#pragma once

#include "libbedrock/api/classroom_records.h"
#include "libbedrock/api/courseware_records.h"
#include "libuiparts/presenter.h"
#include "libuiparts/transient_message.h"
#include "mirolan/backend/reply_metatypes.h"
#include "mirolan/classroom/wire/finish_handshake.h"
#include "mirolan/classroom/wire/waiting_messages.h"

#include <QPointer>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <map>
#include <set>
#include <string>

class QTimer;

namespace velqo {

class AvcEngineManager;
class AvCallEngine;
class ChatEngine;
class ClassroomModel;
class ClassroomTime;
class ClassroomWidget;
struct ComputerSummary;
class CoursewaresManager;
class HandwriteDeviceCallbackImpl;
class Inkboard;
class IRemoteTool;
class NotifyMsgManager;
class PaintStroke;
class PraseMsgManager;
class TransientMessage;

// Runs one lesson: joins the signalling channel, keeps the roster and the
// speaker in the model, answers the finish handshake with the lesson's peer,
// and leaves. The role presenters derive from it. Owns its view, model,
// sender, receiver, lesson clock, pen callback and remote tool.
class ClassroomPresenter : public Presenter {
    Q_OBJECT
public:
    // Starts a lesson with the given window and model (both taken over).
    ClassroomPresenter(QWidget* view, ClassroomModel* model);
    // Starts a lesson with a plain window and a new model.
    ClassroomPresenter();
    ~ClassroomPresenter() override;

    virtual void ShowCourseFeedback();
    virtual void CourseFeedbackByCourseId(std::string course_uuid);
    virtual void LeaveAvCall();
    virtual void RequestLeaveClassroom();
    virtual void SetSpeaker(bool on);
    virtual void OnMembersChanged();
    virtual void RefreshMembers();
    virtual void OnRecordUserJoin();

    // Shows the classroom window (asks for the first device test when due).
    virtual void ShowClassroom();
    void JoinAvCall();
    void LoginChat(const std::string& key, uint uid, int flag);
    void JoinChatChannel(const std::string& channel);
    void LogoutChat();
    // Leaves the chat channel and the call and logs out of signalling.
    virtual void LeaveClassroomChannels();
    // Closes the classroom window.
    virtual void CloseView();
    void InitInkboard();
    // The label of a roster role on the tiles; each role presenter has its
    // own table (empty here).
    virtual QString GetRoleName(int role);

    void OnFinishCourse(bool ask);
    void AskLeaveClassroom();
    void AskExitChoice(uint peer);
    void SendExitClassroomRequest(uint peer);
    void HandleFinishClassMessage(const QString& text, uint sender);
    // The question of the peer's finish request, then the answer.
    void AnswerFinishRequest(int role);
    void RequestCloseWindow();
    void DelayCourse(int minutes);

    // For the own uid these are the user's own choice, which the own camera
    // and microphone keep until the user changes it.
    void MuteVideo(uint uid, bool open);
    void MuteAudio(uint uid, bool open);
    // The own camera and microphone as the user last set them: on for a
    // teacher or student until switched off, off for staff until switched
    // on.
    bool IsOwnCameraOpen() const { return own_camera_open_; }
    bool IsOwnMicphoneOpen() const { return own_micphone_open_; }
    void RequestAsSpeaker();
    void SendBoardState();
    void SendClear();
    void SendCurrentSpeaker(uint uid);
    void SendMasterChange(uint uid);
    void SendStartCourse();
    void SendFinishClass();
    void SendDelayTime(int minutes);
    void SendBoardPage(const std::string& courseware_id);
    void SendPageDrawData(int page);
    // Records the board's own size for board index (0 the whiteboard) and
    // announces it to the others when notify is set.
    void SetBoardSize(int index, int width, int height, bool notify);

    // The board, its tabs, the page bar and the courseware thumbnails, as
    // the window reports the user's acts; each keeps the others' boards in
    // step.
    void OpenWhiteBoard(int page);
    void SwitchWhiteBoard(int page);
    void AddWhiteBoard();
    void OpenCourseware(QString id);
    void RemoveCourseware(std::string id);
    void SelectCourseware(QString id);
    void ChangePage(std::string id, int page);
    void ShowPage(int page);
    // Fetches the next window of page images when the thumbnails end.
    void SwitchCourseware(QString id);
    void SendClearScreen();
    // The last own stroke, after each mouse release.
    void SendDrawItem(std::shared_ptr<PaintStroke> stroke);
    void SendDrawAuth(bool allow);
    void SendWheelPos(int pos, int max);
    // The page number in an image address ("…/12.png" is 12); -1 for an
    // empty address, 0 when the name is no number.
    static int GetPageIndexFromPath(const QString& url);
    // Whether the image of a page of the user's courseware is on disk, in
    // the courseware folder where the page images are stored.
    static bool IsCourseImageCached(const std::string& courseware_id, int page);
    // The open courseware whose shown page's address has the sixth
    // "/"-separated part of url; empty when none.
    static QString GetCoursewareIdByUrl(const QString& url);
    // Shows the loading animation for 30 seconds, or hides it.
    void ShowLoadingPic(bool show);
    // Page images that arrive no longer reach the board.
    void DisconnectCourseImageReply();

    void SendChatMessage(QString msg);
    void LockScreen(bool lock);
    // Switches the keyboard filter; the result of the switch, or false when
    // it was already as asked.
    bool LockKeyboard(bool lock);
    // The system information record this computer answers a "100" with:
    // its inventory's values and the program's version.
    static QString SystemInfoText(uint uid);
    static QString SystemInfoText(uint uid, const ComputerSummary& computer, const QString& version);
    // Wires the device-test window the view has just opened.
    void ConnectToolBar();
    void RemoteAssistance();
    void OpenInkboard(bool connect);
    int GetPreloadPageCount() const { return preload_page_count_; }

    AvcEngineManager* GetEngineManager() const { return engine_manager_; }
    NotifyMsgManager* GetNotifier() const { return notifier_.get(); }
    PraseMsgManager* GetParser() const { return parser_.get(); }
    ClassroomModel* GetClassroomModel() const { return model_.get(); }
    ClassroomWidget* GetClassroomView() const { return view_.get(); }
    ClassroomTime* GetLessonClock() const { return clock_.get(); }
    TransientMessage* GetLoadingAnimation() const { return loading_; }
    // The notice shown from "再试一次" until the signalling login answers;
    // nullptr before the first.
    TransientMessage* GetReconnectingNotice() const { return reconnecting_; }
    ClassRoomModuleInfo GetClassroomInfo() const;
    static int GetCurrentUserRole();
    static bool IsFirstDeviceTest();
    static void SetFirstDeviceTest(bool first);
    // The peer of the finish handshake: the teacher for a student, else the
    // student.
    uint GetLessonPeerUid() const;
    bool IsFinishRequestAllowed() const { return handshake_.IsRequestAllowed(); }
    const FinishHandshake& GetFinishHandshake() const { return handshake_; }
    // False once the lesson's window has closed.
    bool IsLessonOpen() const { return !lesson_closed_; }

    // The modal reconnect window of the application shell: true when the
    // user asks to connect again ("try now"). Set by the shell (it lives
    // above the classroom); without one a lost signalling login is only
    // logged. dismiss closes the window while it runs (the prompt then
    // returns false): the lesson has connected again by itself.
    using ReconnectPrompt = std::function<bool(QWidget* parent, int role)>;
    using ReconnectDismiss = std::function<void()>;
    static void SetReconnectPrompt(ReconnectPrompt prompt, ReconnectDismiss dismiss = nullptr);
    // How often the lesson tries to log in again while signalling is lost
    // (the window shown or not); tests shorten it.
    static constexpr int kBackgroundLoginMs = 5000;
    void SetBackgroundLoginInterval(int ms) { background_login_ms_ = ms; }
    bool IsSignallingLost() const { return signalling_lost_; }
    // From a loss of our own signalling until the channel's user list
    // comes: who is offline is not known, only shown so.
    bool AreMembersUnknown() const { return members_unknown_; }

signals:
    void SigFirstDeviceTest();
    void SigHttpRequestFinishCourse(bool finish);
    // The window has closed and the lesson's channels are left: receivers
    // delete the presenter with deleteLater.
    void SigExit();
    void SigAuthDrawMsg(bool allow);
    void SigAddCoursewareItem(QString id, QString name);
    void SigPreLoadPerchImage(std::string courseware_id, int start, int end);

public slots:
    void OnLogin(int code, uint uid);
    virtual void OnLogout(int code);
    void OnChannelJoin(int code, QString channel_id);
    void OnChannelLeave(int code, QString channel_id);
    void OnUserJoin(QString account, uint uid);
    void OnUserLeave(QString account, uint uid);
    void OnChannelUserList(int n, QVariant accounts, QVariant uids);
    void OnMessageInstanceReceive(QString account, uint uid, QString msg);
    void OnMessageChannelReceive(QString channel_id, QString account, uint uid, QString msg);
    void OnMessageSend(int code, QString msg_id);
    void OnError(int code, QString name, QString desc);
    void OnSpeakerRequestDeal(QString requester);
    void OnSendDelayCourse(DelayCourseResponse response);
    virtual void OnRequestSpeakerRetMsg(bool yes, QString msg);
    void OnTimerTask();
    void OnRequestFinishClassBtnEnable(bool enable);
    void OnRequestAutoDelayCourse(int minutes);
    void OnFinishCourseHttpResponse(FinishCourseResponse reply);
    // A "24": the teacher's ends the lesson here too; that of the member
    // whose finish request this side agreed to makes this side finish it.
    void OnFinishClassMsg(uint sender);
    void OnNetWorkReconnect();
    void OnSetCourseTime(QString text);
    void SetAVReceiveStateOn();
    void SetAVReceiveStateOff();
    virtual void OnFirstRemoteVideo(uint uid);
    virtual void OnFristLocalVideoFrame(int width, int height, int elapsed);
    void OnUserOffline(uint uid, uint reason);
    // The call reports a member in it.
    void OnCallMemberJoined(uint uid);
    virtual void OnAudioQuality(uint uid, int quality, ushort delay, ushort lost);
    virtual void OnAudioVolumeIndication(uint uid, uint volume, int total_volume);
    // A member's own microphone switch, as the call reports it.
    void OnUserMuteAudio(uint uid, bool muted);
    // A member's own camera switch, as the call reports it.
    void OnUserMuteVideo(uint uid, bool muted);
    virtual void OnAVUserJoin(QString channel, uint id);
    virtual void OnAVUserLeave();
    virtual void OnSpeakerChanged(uint speaker_id);
    virtual void OnCurrentSpeakerMsg(uint speaker_id);
    virtual void OnRequestAsSpeaker(bool as_speaker);
    void OnRequestAsSpeaker();
    virtual void EnableClassroomTools(bool on);
    virtual void InitClassroomView();
    void OnClose();
    void OnRequestFinishCourse(bool finish);
    void OnFirstDeviceTest();

    void OnCourseImageListCallBack(CoursewareImgListResponse list);
    void OnShowCourseImage(CoursewareImgResponse response);
    void OnInitAddCoursewareItem(QString id, QString name);
    void OnPreLoadPerchImage(std::string courseware_id, int start, int end);
    void OnPreLoadCourseImage(QString courseware_id, int page, int unused);
    void OnRemoveCourseware(QString courseware_id);
    void OnRemoveWhiteBoard(int page);
    void OnOtherDrawBoard();
    void OnClearScreen();
    void OnBoardLimiteMessageTip();
    void OnShowLoadingPic(bool show);
    void OnCoursewareInfoHttpResponse(CoursewareInfoResponse reply);
    void OnSlotSetWheelPos(float percent);
    void OnDrawHeightRange(int min, int max);
    void OnGetSystemInfo(QString json);
    void OnGetDeviceInfo(QString json);
    virtual void OnSystemInfo(QString json);
    virtual void OnDeviceInfo(QString json);
    virtual void OnNewChatMessage(QString sender_uid, QString msg);
    virtual void OnGetLockScreenMsg(uint sender_uid, bool lock);
    virtual void OnAuthorizeBoardMsg(bool authorize);
    // A member showed whiteboard tab page: it shows here too.
    void OnWhiteBoardShown(int page);
    void OnPlayoutTestResult(bool ok, QString msg);
    void OnMicphoneTestResult(bool ok, QString msg);
    void OnCameraTestResult(bool ok, QString msg);
    void OnNetworkTestResult(bool ok, QString msg);
    void OnComputerTestResult(bool ok, QString msg);
    virtual void OnCameraDeviceList(QString msg);
    virtual void OnMicphoneDeviceList(QString msg);
    virtual void OnPlayoutDeviceList(QString msg);

protected:
    // Whether the member's pictures come in the call now: its first frame
    // came and it has neither left the call nor closed its camera since. A
    // tile made afresh for it shows them (no first frame comes again).
    bool IsVideoArriving(uint uid) const;
    // A member held since signalling lost it leaves now; all of them when
    // this side is out of the call.
    void ReleaseHeldLeave(uint uid);
    void ReleaseAllHeldLeaves();
    // After a nested loop (a box, a form): whether self still lives and its
    // lesson goes on. Code after the loop stops when it does not.
    static bool StillInLesson(const QPointer<ClassroomPresenter>& self)
    {
        return self && !self->lesson_closed_;
    }

    // A presenter that starts no lesson, for stand-ins that only need the
    // presenter's place in the main window.
    explicit ClassroomPresenter(std::nullptr_t);

    // Reports an engine event to the backend ("pc-" and the event's name).
    virtual void ReportEngineEvent(const std::string& type, int code);
    // Sends the finish request of the lesson's course to the backend.
    virtual void SendFinishCourseRequest(const std::string& course_uuid);
    // Asks again for the signalling connection after a lost login.
    virtual void ShowNetworkReconnect();
    // Says the lesson is connecting again, or stops saying it.
    void ShowReconnecting(bool show);
    // Signalling is lost: a login is tried every background interval (one
    // at a time) until one succeeds, whether the window shows or not.
    void KeepTryingToLogIn();
    void TryLoginInBackground();
    // A file of the lesson (the board record, the recording) could not be
    // written: the user is told once a lesson, without a box.
    void OnStorageWriteFailed(QString what, QString detail);
    AvCallEngine* CallEngine() const;
    ChatEngine* SignalEngine() const;
    uint OwnUid() const;
    // The own camera and microphone as the user last set them, and the own
    // tile, where there is one, showing that and offering the switches.
    void ApplyOwnDevices();
    // The lesson is over on this side: channels left, "已下课!", the end
    // forms, the window closed.
    void EndLessonHere();
    // Whether the member switched its microphone off (the own one: as this
    // user last set it).
    bool IsMicrophoneSwitchedOff(uint uid);

    void AddCourseware(const Courseware& courseware);
    void PreLoadFirstImages(const Courseware& courseware);
    void PreLoadCourseImage(const std::string& id, int start, int end);
    void ShowCachedCourseImages(const std::string& id, int from, int to);
    void SwitchToCourseware(const std::string& id);
    // Keeps the thumbnail of the courseware page on the board, then saves
    // and clears the board.
    void SaveBoardThumbnail();
    // The board to everyone ("08", then "14"), unless it is blank.
    void AnnounceBoard();
    // What this side holds to a member coming back: "09" per open
    // courseware, "10" per page with ink or open tab not shown, then the
    // shown page as "14", which carries the grant, and "15" from a
    // teacher's side that granted; a blank board as its "14" alone. Pages
    // only add to what the receiver holds.
    void HandOverBoard();
    // Own strokes whose send failed go again, each to its own page, unless
    // it was cleared meanwhile.
    void ResendFailedStrokes();
    // The texts whose send failed go again, in order; those a board handed
    // over carries are dropped when it was.
    void ResendFailedTexts(bool board_handed_over);
    // The engine answered a send of an own chat line: a line that failed is
    // marked on the page until it goes.
    void OnChatLineAnswered(int line, bool delivered);
    // Member uid is back: the board goes to it from the speaker, and from a
    // side holding a drawing while nobody speaks (or the member is the
    // speaker who entered again and announced itself first); otherwise what
    // failed to go goes now.
    void WelcomeBack(uint member);

private:
    void ConnectBoardSignals();
    // Chat, lock screen and the device-information requests.
    void ConnectServiceSignals();
    void ShowLoading(bool show);
    void RefreshModelBoardSize();
    // Fits the own board size to the current entry's page size.
    void FitBoardToCurrent();
    // The page of the open entry id whose image address is url; -1 when none.
    int FindPageOfImage(const std::string& id, const QString& url) const;

    void Init(QWidget* view, ClassroomModel* model);
    void InitCourseClock();
    void InitLoadingAnimation();
    void ConnectChatSignals();
    void ConnectAvCallSignals();
    void HandleChannelMessage(const QString& channel, const QString& account, uint uid, const QString& msg);
    void DrawChangesNow();
    // Drops the speaker requests of requester that came while its request
    // was asked: the answer given is theirs too.
    void ForgetWaitingSpeakerRequests(const QString& requester);
    bool IsLessonPeer(uint sender) const;
    void RecordAction(int button_id);
    // Closes the boxes and forms opened during the lesson, once it ends.
    void CloseLessonBoxes();

    std::unique_ptr<ClassroomWidget> view_;
    std::unique_ptr<ClassroomModel> model_;
    AvcEngineManager* engine_manager_ = nullptr;
    std::unique_ptr<NotifyMsgManager> notifier_;
    std::unique_ptr<PraseMsgManager> parser_;
    CoursewaresManager* coursewares_ = nullptr;
    ClassRoomModuleInfo classroom_info_;
    Inkboard* inkboard_ = nullptr;
    std::unique_ptr<HandwriteDeviceCallbackImpl> pen_callback_;
    std::unique_ptr<IRemoteTool> remote_tool_;
    TransientMessage* loading_ = nullptr;
    QPointer<TransientMessage> reconnecting_;
    // From a lost login until a login succeeds; a login asked and not yet
    // answered; the reconnect window running.
    // The own lines on the chat page so far.
    int own_chat_lines_ = 0;
    bool signalling_lost_ = false;
    bool members_unknown_ = false;
    bool login_pending_ = false;
    bool prompt_open_ = false;
    QTimer* background_login_ = nullptr;
    int background_login_ms_ = kBackgroundLoginMs;
    // The user has heard of a failed write in this lesson.
    bool storage_told_ = false;
    std::unique_ptr<ClassroomTime> clock_;
    int delay_minutes_ = 0;
    QTimer* finish_request_timer_ = nullptr;
    FinishHandshake handshake_;
    // Where the lesson's finish request stands. The channels are left only
    // once the backend has taken it; a failed one is sent again by "下课".
    enum class FinishRequest { kNone, kSent, kFailed };
    FinishRequest finish_request_ = FinishRequest::kNone;
    // A speaker request is being asked: further ones are not stacked on it.
    bool speaker_request_open_ = false;
    int preload_page_count_ = 15;
    // The last modal run started before the lesson: later ones are the
    // lesson's and close with it.
    std::uint64_t modal_mark_ = 0;
    bool lesson_closed_ = false;
    // Whether the call was last asked to be joined, not left: a join the
    // engine reports after we left (it came back from a lost connection
    // meanwhile) is no call we are in.
    bool av_call_asked_ = false;

    // Messages that arrived while one was being handled (a modal question
    // or a blocking call inside a handler runs an event loop): handled
    // afterwards, in order, and bounded.
    WaitingMessages waiting_messages_;
    bool handling_message_ = false;
    // Members whose microphone the call reports switched off.
    std::set<uint> muted_microphones_;
    // The user's own camera and microphone switches (set with the role).
    bool own_camera_open_ = true;
    bool own_micphone_open_ = true;
    // Members whose first frame came in the call, and those whose camera
    // the call reports switched off.
    std::set<uint> arrived_videos_;
    std::set<uint> muted_cameras_;
    // Members the call has: reported joined and not gone since. The call
    // keeps a member whose media still comes through a broker outage.
    std::set<uint> call_members_;
    // Members the signalling channel lost while the call still had them,
    // by account: they stay in the lesson until the call lets them go too.
    std::map<uint, QString> held_leaves_;
};

}  // namespace velqo
