/*
 * Builds the window's outgoing board messages and passes them to its source. The methods read the
 * shown board, the drawing context and the document state through source_, write a payload as
 * compact JSON or plain text, and give it to Send with a message code and a fixed id. The free
 * functions cover the last stretch: MultiBoardEnvelope turns such a message into envelope text and
 * SendEnvelope puts it on a signal channel. Field types matter throughout, because
 * MultiBoardReader reads some sizes as numbers and others as text.
 */
#include "mirolan/legacy/multi_board_sender.h"

#include "mirolan/classroom/wire/classroom_message.h"
#include "mirolan/constants/message_codes.h"
#include "mirolan/legacy/multi_board_codec.h"
#include "platform/sigsdk/signal_instance.h"

#include <QJsonObject>

namespace velqo {

namespace {

// Message ids that go to the channel beside the text. MultiBoardReader chooses its handler by
// methodtype and does not look at them.
const std::string kDrawId = "NoitfyDrawPoints";
const std::string kFinishId = "finish_class_message";
const std::string kClearId = "clear_draw_message";
const std::string kOpenDocId = "open_doc_message";
const std::string kPageId = "page_up_message";
// Shared by the messages peers ignore and the board state.
const std::string kOtherId = "close_doc_message";

std::string Compact(const QJsonObject& object)
{
    return JsonToCompactText(object).toStdString();
}

}  // namespace

std::string MultiBoardEnvelope(const MultiBoardMessage& message)
{
    ClassroomMessage envelope;
    envelope.methodtype = message.methodtype;
    envelope.methodparam = message.methodparam;
    // Empty for every message built here except the one from SendCloseDoc, which puts its second
    // number in it.
    envelope.scaling = message.scaling;
    return WriteEnvelope(envelope);
}

void SendEnvelope(sigsdk::SignalInstance* api, const std::string& channel, const MultiBoardMessage& message)
{
    // Without an api the message is dropped and the caller is not told.
    if (!api)
        return;
    const std::string text = MultiBoardEnvelope(message);
    api->MessageChannelSend(channel.data(), channel.size(), text.data(), text.size(),
                            message.message_id.data(), message.message_id.size());
}

void MultiBoardSender::Send(const std::string& code, std::string param, std::string scaling,
                            const std::string& id)
{
    source_->SendEnvelope(MultiBoardMessage{code, std::move(param), std::move(scaling), id});
}

void MultiBoardSender::NoitfyFinishClass()
{
    Send(CODE_FINISH_CLASS_REQUEST, {}, {}, kFinishId);
}

void MultiBoardSender::OnNoitfyDrawShape()
{
    // Sends the newest stroke of the user's own list, while OnNotifyPenBoardDraw takes it from the
    // list of other strokes. Either may be null, which SendStroke ignores.
    if (PaintArea* board = source_->ShownBoard())
        SendStroke(board->GetLastSelfDraw());
}

void MultiBoardSender::OnNotifyPenBoardDraw()
{
    if (PaintArea* board = source_->ShownBoard())
        SendStroke(board->GetLastOtherDraw());
}

void MultiBoardSender::SendStroke(const PaintStrokePtr& stroke)
{
    if (!stroke)
        return;
    // Used below without a null test: both callers come here only after ShownBoard has given them
    // a board.
    PaintArea* board = source_->ShownBoard();
    // Colour, width and mode are the window's, not the stroke's own.
    const PaintContext context = source_->DrawingContext();
    QJsonObject object;
    object.insert(QStringLiteral("color"), PenColorToText(context.pen));
    // Text here but a number in StrokeItemText; the reader's PenWidth takes both.
    object.insert(QStringLiteral("lineWidth"), QString::number(context.pen.width()));
    object.insert(QStringLiteral("drawMode"), QString::fromStdString(context.draw_mode));
    // These must stay numbers, because ApplyDraw reads them with toInt, which gives 0 for a JSON
    // string, and a size of 0 turns scaling off.
    object.insert(QStringLiteral("boardWidth"), board->GetDrawWidth());
    object.insert(QStringLiteral("boardHeight"), board->GetDrawHeight());
    if (context.draw_mode == CODE_TEXT) {
        object.insert(QStringLiteral("size"), kMultiTextSize);
        object.insert(QStringLiteral("text"), stroke->GetText());
    }
    // The points are chosen by the same mode the message announces. In a line mode a stroke
    // through (1,2), (5,6) and (9,9) goes out as "1,2|9,9|"; in pen mode all three are sent.
    object.insert(QStringLiteral("points"), PointsToText(context.draw_mode, stroke->GetPoints()));
    Send(CODE_DRAW, Compact(object), {}, kDrawId);
}

void MultiBoardSender::SendTextDraw(const QString& text, const QRectF& rect)
{
    const PaintContext context = source_->DrawingContext();
    PaintArea* board = source_->ShownBoard();
    QJsonObject object;
    object.insert(QStringLiteral("color"), PenColorToText(context.pen));
    object.insert(QStringLiteral("drawMode"), QString::fromStdString(context.draw_mode));
    // Without a shown board the message still goes out with sizes of 0, whereas SendBoardSize
    // sends nothing.
    object.insert(QStringLiteral("boardWidth"), board ? board->GetDrawWidth() : 0);
    object.insert(QStringLiteral("boardHeight"), board ? board->GetDrawHeight() : 0);
    object.insert(QStringLiteral("size"), kMultiTextSize);
    // The place travels as two corners instead of "points": a rectangle at (10.7, 5) of 20.6 by 10
    // becomes "10,5|31,15|".
    object.insert(QStringLiteral("rect"), RectToText(rect));
    object.insert(QStringLiteral("text"), text);
    Send(CODE_TEXT, Compact(object), {}, kOtherId);
}

void MultiBoardSender::SendClearDraw()
{
    Send(CODE_CLEAR_DRAW, {}, {}, kClearId);
}

void MultiBoardSender::SendOpenDoc(const std::string& coursewareId)
{
    // The id is sent bare because OnOpenDoc takes the whole payload as the id; wrapped in JSON it
    // would not match.
    Send(CODE_OPEN_DOC, coursewareId, {}, kOpenDocId);
}

void MultiBoardSender::SendPageDrawData(int pageNum, const std::string& courseId)
{
    QJsonObject object;
    // A number, as ParsePageDrawData expects; the board state sends its "pageNum" as text.
    object.insert(QStringLiteral("pageNum"), pageNum);
    object.insert(QStringLiteral("courseId"), QString::fromStdString(courseId));
    // A page without strokes still gives the text of an empty array, which is what makes the
    // receiver show the page instead of ignoring the message.
    object.insert(QStringLiteral("drawData"), StrokeListText(BuildDrawDataList(false, pageNum)));
    Send(CODE_PAGE_TURN, Compact(object), {}, kPageId);
}

void MultiBoardSender::SendCloseDoc(int first, int second)
{
    // The two numbers travel in separate envelope fields: (800, 600) gives the payload "800" and
    // the scaling "600".
    Send(CODE_CLOSE_DOC, std::to_string(first), std::to_string(second), kOtherId);
}

void MultiBoardSender::SendBoardSize()
{
    PaintArea* board = source_->ShownBoard();
    if (!board)
        return;
    QJsonObject object;
    object.insert(QStringLiteral("boardWidth"), QString::number(board->GetDrawWidth()));
    object.insert(QStringLiteral("boardHeight"), QString::number(board->GetDrawHeight()));
    object.insert(QStringLiteral("boardId"), QString::fromStdString(board->GetBoardId()));
    Send(CODE_BOARD_SIZE, Compact(object), {}, kOtherId);
}

void MultiBoardSender::SendCode13(const std::string& text)
{
    Send(CODE_13, text, {}, kOtherId);
}

void MultiBoardSender::NoitfyClassRoomInfo()
{
    PaintArea* board = source_->ShownBoard();
    if (!board)
        return;
    const std::string board_id = board->GetBoardId();
    QJsonObject object;
    object.insert(QStringLiteral("boardId"), QString::fromStdString(board_id));
    // Sizes and page go out as text because ApplyClassRoomInfo reads them through Text, where a
    // JSON number would come out empty and count as 0.
    object.insert(QStringLiteral("boardWidth"), QString::number(board->GetDrawWidth()));
    object.insert(QStringLiteral("boardHeight"), QString::number(board->GetDrawHeight()));
    // Other boards leave the document fields out, and the receiver reads the missing openDocFlag
    // as false.
    if (board_id == "board0") {
        const bool open = source_->DocumentOpen();
        object.insert(QStringLiteral("openDocFlag"), open);
        if (open) {
            const QSize size = source_->WhiteBoardSize();
            object.insert(QStringLiteral("WhiteBoardWidth"), QString::number(size.width()));
            object.insert(QStringLiteral("WhiteBoardHeight"), QString::number(size.height()));
            object.insert(QStringLiteral("coursewareId"),
                          QString::fromStdString(source_->CurrentCoursewareId()));
            object.insert(QStringLiteral("pageNum"), QString::number(source_->CurrentPage()));
        }
    }
    object.insert(QStringLiteral("drawData"), StrokeListText(BuildDrawDataList(true, 0)));
    Send(CODE_BOARD_SYNC, Compact(object), {}, kOtherId);
}

QVariantList MultiBoardSender::BuildDrawDataList(bool currentBoard, int page)
{
    // The page counts only on this path; for the current board it is ignored, which is why
    // NoitfyClassRoomInfo can pass 0.
    if (!currentBoard)
        return StrokeItemList(source_->PageStrokes(page));
    PaintArea* board = source_->ShownBoard();
    // Only the strokes from GetSelfDraws are listed, not those received from others. Without a
    // board the list is empty.
    return board ? StrokeItemList(board->GetSelfDraws()) : QVariantList();
}

}  // namespace velqo
