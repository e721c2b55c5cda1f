// The text form of whiteboard strokes between participants: the points text
// ("x,y,t|" per point), the colour text "(r,g,b)", the stroke object of a
// single-stroke message and the shorter stroke object inside a page's
// "drawData", in both directions. Coordinates on the wire are in the board
// space of the non-student participant; a student converts its own strokes
// into that space before sending, every receiver converts by its factors.
// All scaling is done in float, as peers compute it.
#pragma once

#include "mirolan/board/paint_stroke.h"

#include <QColor>
#include <QJsonObject>
#include <QPen>
#include <QPoint>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velqo {

// Own board size divided by the peer's.
struct BoardScale {
    float x = 1.0f;
    float y = 1.0f;
};

// What a stroke message says besides the stroke.
struct StrokeSendInfo {
    int64_t elapsed_ms = 0;
    // Subtracted from each point's capture time.
    int64_t start_ms = 0;
    QString course_id;
    int page = 0;
    // A student sends in the peer's board space.
    bool student = false;
    int board_width = 0;
    int board_height = 0;
    int peer_width = 0;
    int peer_height = 0;
    BoardScale scale;
};

// Strokes one drawData text may hand over.
constexpr size_t kMaxPeerStrokesPerPage = 20000;

QString FormatColor(const QPen& pen);
// Every point for pen and eraser (empty when the time list differs in
// length), first and last for every other mode (empty below two points).
QString FormatPoints(const std::string& draw_mode, const std::vector<QPoint>& points,
                     const std::vector<int64_t>& times, int64_t start_ms);
// The same with x divided by scale.x and y by scale.y.
QString FormatScaledPoints(const std::string& draw_mode, const std::vector<QPoint>& points,
                           const std::vector<int64_t>& times, int64_t start_ms, BoardScale scale);

// Reads the item at *pos of a points text and moves *pos past its "|"; the
// point is multiplied by scale. False at the end of the text or at an item
// that is not well formed (no "|", empty, without "," or beginning with it),
// which ends the reading.
bool ReadPointAt(std::string_view text, size_t* pos, BoardScale scale, QPoint* point, int64_t* time);
// The same, taking the item off the front of rest.
bool ReadPoint(std::string& rest, BoardScale scale, QPoint& point, int64_t& time);
// Every point of a points text up to the first malformed item, at most
// kMaxPeerStrokePoints of them.
std::vector<QPoint> ReadPoints(std::string_view text, BoardScale scale);

// "(r,g,b)" back into an opaque colour, each part clamped to 0..255.
QColor ParseColor(const std::string& text);

// The text of the stroke object of a single-stroke message.
std::string StrokeMessage(const PaintStroke& stroke, const StrokeSendInfo& info);
// The stroke object inside drawData: coordinates as stored.
QJsonObject DrawDataStroke(const PaintStroke& stroke, int64_t start_ms);
// The drawData text of a page: a JSON array of the indented texts of its
// strokes that have points.
QString DrawDataText(const std::vector<std::shared_ptr<PaintStroke>>& strokes, int64_t start_ms);
// The same text in UTF-8, written in one buffer.
std::string DrawDataUtf8(const std::vector<std::shared_ptr<PaintStroke>>& strokes, int64_t start_ms);

// A received stroke object, converted by scale and held within the bounds
// for peers' strokes; null when its points text is empty.
std::shared_ptr<PaintStroke> StrokeFromMessage(const QJsonObject& object, BoardScale scale);
// A drawData stroke object; its pen width is taken as it is.
std::shared_ptr<PaintStroke> StrokeFromDrawData(const QJsonObject& object, BoardScale scale);
// Every stroke of a drawData text; elements that are no stroke object are
// skipped, text that is no JSON array gives none.
std::vector<std::shared_ptr<PaintStroke>> ReadDrawData(const QString& draw_data, BoardScale scale);

// Whether two strokes are one stroke that travelled between members: the
// same mode, colour, fill and text, and the points the wire keeps (every
// point of a freehand stroke, the first and last of any other) within
// kSameStrokeTolerance pixels, as the scaling of each way may move them.
constexpr int kSameStrokeTolerance = 4;
bool IsSameStroke(const PaintStroke& a, const PaintStroke& b);

// A number from a peer as an int within [low, high]; fallback when it is no
// finite number.
int PeerInt(const QJsonValue& value, int low, int high, int fallback = 0);

}  // namespace velqo
