// The text forms of the multi-member window's board messages: colours as
// "(r,g,b)", points as "x,y|" items, rectangles as two such items, payload
// objects as compact JSON and a board's strokes as an indented JSON array
// of compact stroke texts. Unlike the live classroom's wire, points carry no
// times and the stroke texts no page or size.
#pragma once

#include "mirolan/board/paint_stroke.h"

#include <QColor>
#include <QJsonObject>
#include <QPen>
#include <QPoint>
#include <QRectF>
#include <QString>
#include <QVariantList>

#include <memory>
#include <string>
#include <vector>

namespace velqo {

// The font size every text stroke announces, whatever it was drawn with.
inline const QString kMultiTextSize = QStringLiteral("21");

// "(r,g,b)"; alpha is not carried.
QString PenColorToText(const QPen& pen);
// Red from the text between the opening character and the first ",", green
// after the first ",", blue after the last ",", each read as a leading
// integer and clamped to 0..255; the colour is opaque. Text of any other
// shape gives some colour, never a failure.
QColor TextToColor(std::string text);
// Every point for the pen and the eraser; first and last for every other
// mode, nothing below two points.
QString PointsToText(std::string drawMode, const std::vector<QPoint>& points);
// Top-left and bottom-right corner, each coordinate truncated toward zero.
QString RectToText(const QRectF& rect);
QString JsonToCompactText(const QJsonObject& object);

// A payload read the way peers wrote it (through the local 8-bit code
// page); false when it is no JSON object.
bool DecodeBoardPayload(const QString& payload, QJsonObject* out);

// One stroke of a stroke list, compact: colour, width, mode, points, and
// for a text stroke its size and text.
QString StrokeItemText(const PaintStroke& stroke);
// The stroke texts of the strokes that have points, in order.
QVariantList StrokeItemList(const std::vector<std::shared_ptr<PaintStroke>>& strokes);
// The list as the indented JSON array peers read as "drawData".
QString StrokeListText(const QVariantList& items);

}  // namespace velqo
