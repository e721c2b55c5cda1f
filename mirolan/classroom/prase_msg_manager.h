// The receiving side of the classroom protocol. Every channel message of
// the lesson passes through PraseMessage: messages of other channels and
// one's own are not acted on, the envelope is read, long messages are
// joined from their pieces per sender, the code is dispatched (changing the
// model and the board registry, or telling the presenter by a signal), and
// the board recording keeps what arrives while a teacher speaks. The sender
// is the signalling account, which the broker vouches for; privileged codes
// act only for senders whose roster role allows them.
#pragma once

#include "libbedrock/api/classroom_records.h"
#include "libbedrock/api/session_records.h"
#include "mirolan/classroom/board_recorder.h"
#include "mirolan/classroom/classroom_message.h"
#include "mirolan/classroom/fragment_reassembler.h"

#include <QColor>
#include <QJsonObject>
#include <QObject>
#include <QPoint>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace velqo {

class ClassroomModel;

class PraseMsgManager : public QObject {
    Q_OBJECT
public:
    // Asks the backend for a courseware's page images (blocking).
    using ImageListRequest = std::function<void(const std::string& coursewareId)>;

    // Takes the classroom and user information of the session and opens
    // the lesson's board recording.
    PraseMsgManager();
    ~PraseMsgManager() override;

    // Ignored when null.
    void SetModel(ClassroomModel* model);
    // Replaces the backend request (tests).
    void SetImageListRequest(ImageListRequest request);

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
    void PraseBoardPage(QString coursewareId);
    void PrasePageDrawData(QString methodparam);
    void PraseBoardState(QString methodparam);
    void PraseDelayTime(QString methodparam);
    void PraseRecordTime(QString methodparam);
    void PraseMasterChanged(QString methodparam);
    void PraseWheelPos(QString methodparam);
    void PraseDelayFlag(const std::string& methodparam);
    void ReadDrawData(const std::string& courseId, int page, QString drawData);

    static QColor ParseColor(const std::string& text);

    const FragmentReassembler& Reassembler() const { return reassembler_; }
    const BoardRecorder& Recorder() const { return recorder_; }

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

private:
    // A whole message (arrived whole or joined): dispatched when it comes
    // from another participant on the lesson's channel, shown when it is
    // chat, recorded.
    void HandleWhole(const QString& text, const ClassroomMessage& message, const QString& account,
                     uint sender, bool on_channel);
    void Dispatch(const ClassroomMessage& message, uint sender);
    bool SenderMayUse(const ClassroomMessage& message, uint sender) const;
    int SenderRole(uint sender) const;
    // Sets the peer's board size when it is one; false keeps the previous
    // factors.
    bool TakePeerBoardSize(int width, int height);
    void RequestImageList(const std::string& id);
    int64_t MonotonicMs() const;

    ClassroomModel* model_ = nullptr;
    ClassRoomModuleInfo classroom_info_;
    UserInfo user_info_;
    FragmentReassembler reassembler_;
    BoardRecorder recorder_;
    ImageListRequest image_list_request_;
};

}  // namespace velqo
