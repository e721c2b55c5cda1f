// The receiving side of the classroom protocol. Every channel message of
// the lesson passes through PraseMessage: messages of other channels and
// one's own are not acted on, the envelope is read, long messages are
// joined from their pieces per sender, the code is dispatched (changing the
// model and the board registry, or telling the presenter by a signal), and
// the board recording keeps what arrives while a teacher speaks. The sender
// is the signalling account, which the broker vouches for; every code acts
// only for the senders its rule names (Rules), judged by their roster role.
#pragma once

#include "libbedrock/api/classroom_records.h"
#include "libbedrock/api/session_records.h"
#include "mirolan/classroom/wire/board_recorder.h"
#include "mirolan/classroom/wire/classroom_message.h"
#include "mirolan/classroom/wire/code_rule.h"
#include "mirolan/classroom/wire/fragment_reassembler.h"
#include "mirolan/board/paint_stroke.h"

#include <QColor>
#include <QJsonObject>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velqo {

class ClassroomModel;

class PraseMsgManager : public QObject {
    Q_OBJECT
public:
    // What a handler gets: the message, its sender and, for a payload read
    // as an object, that object.
    struct Received {
        const ClassroomMessage& message;
        uint sender;
        QJsonObject object;
    };
    using Handler = void (PraseMsgManager::*)(const Received&);
    using Rule = CodeRule<Handler>;

    // One row per message code: who may send it, how its payload reads and
    // what handles it.
    static const std::vector<Rule>& Rules();
    // The longest chat payload shown, in bytes.
    static constexpr int kMaxChatBytes = 64 * 1024;
    // A clear and a page shown at most this far apart (sender's time) are
    // one board move.
    static constexpr int64_t kBoardMoveMs = 250;

    // Asks the backend for a courseware's page images, blocking: the call's
    // local loop handles other events meanwhile, the lesson's end among them.
    using ImageListRequest = std::function<void(const std::string& coursewareId)>;

    // Takes the classroom and user information of the session and opens
    // the lesson's board recording.
    PraseMsgManager();
    ~PraseMsgManager() override;

    // Ignored when null.
    void SetModel(ClassroomModel* model);
    // Replaces the backend request (tests).
    void SetImageListRequest(ImageListRequest request);
    // The lesson has ended: a handler waiting in a blocking call stops once
    // the call returns, and messages after it are not acted on.
    void EndLesson() { lesson_ended_ = true; }

    void PraseMessage(QString channel, const QString& account, uint uid, const QString& msg);
    void DispatchMessage(QString msg, int length, uint senderUid);
    static bool ParseEnvelope(QString msg, int length, ClassroomMessage* out);
    static bool ParseMethodParam(const std::string& text, QJsonObject* out);

    // The board changed size: the model's board size follows, at most the
    // whiteboard's width.
    void FitBoardSize(int width, int height);
    void AdjustBoardScale(int width, int height);

    // One piece; the joined text once its message is whole.
    std::optional<std::string> PraseFragment(const std::string& payload, uint senderUid);
    void PraseDrawPoints(QString methodparam);
    // The same from the envelope's own text, converted no further.
    void DrawPoints(const std::string& methodparam);
    void PraseBoardPage(QString coursewareId);
    void PrasePageDrawData(QString methodparam);
    void PraseBoardState(QString methodparam);
    void PraseDelayTime(QString methodparam);
    void PraseRecordTime(QString methodparam);
    void PraseMasterChanged(QString methodparam);
    void PraseWheelPos(QString methodparam);
    void PraseDelayFlag(const std::string& methodparam);
    void ReadDrawData(const std::string& courseId, int page, QString drawData);

    // Payload readers that no code dispatches to.
    // The peer's board size ("boardWidth", "boardHeight"); the scale
    // follows.
    void PraseBoardSize(QString methodparam);
    // Reads "courseId" and "page"; changes nothing.
    void PraseAddBoardPage(QString methodparam);
    // Closes the courseware "courseId" (never the whiteboard entry).
    void PraseRemoveCourseware(QString methodparam);
    // Closes page "page" of the open entry "courseId".
    void PraseRemoveBoardPage(QString methodparam);
    // Shows page "pageNum" of the entry that was on the board when this
    // parser was made; its "drawData" is read for no courseware, so no
    // stroke is kept.
    void PrasePageDrawDataV1(QString methodparam);
    // Tells the presenter that uid asks to speak.
    void RequestBeSpeaker(QString uid);

    static QColor ParseColor(const std::string& text);

