// The sending side of the classroom protocol: one builder per message kind,
// each ending in Send, which writes the envelope and hands it to the
// signalling engine for the lesson's channel, in pieces when it is long.
#pragma once

#include "mirolan/classroom/classroom_message.h"

#include <QJsonObject>
#include <QObject>
#include <QPen>
#include <QPoint>
#include <QString>

#include <cstdint>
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
    void SendStroke(PaintStroke* stroke);
    void SendClear();
    void SendBoardPage(const std::string& coursewareId);
    void SendPageDrawData(int page);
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

private:
    int64_t ElapsedMs() const;
    int64_t StartMs() const;
    // Code "23" and "26" share their payload.
    void SendSpeaker(const std::string& code, uint uid);

    ChatEngine* chat_engine_ = nullptr;
    ClassroomModel* model_ = nullptr;
};

}  // namespace velqo
