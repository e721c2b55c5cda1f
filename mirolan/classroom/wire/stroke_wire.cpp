/*
 * Translates strokes between the board's PaintStroke and the two JSON forms used on the wire: the
 * message for one stroke, and the draw data, an array of texts that each hold one stroke object.
 * Writing goes through PointsText, which picks the points by draw mode and makes the times
 * relative to the start. Reading goes through ReadCommon for the shared members, then sets the pen
 * width and ends in ClampPeerStroke. A BoardScale divides when a student's stroke is written and
 * multiplies when a stroke is read.
 */
#include "mirolan/classroom/wire/stroke_wire.h"

#include "mirolan/board/paint_context.h"
#include "mirolan/board/peer_stroke_limits.h"
#include "mirolan/classroom/wire/classroom_message.h"
#include "mirolan/constants/message_codes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <fmt/format.h>
#include <glog/logging.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

namespace velqo {

namespace {

// The writers and the readers below share these member names, so a changed one no longer matches
// what the other side sends.
constexpr char kTime[] = "time";
constexpr char kCourseId[] = "courseId";
constexpr char kPage[] = "page";
constexpr char kColor[] = "color";
constexpr char kLineWidth[] = "lineWidth";
constexpr char kDrawMode[] = "drawMode";
constexpr char kSolid[] = "solid";
constexpr char kBoardWidth[] = "boardWidth";
constexpr char kBoardHeight[] = "boardHeight";
constexpr char kSelfW[] = "selfW";
constexpr char kSelfH[] = "selfH";
constexpr char kSize[] = "size";
constexpr char kText[] = "text";
constexpr char kTextColor[] = "textColor";
constexpr char kPoints[] = "points";
constexpr char kYMin[] = "yMin";
constexpr char kYMax[] = "yMax";

bool IsTextMode(const std::string& mode)
{
    return mode == CODE_TEXT;
}

// A factor that can divide and multiply: a broken one counts as 1.
float Usable(float factor)
{
    // Zero, negative, infinite and NaN factors all become 1, so neither the division nor the
    // multiplication can blow up on them.
    return std::isfinite(factor) && factor > 0.0f ? factor : 1.0f;
}

// int(value) of a float, truncated toward zero and held inside int.
int Truncate(float value)
{
    if (!std::isfinite(value))
        return 0;
    // INT_MAX itself is not a float and would round up to 2^31, which no longer fits an int when
    // cast back.
    constexpr float kLimit = 2147483520.0f;  // the largest float below 2^31
    return static_cast<int>(std::fmax(-kLimit, std::fmin(kLimit, value)));
}

int Divide(int value, float factor)
{
    // Truncation loses the fraction: 100 divided by 1.5 gives 66, which a reader scaling by 1.5
    // turns into 99. IsSameStroke allows for such differences.
    return Truncate(static_cast<float>(value) / Usable(factor));
}

// Appends "x,y,t|" in decimal.
void AppendItem(std::string& text, int x, int y, int64_t t)
{
    const fmt::format_int xs(x), ys(y), ts(t);
    text.append(xs.data(), xs.size());
    text += ',';
    text.append(ys.data(), ys.size());
    text += ',';
    text.append(ts.data(), ts.size());
    text += '|';
}

// The (point, time) index pairs a stroke of this mode sends; none when it
// sends no points.
std::vector<std::pair<size_t, size_t>> SentItems(const std::string& draw_mode, size_t points, size_t times)
{
    std::vector<std::pair<size_t, size_t>> items;
    if (points == 0 || times == 0)
        return items;
    // Freehand strokes need one time for each point; when the counts differ, nothing is sent
    // rather than points with the wrong times.
    if (draw_mode == CODE_DRAW || draw_mode == CODE_ERASER) {
        if (points != times)
            return items;
        items.reserve(points);
        for (size_t i = 0; i < points; ++i)
            items.emplace_back(i, i);
    } else if (points >= 2 && times >= 2) {
        // Lines, shapes and text: the first and the last point only.
        items = {{0, 0}, {points - 1, times - 1}};
    }
    return items;
}

QString PointsText(const std::string& draw_mode, const std::vector<QPoint>& points,
                   const std::vector<int64_t>& given_times, int64_t start_ms, const BoardScale* scale)
{
    // A stroke set whole (one received from a member) has no times of its
    // own; it still goes on to the others, its points at the start time.
    const std::vector<int64_t> times =
        given_times.empty() ? std::vector<int64_t>(points.size(), start_ms) : given_times;
    // When the times were filled in above, each equals start_ms, so every item goes out with time
    // 0.
    const auto items = SentItems(draw_mode, points.size(), times.size());
    std::string text;
    text.reserve(items.size() * 20);
    for (const auto& item : items) {
        const QPoint& point = points[item.first];
        const int64_t time = times[item.second] - start_ms;
        // A null scale means the coordinates go out as they are on this board.
        if (scale)
            AppendItem(text, Divide(point.x(), scale->x), Divide(point.y(), scale->y), time);
        else
            AppendItem(text, point.x(), point.y(), time);
    }
    // The text holds only digits, minus signs, commas and bars, so Latin-1 reads it exactly.
    return QString::fromLatin1(text.data(), static_cast<int>(text.size()));
}

// QString::toInt's reading: the whole text (blanks around allowed) is one
// decimal number in range, else 0.
template <typename Number>
Number ReadNumber(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    // std::from_chars does not accept a leading plus, so it is taken off first.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    Number value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // Anything left over makes the whole text invalid: "12" reads as 12, but "12.5" and "12a" read
    // as 0, as does a number too large for the type.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size())
        return 0;
    return value;
}

int ScaleCoordinate(int value, float factor)
{
    // Bounded twice: first the number the peer sent, then the product, which a large factor can
    // push past the limit again.
    const int bounded = qBound(-kMaxPeerCoordinate, value, kMaxPeerCoordinate);
    return qBound(-kMaxPeerCoordinate, Truncate(static_cast<float>(bounded) * Usable(factor)),
                  kMaxPeerCoordinate);
}

std::string Utf8(const QJsonValue& value)
{
    // A member that is missing or not a string gives an empty text, which the callers treat as
    // absent.
    return value.toString().toStdString();
}

// Colour, draw mode, fill flag, points and (for text) text and font size:
// what both stroke objects share.
std::shared_ptr<PaintStroke> ReadCommon(const QJsonObject& object, BoardScale scale)
{
    // Only a missing or empty points text refuses the stroke. A text from which no point can be
    // read still gives a stroke, with no points in it.
    const std::string points_text = Utf8(object.value(QLatin1String(kPoints)));
    if (points_text.empty())
        return nullptr;
    auto stroke = std::make_shared<PaintStroke>();
    PaintContext& context = stroke->context;
    context.pen.setColor(ParseColor(Utf8(object.value(QLatin1String(kColor)))));
    context.draw_mode = Utf8(object.value(QLatin1String(kDrawMode)));
    context.solid = object.value(QLatin1String(kSolid)).toBool();
    stroke->SetPoints(ReadPoints(points_text, scale));
    if (IsTextMode(context.draw_mode)) {
        // The size is bounded before scaling and again after it, so a size of 0 ends up at the
        // smallest allowed size and a large factor cannot exceed the largest.
        const float size =
            static_cast<float>(PeerInt(object.value(QLatin1String(kSize)), 0, kMaxPeerFontPixelSize));
        context.font.setFamily(QString::fromLatin1(kBoardTextFamily));
        context.font.setPixelSize(
            qBound(kMinPeerFontPixelSize, Truncate(size * Usable(scale.x)), kMaxPeerFontPixelSize));
        stroke->SetText(object.value(QLatin1String(kText)).toString());
    }
    return stroke;
}

}  // namespace

int PeerInt(const QJsonValue& value, int low, int high, int fallback)
{
    if (!value.isDouble())
        return fallback;
    const double number = value.toDouble();
    if (!std::isfinite(number))
        return fallback;
    return static_cast<int>(std::fmax(low, std::fmin(high, std::trunc(number))));
}

QString FormatColor(const QPen& pen)
{
    const QColor color = pen.color();
    // ParseColor relies on this form, with one character before the red number. Alpha is not sent.
    return QStringLiteral("(%1,%2,%3)").arg(color.red()).arg(color.green()).arg(color.blue());
}

QString FormatPoints(const std::string& draw_mode, const std::vector<QPoint>& points,
                     const std::vector<int64_t>& times, int64_t start_ms)
{
    return PointsText(draw_mode, points, times, start_ms, nullptr);
}

QString FormatScaledPoints(const std::string& draw_mode, const std::vector<QPoint>& points,
                           const std::vector<int64_t>& times, int64_t start_ms, BoardScale scale)
{
    // Dividing by the scale is the inverse of what ReadPointAt does with its own scale.
    const QString text = PointsText(draw_mode, points, times, start_ms, &scale);
    if (!text.isEmpty())
        LOG(INFO) << " draw points :time size" << points.size() << " " << times.size();
    return text;
}

// Reads one "x,y,t|" item at *pos. Only success moves *pos past the bar and writes point and time;
// an empty item, one without its closing bar, or one without a comma before which something stands
// returns false.
bool ReadPointAt(std::string_view text, size_t* pos, BoardScale scale, QPoint* point, int64_t* time)
{
    if (*pos >= text.size())
        return false;
    const size_t bar = text.find('|', *pos);
    if (bar == std::string_view::npos || bar == *pos)
        return false;
    const std::string_view item = text.substr(*pos, bar - *pos);
    const size_t first = item.find(',');
    if (first == std::string_view::npos || first == 0)
        return false;
    // In "3,4,120" the commas are at 1 and 3, giving x 3, y 4 and time 120. With a single comma,
    // as in "3,120", y is 0 and the time 120. With extra commas, as in "1,2,3,4", the middle "2,3"
    // is not a number, so y is 0.
    const size_t last = item.rfind(',');
    const int x = ReadNumber<int>(item.substr(0, first));
    const int y = first == last ? 0 : ReadNumber<int>(item.substr(first + 1, last - first - 1));
    *time = ReadNumber<int64_t>(item.substr(last + 1));
    *point = QPoint(ScaleCoordinate(x, scale.x), ScaleCoordinate(y, scale.y));
    *pos = bar + 1;
    return true;
}

bool ReadPoint(std::string& rest, BoardScale scale, QPoint& point, int64_t& time)
{
    size_t pos = 0;
    if (!ReadPointAt(rest, &pos, scale, &point, &time))
        return false;
    // Removing the front shifts the rest of the text on every call; ReadPoints advances a position
    // instead, so long strokes do not pay for that.
    rest.erase(0, pos);
    return true;
}

std::vector<QPoint> ReadPoints(std::string_view text, BoardScale scale)
{
    std::vector<QPoint> points;
    size_t pos = 0;
    QPoint point;
    int64_t time = 0;
    // Stops at the first malformed item and keeps the points read before it.
    while (points.size() < kMaxPeerStrokePoints && ReadPointAt(text, &pos, scale, &point, &time))
        points.push_back(point);
    return points;
}

QColor ParseColor(const std::string& text)
{
    const size_t first = text.find(',');
    // A text without a comma counts as black.
    if (text.empty() || first == std::string::npos)
        return PeerColor(0, 0, 0);
    const size_t last = text.rfind(',');
    const auto part = [&](size_t from, size_t to) {
        if (to <= from)
            return 0;
        // atoi's reading, on a bounded copy so that no number overflows.
        const std::string digits = text.substr(from, std::min<size_t>(to - from, 12));
        const long value = std::strtol(digits.c_str(), nullptr, 10);
        // Holding the value to -1..256 lets it fit an int while an out-of-range number stays out
        // of range for PeerColor: 300 arrives there as 256.
        return static_cast<int>(std::max(-1L, std::min(256L, value)));
    };
    // "(10,20,30)" has its commas at 3 and 6, so the parts are "10", "20" and "30)"; strtol stops
    // at the bracket. Position 0 is skipped whatever it holds.
    const int red = part(1, first);
    const int green = first == last ? 0 : part(first + 1, last);
    const int blue = part(last + 1, text.size());
    return PeerColor(red, green, blue);
}

std::string StrokeMessage(const PaintStroke& stroke, const StrokeSendInfo& info)
{
    const PaintContext& context = stroke.context;
    IndentedObjectWriter object;
    object.AddNumber(kTime, info.elapsed_ms);
    object.AddText(kCourseId, info.course_id);
    object.AddNumber(kPage, info.page);
    object.AddText(kColor, FormatColor(context.pen));
    object.AddNumber(kLineWidth, context.pen.width());
    object.AddText(kDrawMode, context.draw_mode);
    object.AddTruth(kSolid, context.solid);
    // A student's message names the peer's board size here and its own as selfW and selfH, because
    // its points are converted to the peer's board; otherwise the sender's own size goes out with
    // unscaled points.
    object.AddNumber(kBoardWidth, info.student ? info.peer_width : info.board_width);
    object.AddNumber(kBoardHeight, info.student ? info.peer_height : info.board_height);
    if (info.student) {
        object.AddNumber(kSelfW, info.board_width);
        object.AddNumber(kSelfH, info.board_height);
    }
    if (IsTextMode(context.draw_mode)) {
        int size = context.font.pixelSize();
        // Example: an own board 800 wide and a peer board 1600 wide give a factor of 0.5, so size
        // 20 goes out as 40. The check keeps a peer width of 0 out of the division.
        if (info.student && info.peer_width != 0)
            size = Divide(size, static_cast<float>(info.board_width) / static_cast<float>(info.peer_width));
        object.AddNumber(kSize, size);
        object.AddText(kText, stroke.text);
        object.AddText(kTextColor, FormatColor(context.pen));
    }
    if (info.student) {
        object.AddText(kPoints, FormatScaledPoints(context.draw_mode, stroke.points, stroke.point_times,
                                                   info.start_ms, info.scale));
        // The vertical extent has to be scaled like the points, or the two would describe
        // different boards.
        object.AddNumber(kYMin, Divide(stroke.min_y, info.scale.y));
        object.AddNumber(kYMax, Divide(stroke.max_y, info.scale.y));
    } else {
        object.AddText(kPoints,
                       FormatPoints(context.draw_mode, stroke.points, stroke.point_times, info.start_ms));
        object.AddNumber(kYMin, stroke.min_y);
        object.AddNumber(kYMax, stroke.max_y);
    }
    return object.Finish();
}

// Unlike StrokeMessage, this carries no course, page or board size, and its coordinates are not
// scaled.
QJsonObject DrawDataStroke(const PaintStroke& stroke, int64_t start_ms)
{
    const PaintContext& context = stroke.context;
    QJsonObject object;
    object.insert(QLatin1String(kColor), FormatColor(context.pen));
    object.insert(QLatin1String(kDrawMode), QString::fromStdString(context.draw_mode));
    object.insert(QLatin1String(kSolid), context.solid);
    object.insert(QLatin1String(kPoints),
                  FormatPoints(context.draw_mode, stroke.points, stroke.point_times, start_ms));
    if (IsTextMode(context.draw_mode)) {
        // Text is given a line width of 1 whatever its pen has.
        object.insert(QLatin1String(kLineWidth), 1);
        object.insert(QLatin1String(kSize), context.font.pixelSize());
        object.insert(QLatin1String(kText), stroke.text);
    } else {
        object.insert(QLatin1String(kLineWidth), context.pen.width());
    }
    return object;
}

std::string DrawDataUtf8(const std::vector<std::shared_ptr<PaintStroke>>& strokes, int64_t start_ms)
{
    // Written by hand: a QJsonArray of thousands of texts grows in time
    // faster than its length. Each stroke's text goes straight into the one
    // buffer, sized ahead for about 16 bytes a point.
    size_t expected = 0;
    for (const auto& stroke : strokes) {
        // Only an estimate for the buffer: a stroke of 1000 points counts as 16160 bytes.
        if (stroke)
            expected += 160 + stroke->points.size() * 16;
    }
    IndentedTextArrayWriter writer(expected);
    for (const auto& stroke : strokes) {
        // Each stroke goes in as a text of its own, not as a nested object; ReadDrawData accepts
        // only string elements. Strokes that are null or have no points are left out.
        if (stroke && !stroke->points.empty())
            writer.Append(PayloadText(DrawDataStroke(*stroke, start_ms)));
    }
    return writer.Finish();
}

QString DrawDataText(const std::vector<std::shared_ptr<PaintStroke>>& strokes, int64_t start_ms)
{
    const std::string text = DrawDataUtf8(strokes, start_ms);
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

std::shared_ptr<PaintStroke> StrokeFromMessage(const QJsonObject& object, BoardScale scale)
{
    auto stroke = ReadCommon(object, scale);
    if (!stroke)
        return nullptr;
    PaintContext& context = stroke->context;
    // The width follows the horizontal scale: 3 at a factor of 1.5 gives 4.5, cut to 4 and then
    // bounded.
    const float width =
        static_cast<float>(PeerInt(object.value(QLatin1String(kLineWidth)), 0, kMaxPeerPenWidth));
    // QPen refuses widths out of its range and keeps the old one.
    context.pen.setWidth(qBound(kMinPeerPenWidth, Truncate(width * Usable(scale.x)), kMaxPeerPenWidth));
    if (IsTextMode(context.draw_mode)) {
        // For text, textColor takes the place of the colour ReadCommon has set; without it that
        // colour stays.
        const std::string text_color = Utf8(object.value(QLatin1String(kTextColor)));
        if (!text_color.empty())
            context.pen.setColor(ParseColor(text_color));
    }
    // Comes last so that it sees the points, text and pen as they were finally set.
    ClampPeerStroke(*stroke);
    return stroke;
}

std::shared_ptr<PaintStroke> StrokeFromDrawData(const QJsonObject& object, BoardScale scale)
{
    auto stroke = ReadCommon(object, scale);
    if (!stroke)
        return nullptr;
    // The width is bounded but not scaled here, unlike in StrokeFromMessage, although the points
    // and a text's font size are scaled.
    stroke->context.pen.setWidth(
        PeerInt(object.value(QLatin1String(kLineWidth)), kMinPeerPenWidth, kMaxPeerPenWidth));
    ClampPeerStroke(*stroke);
    return stroke;
}

std::vector<std::shared_ptr<PaintStroke>> ReadDrawData(const QString& draw_data, BoardScale scale)
{
    std::vector<std::shared_ptr<PaintStroke>> strokes;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(draw_data.toUtf8(), &error);
    // Draw data that cannot be parsed gives the same empty list as a page without strokes.
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return strokes;
    const QJsonArray list = document.array();
    for (const QJsonValue& element : list) {
        if (strokes.size() >= kMaxPeerStrokesPerPage)
            break;
        QJsonObject object;
        // A bad element is skipped and the rest is still read; skipped ones do not count towards
        // the limit per page.
        if (!element.isString() || !ParsePayloadObject(element.toString().toStdString(), &object))
            continue;
        if (auto stroke = StrokeFromDrawData(object, scale))
            strokes.push_back(std::move(stroke));
    }
    return strokes;
}

namespace {

// The tolerance applies to each axis by itself.
bool NearStrokePoint(QPoint a, QPoint b)
{
    return std::abs(a.x() - b.x()) <= kSameStrokeTolerance && std::abs(a.y() - b.y()) <= kSameStrokeTolerance;
}

}  // namespace

// Tells whether two strokes match although one may have been through the wire. Pen width and font
// are not compared, and rgb() leaves alpha out.
bool IsSameStroke(const PaintStroke& a, const PaintStroke& b)
{
    const PaintContext& first = a.context;
    const PaintContext& second = b.context;
    if (first.draw_mode != second.draw_mode || first.solid != second.solid ||
        first.pen.color().rgb() != second.pen.color().rgb() || a.text != b.text)
        return false;
    // Two strokes without points match when the rest does; the calls to front and back below need
    // at least one point in each.
    if (a.points.empty() || b.points.empty())
        return a.points.empty() && b.points.empty();
    if (IsFreehandMode(first.draw_mode))
        return a.points.size() == b.points.size() &&
               std::equal(a.points.begin(), a.points.end(), b.points.begin(), NearStrokePoint);
    // Other modes send only their first and last point, so the points between them, and how many
    // there are, may differ.
    return NearStrokePoint(a.points.front(), b.points.front()) &&
           NearStrokePoint(a.points.back(), b.points.back());
}

}  // namespace velqo
