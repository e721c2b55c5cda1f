// The sending half of the multi-member window's board messages: each sender
// builds its payload from the window's state at the moment of sending and
// hands one whole envelope to the signalling channel. Messages are never cut
// into pieces: one over the signalling service's size cap is refused by it
// and comes back as the send-failure event of its message identifier.
#pragma once

#include "mirolan/board/paint_area.h"
#include "mirolan/board/paint_context.h"

#include <QRectF>
#include <QSize>
#include <QString>
#include <QVariantList>

#include <string>
#include <vector>

namespace velqo {

namespace sigsdk {
class SignalInstance;
}

// One board message before it is written as an envelope. The identifier
// labels the signalling service's send-result events; it is not delivered.
struct MultiBoardMessage {
    std::string methodtype;
    std::string methodparam;
    std::string scaling;
    std::string message_id;
};

// The compact envelope text of the message.
std::string MultiBoardEnvelope(const MultiBoardMessage& message);
// Sends the whole envelope on channel; nothing happens without an API
// object. The outcome arrives as the service's send events.
void SendEnvelope(sigsdk::SignalInstance* api, const std::string& channel, const MultiBoardMessage& message);

// What the senders read of their window.
class MultiBoardSource {
public:
    virtual ~MultiBoardSource() = default;
    // The board shown; null when the window has none.
    virtual PaintArea* ShownBoard() = 0;
    // The pen and draw-mode code in use.
    virtual PaintContext DrawingContext() = 0;
    // The size the window's boards were built with.
    virtual QSize WhiteBoardSize() = 0;
    virtual bool DocumentOpen() = 0;
    virtual int CurrentPage() = 0;
    virtual std::string CurrentCoursewareId() = 0;
    // The stored own strokes of a page; none for a page that is not stored.
    virtual std::vector<PaintStrokePtr> PageStrokes(int page) = 0;
    virtual void SendEnvelope(const MultiBoardMessage& message) = 0;
};

// The eleven senders; none reports a result.
class MultiBoardSender {
public:
    explicit MultiBoardSender(MultiBoardSource* source) : source_(source) {}

    void NoitfyFinishClass();
    // The last own stroke of the board shown; nothing without one.
    void OnNoitfyDrawShape();
    // The last received stroke of the board shown; nothing without one.
    void OnNotifyPenBoardDraw();
    void SendTextDraw(const QString& text, const QRectF& rect);
    void SendClearDraw();
    void SendOpenDoc(const std::string& coursewareId);
    void SendPageDrawData(int pageNum, const std::string& courseId);
    void SendCloseDoc(int first, int second);
    void SendBoardSize();
    void SendCode13(const std::string& text);
    void NoitfyClassRoomInfo();

    // The stroke texts of the own strokes of the board shown, or of the
    // stored strokes of page.
    QVariantList BuildDrawDataList(bool currentBoard, int page);

private:
    void SendStroke(const PaintStrokePtr& stroke);
    void Send(const std::string& code, std::string param, std::string scaling, const std::string& id);

    MultiBoardSource* source_;
};

}  // namespace velqo