    const FragmentReassembler& Reassembler() const { return reassembler_; }
    const BoardRecorder& Recorder() const { return recorder_; }
    // The board recording's rows of the messages parsed in between wait
    // until WriteHeldRecording (BoardRecorder::Hold), which writes them a
    // moment later together with the rows of the messages that come
    // meanwhile (at the latest when the lesson's parser goes): strokes come
    // close together, and a commit per row cost more than the row, on the
    // thread that draws the next one.
    void HoldRecording() { recorder_.Hold(); }
    void WriteHeldRecording();
    static constexpr int kRecordingDelayMs = 200;

signals:
    void SigOtherDraw();
    void SigChatMessage(QString uid, QString msg);
    void SigClearAllDraw();
    void SigMasterChanged(uint uid);
    void SigCurrentMaster(uint uid);
    void SigFilterHook(uint sender_uid, bool lock);
    void SigRequestBeSpeaker(QString uid);
    void SigRequestSpeakerRet(bool yes, QString msg);
    void SigShowLoading(bool show);
    void SigDrawAuth(bool allow);
    // A member showed whiteboard page (tab) page.
    void SigWhiteBoardShown(int page);
    void SigPreLoadCoursewareImage(QString id, int page, int unused);
    void SigBoardLimiteMessageTip();
    void SigRemoveCourseware(QString course_id);
    void SigRemoveWhiteboard(int page);
    void SigWheelEvent(float percent);
    void SigDrawHeightRange(int low, int high);
    void SigGetSystemInfo(QString json);
    void SigGetDeviceInfo(QString json);
    void SigSystemInfo(QString json);
    void SigDeviceInfo(QString json);
    // The lesson's end ("24"): from the teacher's account, or from the
    // member whose finish request this side agreed to.
    void SigFinishClass(uint sender);

private:
    // A whole message (arrived whole or joined): dispatched when it comes
    // from another participant on the lesson's channel, shown when it is
    // chat, recorded.
    void HandleWhole(const QString& text, const ClassroomMessage& message, const QString& account,
                     uint sender, bool on_channel);
    void Dispatch(const ClassroomMessage& message, uint sender);
    SenderFacts FactsOf(uint sender) const;
    bool DeviceInfoMayAct(const ClassroomMessage& message, uint sender) const;
    int SenderRole(uint sender) const;

    // The handlers of the rules.
    void OnChat(const Received& in);
    void OnDraw(const Received& in);
    void OnOpenDoc(const Received& in);
    void OnPageTurn(const Received& in);
    void OnClear(const Received& in);
    void SettleClearedPage(const ClassroomMessage& message, uint sender);
    // The sender's "time" of a message; -1 without one.
    static int64_t SentAt(const ClassroomMessage& message);
    void OnBoardSync(const Received& in);
    void OnDrawGrant(const Received& in);
    void OnSpeakerRequest(const Received& in);
    void OnSpeakerAnswer(const Received& in);
    void OnExtend(const Received& in);
    void OnSpeakerChanged(const Received& in);
    void OnRecordTime(const Received& in);
    void OnCurrentSpeaker(const Received& in);
    void OnLockScreen(const Received& in);
    void OnAutoDelay(const Received& in);
    void OnFinishClass(const Received& in);
    void OnScroll(const Received& in);
    void OnInfoRequest(const Received& in);
    void OnSystemInfo(const Received& in);
    void OnDeviceInfo(const Received& in);
    // Sets the peer's board size when it is one; false keeps the previous
    // factors.
    bool TakePeerBoardSize(int width, int height);
    // The payload's "boardWidth" and "boardHeight" as the peer's board, and
    // the scale to it.
    void RescaleToPeerBoard(const QJsonObject& object);
    // A payload's "courseId" and "page"; false when it is no object.
    static bool ReadCoursePage(const QString& methodparam, std::string* id, int* page);
    // False when the manager went, or the lesson ended, while the call
    // waited: the handler then stops.
    [[nodiscard]] bool RequestImageList(const std::string& id);
    void TakeHandedOverGrant(const QJsonValue& auth_draw);
    int64_t MonotonicMs() const;

    ClassroomModel* model_ = nullptr;
    // The entry on the board when the parser was made, by id: the registry
    // may remove or replace entries since.
    std::string entry_at_start_;
    ClassRoomModuleInfo classroom_info_;
    UserInfo user_info_;
    FragmentReassembler reassembler_;
    BoardRecorder recorder_;
    QTimer recording_delay_;
    ImageListRequest image_list_request_;
    bool lesson_ended_ = false;
    // The page a member's last "08" emptied, until its next message.
    struct ClearedPage {
        uint sender = 0;
        std::string id;
        int page = 0;
        int64_t sent_at = -1;
        std::vector<std::shared_ptr<PaintStroke>> strokes;
    };
    std::optional<ClearedPage> cleared_page_;
};

}  // namespace velqo
