/*
 * Converts pens, points, rectangles and strokes to the text that board messages carry, and reads
 * colours and payload objects back. A stroke list is built in layers: StrokeItemText makes one
 * compact JSON text per stroke, StrokeItemList gathers them, and StrokeListText wraps them as
 * strings in an array. The functions share no mutable state and may be called in any order.
 */
#include "mirolan/legacy/multi_board_codec.h"

#include "mirolan/board/peer_stroke_limits.h"
#include "mirolan/constants/message_codes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QtGlobal>

#include <cctype>
#include <cmath>

namespace velqo {

namespace {

// The C library's atoi reading (optional blanks and sign, digits up to the
// first other character, 0 without digits), saturating instead of
// overflowing.
int LeadingInt(const std::string& text, size_t from)
{
    size_t at = from;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    long long value = 0;
    // Capping after every digit keeps value * 10 far from overflow, and the cap fits an int. Long
    // runs are read to their end: "99999999" gives 1000000.
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at)
        value = std::min(value * 10 + (text[at] - '0'), 1000000LL);
    return static_cast<int>(negative ? -value : value);
}

void AppendPoint(QString& text, const QPoint& point)
{
    text += QString::number(point.x());
    text += QLatin1Char(',');
    text += QString::number(point.y());
    text += QLatin1Char('|');
}

}  // namespace

QString PenColorToText(const QPen& pen)
{
    int red = 0;
    int green = 0;
    int blue = 0;
    pen.color().getRgb(&red, &green, &blue);
    return QStringLiteral("(%1,%2,%3)").arg(red).arg(green).arg(blue);
}

QColor TextToColor(std::string text)
{
    // For "(12,34,56)" the commas are at 3 and 6, so red is read from 1, green from 4 and blue
    // from 7. With a single comma first equals last: "(12,34)" gives 34 for both green and blue.
    const size_t first = text.find(',');
    const size_t last = text.rfind(',');
    // The cut at the first comma keeps red from reading green's digits: ",5" would otherwise give
    // red 5.
    const int red = text.empty() ? 0 : LeadingInt(text.substr(0, first), 1);
    const int green = first == std::string::npos ? 0 : LeadingInt(text, first + 1);
    const int blue = last == std::string::npos ? 0 : LeadingInt(text, last + 1);
    return PeerColor(red, green, blue);
}

QString PointsToText(std::string drawMode, const std::vector<QPoint>& points)
{
    QString text;
    if (drawMode == CODE_DRAW || drawMode == CODE_ERASER) {
        for (const QPoint& point : points)
            AppendPoint(text, point);
    } else if (points.size() >= 2) {
        AppendPoint(text, points.front());
        AppendPoint(text, points.back());
    }
    return text;
}

QString RectToText(const QRectF& rect)
{
    // Truncated toward zero; a value beyond int is held at its bound.
    const auto whole = [](qreal value) {
        // Casting NaN or an out-of-range value to int is undefined, so both are dealt with before
        // the cast.
        if (!std::isfinite(value))
            return 0;
        return static_cast<int>(qBound<qreal>(-2147483647.0, std::trunc(value), 2147483647.0));
    };
    QString text;
    AppendPoint(text, QPoint(whole(rect.left()), whole(rect.top())));
    // The sum is taken before truncation: left 10.7 and width 20.6 give 31, not 10 + 20.
    AppendPoint(text, QPoint(whole(rect.left() + rect.width()), whole(rect.top() + rect.height())));
    return text;
}

QString JsonToCompactText(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

bool DecodeBoardPayload(const QString& payload, QJsonObject* out)
{
    // Characters the local code page cannot hold do not survive this round trip.
    const QString local = QString::fromLocal8Bit(payload.toLocal8Bit());
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(local.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    *out = document.object();
    return true;
}

QString StrokeItemText(const PaintStroke& stroke)
{
    const PaintContext& context = stroke.context;
    QJsonObject item;
    item.insert(QStringLiteral("color"), PenColorToText(context.pen));
    item.insert(QStringLiteral("lineWidth"), context.pen.width());
    item.insert(QStringLiteral("drawMode"), QString::fromStdString(context.draw_mode));
    if (context.draw_mode == CODE_TEXT) {
        item.insert(QStringLiteral("size"), kMultiTextSize);
        item.insert(QStringLiteral("text"), stroke.GetText());
    }
    item.insert(QStringLiteral("points"), PointsToText(context.draw_mode, stroke.GetPoints()));
    return JsonToCompactText(item);
}

QVariantList StrokeItemList(const std::vector<std::shared_ptr<PaintStroke>>& strokes)
{
    QVariantList items;
    for (const std::shared_ptr<PaintStroke>& stroke : strokes) {
        if (stroke && !stroke->points.empty())
            items.append(StrokeItemText(*stroke));
    }
    return items;
}

QString StrokeListText(const QVariantList& items)
{
    // Each item is itself JSON held as a string, so a reader parses the array first and then every
    // item again.
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromVariantList(items)).toJson());
}

}  // namespace velqo
