// The sending side of the classroom protocol: one builder per message kind,
// each ending in Send, which writes the envelope and hands it to the
// signalling engine for the lesson's channel, in pieces when it is long.
#pragma once

#include "mirolan/classroom/wire/classroom_message.h"
#include "mirolan/classroom/wire/send_ledger.h"

#include <QJsonObject>
#include <QObject>
#include <QPen>
#include <QPoint>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velqo {

class ChatEngine;
class ClassroomModel;
class PaintStroke;

class NotifyMsgManager : public QObject {
    Q_OBJECT
public:
    // Takes the signalling engine of the engine manager.
    NotifyMsgManager();
    // Sends through engine instead (not owned).
    explicit NotifyMsgManager(ChatEngine* engine);

    void SetModel(ClassroomModel* model);
    void RefreshChatEngine();

    // One envelope to the lesson's signalling channel: whole up to 16384
    // bytes, else in pieces.
    void Send(const std::string& methodtype, const std::string& methodparam, const std::string& scaling);
    void SendFragments(std::string text, int size);
    // One piece as a "28" envelope; never cut again.
    void SendFragment(const MessageFragment& piece);
    // Peer to peer, to the account uid in decimal, without envelope.
    void SendInstanceMessage(uint uid, const std::string& text);
    void SendFinishClassRequest(uint uid);

    static std::string JsonToText(const QJsonObject& payload);

    // The builders, one per message kind.
    void SendChat(QString msg);
    // The same for the own chat page's line number line: its answer is told
    // with SigChatLineAnswered.
    void SendChatLine(QString msg, int line);
    void SendStroke(PaintStroke* stroke);
    // An own stroke of the board, kept until the engine has answered its
    // send, so that it can be sent again when the send failed.
    void SendStroke(const std::shared_ptr<PaintStroke>& stroke);
    // The same for a stroke drawn on page of the board entry course_id.
    void SendStrokeOf(const std::shared_ptr<PaintStroke>& stroke, const QString& course_id, int page);
    void SendClear();
    void SendBoardPage(const std::string& coursewareId);
    void SendPageDrawData(int page);
    // "10" for page of the open board entry id, shown or not.
    void SendPageDrawDataOf(const std::string& id, int page);
    void SendBoardSize(int width, int height);
    void SendCode13(const std::string& text);
    void SendBoardState();
    void SendDrawAuth(bool allow);
    void SendStartCourse();
    void SendRequestSpeaker();
    void SendSpeakerAnswer(const std::string& code, QString text);
    void SendDelayTime(int minutes);
    void SendMasterChange(uint uid);
    void SendFinishClass();
    void SendCurrentSpeaker(uint uid);
    void SendLockScreen(bool lock);
    void SendDelayFlag();
    void SendAddBoardPage(int page);
    void SendRemoveCourseware(const std::string& coursewareId);
    void SendRemoveBoardPage(int page);
    void SendWheelPos(int pos, int max);
    void SendGetSystemInfo(QString json);
    void SendGetDeviceInfo(QString json);
    void SendSystemInfo(QString json);
    void SendDeviceInfo(QString json);

    // The stroke texts: unconverted, and divided by the model's factors.
    static QString FormatColor(const QPen& pen);
    QString FormatPoints(const std::string& drawMode, const std::vector<QPoint>& points,
                         const std::vector<int64_t>& times) const;
    QString FormatScaledPoints(const std::string& drawMode, const std::vector<QPoint>& points,
                               const std::vector<int64_t>& times) const;
    // The drawData text of the shown page of the board's current entry.
    std::string BuildDrawDataList() const;

    // The engine's answer to the oldest send not answered yet (its
    // send-success or send-error event).
    void OnSendAnswered(bool ok);
    // The own strokes whose send failed since the last call, oldest first.
    std::vector<SendLedger::Stroke> TakeFailedStrokes() { return ledger_.TakeFailed(); }
    // The texts whose send failed since the last call, oldest first, and
    // one of them sent again as it was.
    std::vector<SendLedger::Text> TakeFailedTexts() { return ledger_.TakeFailedTexts(); }
    void SendAgain(const SendLedger::Text& text);
    // Whether a message of code goes again when its send fails: it changes
    // what a member sees, and the board a member coming back is handed
    // does not carry it.
    static bool SentAgainWhenFailed(const std::string& code);
    // Among those, the ones a handed-over board carries (pages, coursewares,
    // the clear, the board tabs).
    static bool CarriedByTheBoard(const std::string& code);
    bool HasFailedStrokes() const { return ledger_.HasFailed(); }
    size_t WaitingAnswers() const { return ledger_.Waiting(); }

signals:
    // The engine answered a send of the own chat page's line number line.
    void SigChatLineAnswered(int line, bool delivered);

private:
    int64_t ElapsedMs() const;
    int64_t StartMs() const;
    // Code "23" and "26" share their payload.
    void SendSpeaker(const std::string& code, uint uid);
    void SendStrokeTracked(PaintStroke* stroke, const SendLedger::Stroke& tracked);
    // Hands text to the engine for the lesson's channel; the ledger counts
    // it when the engine took it.
    void SendToChannel(const std::string& text);

    ChatEngine* chat_engine_ = nullptr;
    ClassroomModel* model_ = nullptr;
    SendLedger ledger_;
    // The stroke whose message is being sent, for the ledger; the code of
    // the message being sent and its chat line.
    SendLedger::Stroke sending_stroke_;
    std::string sending_code_;
    int sending_chat_line_ = -1;
};

}  // namespace velqo
