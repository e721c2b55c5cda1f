#pragma once

#include "libbedrock/api/classroom_records.h"
#include "libuiparts/presenter.h"
#include "mirolan/backend/reply_metatypes.h"

#include <QString>
#include <QVariant>

#include <deque>
#include <functional>
#include <string>

class QTimer;

namespace velqo {

class AvcEngineManager;
class AvCallEngine;
class ChatEngine;
class ClassroomModel;
class ClassroomTime;
class ClassroomWidget;
class CoursewaresManager;
class HandwriteDeviceCallbackImpl;
class Inkboard;
class IRemoteTool;
class NotifyMsgManager;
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

    void OnFinishCourse(bool ask);
    void AskLeaveClassroom();
    void AskExitChoice(uint peer);
    void SendExitClassroomRequest(uint peer);
    void HandleFinishClassMessage(const QString& text, uint sender);
    void RequestCloseWindow();
    void DelayCourse(int minutes);

    void MuteVideo(uint uid, bool open);
    void MuteAudio(uint uid, bool open);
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

    AvcEngineManager* GetEngineManager() const { return engine_manager_; }
    NotifyMsgManager* GetNotifier() const { return notifier_; }
    PraseMsgManager* GetParser() const { return parser_; }
    ClassroomModel* GetClassroomModel() const { return model_; }
    ClassroomWidget* GetClassroomView() const { return view_; }
    ClassroomTime* GetLessonClock() const { return clock_; }
    TransientMessage* GetLoadingAnimation() const { return loading_; }
    ClassRoomModuleInfo GetClassroomInfo() const;
    static int GetCurrentUserRole();
    static bool IsFirstDeviceTest();
    static void SetFirstDeviceTest(bool first);
    // The peer of the finish handshake: the teacher for a student, else the
    // student.
    uint GetLessonPeerUid() const;
    bool IsFinishRequestAllowed() const { return finish_request_allowed_; }

    // The modal reconnect window of the application shell: true when the
    // user asks to connect again. Set by the shell (it lives above the
    // classroom); without one a lost signalling login is only logged.
    using ReconnectPrompt = std::function<bool(QWidget* parent, int role)>;
    static void SetReconnectPrompt(ReconnectPrompt prompt);

signals:
    void SigFirstDeviceTest();
    void SigHttpRequestFinishCourse(bool finish);
    // The window has closed and the lesson's channels are left: receivers
    // delete the presenter with deleteLater.
    void SigExit();
    void SigAuthDrawMsg(bool allow);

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
    void OnNetWorkReconnect();
    void OnSetCourseTime(QString text);
    void SetAVReceiveStateOn();
    void SetAVReceiveStateOff();
    virtual void OnFirstRemoteVideo(uint uid);
    virtual void OnFristLocalVideoFrame(int width, int height, int elapsed);
    void OnUserOffline(uint uid, uint reason);
    virtual void OnAudioQuality(uint uid, int quality, ushort delay, ushort lost);
    virtual void OnAudioVolumeIndication(uint uid, uint volume, int total_volume);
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

protected:
    // A presenter that starts no lesson, for stand-ins that only need the
    // presenter's place in the main window.
    explicit ClassroomPresenter(std::nullptr_t);

    // Reports an engine event to the backend ("pc-" and the event's name).
    virtual void ReportEngineEvent(const std::string& type, int code);
    // Asks again for the signalling connection after a lost login.
    virtual void ShowNetworkReconnect();
    AvCallEngine* CallEngine() const;
    ChatEngine* SignalEngine() const;
    uint OwnUid() const;

private:
    void Init(QWidget* view, ClassroomModel* model);
    void InitCourseClock();
    void InitLoadingAnimation();
    void ConnectChatSignals();
    void ConnectAvCallSignals();
    void HandleChannelMessage(const QString& channel, const QString& account, uint uid, const QString& msg);
    bool IsLessonPeer(uint sender) const;
    void RecordAction(int button_id);

    ClassroomWidget* view_ = nullptr;
    ClassroomModel* model_ = nullptr;
    AvcEngineManager* engine_manager_ = nullptr;
    NotifyMsgManager* notifier_ = nullptr;
    PraseMsgManager* parser_ = nullptr;
    CoursewaresManager* coursewares_ = nullptr;
    ClassRoomModuleInfo classroom_info_;
    Inkboard* inkboard_ = nullptr;
    HandwriteDeviceCallbackImpl* pen_callback_ = nullptr;
    IRemoteTool* remote_tool_ = nullptr;
    TransientMessage* loading_ = nullptr;
    ClassroomTime* clock_ = nullptr;
    int delay_minutes_ = 0;
    QTimer* finish_request_timer_ = nullptr;
    bool peer_text_accepted_ = true;
    bool finish_request_pending_ = false;
    bool finish_request_allowed_ = true;
    int lockout_seconds_ = 0;
    int preload_page_count_ = 15;

    struct ChannelMessage {
        QString channel;
        QString account;
        uint uid;
        QString msg;
    };
    // Messages that arrived while one was being handled (a modal question
    // inside a handler runs an event loop): handled afterwards, in order.
    std::deque<ChannelMessage> waiting_messages_;
    bool handling_message_ = false;
};

}  // namespace velqo
