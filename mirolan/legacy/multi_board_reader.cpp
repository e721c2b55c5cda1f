/*
 * Turns received payloads into strokes scaled to the board shown and hands them to the target.
 * ApplyDraw sets the scale factors in state_ from the two board sizes; ReadPoints then splits the
 * point text with ReadItem, which maps each coordinate through Scaled. The factors must therefore
 * be set before points are read. Page and board-state payloads bring a whole stroke list, which
 * ParseDrawDataList applies without touching the factors.
 */
#include "mirolan/legacy/multi_board_reader.h"

#include "mirolan/backend/courseware_folder.h"
#include "mirolan/board/peer_stroke_limits.h"
#include "mirolan/classroom/wire/classroom_message.h"
#include "mirolan/classroom/wire/stroke_wire.h"
#include "mirolan/constants/message_codes.h"
#include "mirolan/legacy/multi_board_codec.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QVariant>
#include <QtGlobal>

#include <glog/logging.h>

#include <cmath>
#include <memory>

namespace velqo {

namespace {

// The one board whose state may open a document here; MultiBoardSender::NoitfyClassRoomInfo adds
// the document fields for the same id.
const QString kBoard0 = QStringLiteral("board0");

bool Decode(const std::string& payload, QJsonObject* out)
{
    return DecodeBoardPayload(QString::fromStdString(payload), out);
}

// A missing key or a value that is not a JSON string gives empty text, so a field sent as a number
// has to be read with toInt on the value instead.
QString Text(const QJsonObject& object, const char* key)
{
    return object.value(QLatin1String(key)).toString();
}

// A sender size of 0 or less would divide by zero: such a sender counts
// as one of this board's size.
float ScaleFactor(int own, int sender)
{
    if (sender <= 0)
        return 1.0f;
    // A board 800 wide and a sender 400 wide give 2.0, which puts the sender's x of 10 at 20.
    return static_cast<float>(own) / static_cast<float>(sender);
}

// "lineWidth" as text or number, held within the widths a peer may ask
// for before the pen sees it (a pen refuses widths it cannot draw).
int PenWidth(const QJsonObject& object)
{
    // QJsonValue::toInt would give 0 for a width sent as text; the variant converts both forms. A
    // missing or unreadable width becomes 0 and is then held within the limits.
    const int width = object.value(QStringLiteral("lineWidth")).toVariant().toInt();
    return qBound(kMinPeerPenWidth, width, kMaxPeerPenWidth);
}

}  // namespace

// Applies the stroke without asking for a redraw. OnDraw, the path from the channel, calls
// ApplyDraw itself and emits the signal afterwards.
void MultiBoardReader::ParseDrawMessage(std::string payload)
{
    QJsonObject object;
    if (Decode(payload, &object))
        ApplyDraw(object);
}

void MultiBoardReader::ApplyDraw(const QJsonObject& object)
{
    PaintContext context;
    // Without the key the pen keeps the colour PaintContext starts with, whereas TextToColor would
    // read the empty text as zeros.
    if (object.contains(QStringLiteral("color")))
        context.pen.setColor(TextToColor(Text(object, "color").toStdString()));
    context.pen.setWidth(PenWidth(object));
    context.draw_mode = Text(object, "drawMode").toStdString();
    // SendStroke writes these sizes as JSON numbers; the board state carries the same two names as
    // text, hence the different reading in ApplyClassRoomInfo.
    state_.sender_width = object.value(QStringLiteral("boardWidth")).toInt();
    state_.sender_height = object.value(QStringLiteral("boardHeight")).toInt();
    const QSize board = target_->ShownBoardSize();
    state_.scale_y = ScaleFactor(board.height(), state_.sender_height);
    state_.scale_x = ScaleFactor(board.width(), state_.sender_width);
    const std::string points = Text(object, "points").toStdString();
    // The sender size and factors are already updated here, so a message without points still
    // changes them but adds no stroke.
    if (points.empty())
        return;
    auto stroke = std::make_shared<PaintStroke>();
    stroke->SetContext(context);
    stroke->SetPoints(ReadPoints(points));
    if (context.draw_mode == CODE_TEXT)
        stroke->SetText(Text(object, "text"));
    target_->AddOtherDraw(stroke);
}

void MultiBoardReader::ParsePageDrawData(std::string payload)
{
    QJsonObject object;
    if (!Decode(payload, &object))
        return;
    const int page = object.value(QStringLiteral("pageNum")).toInt();
    const QString draw_data = Text(object, "drawData");
    // An empty page still arrives as the text of an empty array, so it passes this test and is
    // shown. Only missing or empty text leaves the page unturned.
    if (draw_data.isEmpty())
        return;
    ParseDrawDataList(draw_data);
    target_->ShowPage(page);
}

void MultiBoardReader::ParseClassRoomInfo(std::string payload)
{
    QJsonObject object;
    if (Decode(payload, &object))
        ApplyClassRoomInfo(object);
}

void MultiBoardReader::ApplyClassRoomInfo(const QJsonObject& object)
{
    const QString board_id = Text(object, "boardId");
    // The switch comes first because AddOtherDraw gives strokes to the board shown, and the
    // strokes below belong to the board named here.
    target_->EmitSwitchBoard(board_id);
    state_.sender_width = Text(object, "boardWidth").toInt();
    state_.sender_height = Text(object, "boardHeight").toInt();
    state_.doc_open = object.value(QStringLiteral("openDocFlag")).toBool(false);
    if (state_.doc_open && board_id == kBoard0) {
        const std::string courseware = Text(object, "coursewareId").toStdString();
        if (IsSafePathPart(courseware)) {
            // Written before the request, which waits in a local loop where the window can already
            // read these fields through state().
            state_.courseware_id = courseware;
            state_.remote_open = true;
            state_.pending_page = Text(object, "pageNum").toInt();
            if (!target_->RequestCoursewareImgList(courseware))
                return;
        } else {
            LOG(WARNING) << "board state names a courseware that cannot be a folder; its document is ignored";
        }
    }
    const QString draw_data = Text(object, "drawData");
    if (!draw_data.isEmpty())
        ParseDrawDataList(draw_data);
}

void MultiBoardReader::ParseDrawDataList(const QString& strokeList)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(strokeList.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return;
    const QJsonArray items = document.array();
    // The limit counts array items, so an unreadable item uses up a place too.
    const int count = std::min<int>(items.size(), static_cast<int>(kMaxPeerStrokesPerPage));
    for (int i = 0; i < count; ++i) {
        QJsonObject object;
        // An item that is not a string reads as empty text, fails to decode and is skipped; the
        // strokes after it are still applied.
        if (!DecodeBoardPayload(items.at(i).toString(), &object))
            continue;
        PaintContext context;
        context.pen.setColor(TextToColor(Text(object, "color").toStdString()));
        context.pen.setWidth(PenWidth(object));
        context.draw_mode = Text(object, "drawMode").toStdString();
        auto stroke = std::make_shared<PaintStroke>();
        const std::vector<QPoint> points = ReadPoints(Text(object, "points").toStdString());
        if (context.draw_mode == CODE_TEXT)
            stroke->SetText(Text(object, "text"));
        stroke->SetContext(context);
        stroke->SetPoints(points);
        target_->AddOtherDraw(stroke);
    }
}

QPoint MultiBoardReader::TakeScaledPoint(std::string& pointText)
{
    size_t pos = 0;
    QPoint point;
    if (!ReadItem(pointText, &pos, &point))
        point = QPoint();
    // ReadItem moves pos past the item even when it fails, so the text shrinks by that item either
    // way. At scale 1, "5,6|7,8|" returns (5, 6) and leaves "7,8|".
    pointText.erase(0, pos);
    return point;
}

// Needs *pos within the text, since substr throws beyond its end. In "12,7|x|3,4" the calls move
// *pos to 5, 7 and 10; "x" has no comma and is refused, and the last item ends with the text.
bool MultiBoardReader::ReadItem(std::string_view text, size_t* pos, QPoint* point) const
{
    const size_t bar = text.find('|', *pos);
    const size_t end = bar == std::string_view::npos ? text.size() : bar;
    const std::string_view item = text.substr(*pos, end - *pos);
    *pos = bar == std::string_view::npos ? text.size() : bar + 1;
    const size_t comma = item.find(',');
    if (item.empty() || comma == std::string_view::npos)
        return false;
    // A coordinate that is no integer becomes 0 instead of failing the item: "1,2,3" has x 1 and y
    // 0, because "2,3" does not convert.
    const int x = QString::fromUtf8(item.data(), static_cast<int>(comma)).toInt();
    const int y =
        QString::fromUtf8(item.data() + comma + 1, static_cast<int>(item.size() - comma - 1)).toInt();
    *point = QPoint(Scaled(x, state_.scale_x), Scaled(y, state_.scale_y));
    return true;
}

std::vector<QPoint> MultiBoardReader::ReadPoints(std::string_view text) const
{
    std::vector<QPoint> points;
    size_t pos = 0;
    // The limit counts points that were read, not items. The loop ends even on unreadable text
    // because every ReadItem call moves pos forward.
    while (pos < text.size() && points.size() < kMaxPeerStrokePoints) {
        QPoint point;
        if (ReadItem(text, &pos, &point))
            points.push_back(point);
    }
    return points;
}

int MultiBoardReader::Scaled(int value, float factor) const
{
    // Computed in float and truncated, as peers do; held within the
    // board's coordinate bounds before it becomes an int.
    const float product = static_cast<float>(value) * factor;
    if (!std::isfinite(product))
        return 0;
    const float bound = static_cast<float>(kMaxPeerCoordinate);
    // The cast drops the fraction toward zero: 7 at factor 1.5 is 10.5 and gives 10, and -7 gives
    // -10.
    return static_cast<int>(qBound(-bound, product, bound));
}

}  // namespace velqo
