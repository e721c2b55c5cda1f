/*
 * Turns one parsed manifest record into pixels. DrawSkinPicture prepares a transparent image and
 * picks a drawer by the record's kind; the drawers share the painter, and mostly set pen and brush
 * through SetOutline before adding a caption with DrawCaption. An invalid colour means the part is
 * left out, or replaced by black or white where the drawer needs it. Spinners are a series of
 * images, made by DrawSpinnerFrames for the GIF writer. Sizes are taken as at least 1, which the
 * manifest parser enforces.
 */
#include "tools/skinpainter/skin_drawing.h"

#include "tools/skinpainter/skin_manifest.h"
#include "tools/skinpainter/skin_symbols.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <QLinearGradient>

#include <algorithm>
#include <cmath>

namespace velqo {
namespace {

// Sets both pen and brush even when a colour is missing, so that nothing left from earlier drawing
// shows up in the next shape.
void SetOutline(QPainter& painter, const SkinPicture& picture)
{
    painter.setPen(picture.border.isValid() ? QPen(picture.border, 1) : QPen(Qt::NoPen));
    painter.setBrush(picture.fill.isValid() ? QBrush(picture.fill) : QBrush(Qt::NoBrush));
}

// Draws nothing without text or without a valid ink; there is no black fallback here. The font
// size is a share of the area's height, cut to whole pixels and at least 6: a pill 24 high has a
// body of 23, and 23 * 0.63 gives 14. It replaces the painter's pen, so shapes that need the
// outline come first.
void DrawCaption(QPainter& painter, const SkinPicture& picture, const QRectF& area, double size_share,
                 bool bold)
{
    if (picture.text.isEmpty() || !picture.ink.isValid())
        return;
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(std::max(6, int(area.height() * size_share)));
    font.setBold(bold);
    painter.setFont(font);
    painter.setPen(picture.ink);
    painter.drawText(area, Qt::AlignCenter, picture.text);
}

// Inside the half-pixel border so a 1 px outline stays sharp.
QRectF Body(const SkinPicture& picture)
{
    // In a picture 24 wide the edges lie at 0.5 and 23.5, so a 1 px pen covers exactly the first
    // and last pixel columns.
    return QRectF(0.5, 0.5, picture.width - 1.0, picture.height - 1.0);
}

void DrawPill(QPainter& painter, const SkinPicture& picture)
{
    SetOutline(painter, picture);
    // Half the body's height, which makes both ends full half circles.
    const double radius = (picture.height - 1) / 2.0;
    painter.drawRoundedRect(Body(picture), radius, radius);
    DrawCaption(painter, picture, Body(picture), 0.63, false);
}

void DrawButton(QPainter& painter, const SkinPicture& picture)
{
    SetOutline(painter, picture);
    painter.drawRoundedRect(Body(picture), 3, 3);
    DrawCaption(painter, picture, Body(picture), 0.5, false);
}

// An × on a plain background.
void DrawClose(QPainter& painter, const SkinPicture& picture)
{
    SetOutline(painter, picture);
    painter.drawRect(Body(picture));
    // Measured on the shorter side, so the mark keeps its proportions in a wide picture. A side of
    // 30 gives arms reaching 6 from the centre and a stroke of 2.5; below 18 the stroke stays at
    // 1.5.
    const double side = std::min(picture.width, picture.height);
    const double half = side * 0.2;
    const QPointF centre(picture.width / 2.0, picture.height / 2.0);
    QPen pen(picture.ink.isValid() ? picture.ink : QColor(Qt::black), std::max(1.5, side / 12));
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.drawLine(centre + QPointF(-half, -half), centre + QPointF(half, half));
    painter.drawLine(centre + QPointF(-half, half), centre + QPointF(half, -half));
}

// A bar of one colour, with an optional line along its foot.
void DrawTitle(QPainter& painter, const SkinPicture& picture)
{
    // Filled as whole-pixel rectangles, without Body's inset, so that the bar reaches every edge.
    // The foot line comes after the fill, which would otherwise cover it.
    if (picture.fill.isValid())
        painter.fillRect(QRect(0, 0, picture.width, picture.height), picture.fill);
    if (picture.border.isValid())
        painter.fillRect(QRect(0, picture.height - 1, picture.width, 1), picture.border);
    DrawCaption(painter, picture, QRectF(0, 0, picture.width, picture.height), 0.5, false);
}

void DrawLogo(QPainter& painter, const SkinPicture& picture)
{
    SetOutline(painter, picture);
    painter.drawEllipse(Body(picture));
    DrawCaption(painter, picture, Body(picture), 0.55, true);
}

void DrawIcon(QPainter& painter, const SkinPicture& picture)
{
    SetOutline(painter, picture);
    // A fifth of the shorter side: 6.4 for an icon of 32.
    const double radius = std::min(picture.width, picture.height) * 0.2;
    painter.drawRoundedRect(Body(picture), radius, radius);
    DrawCaption(painter, picture, Body(picture), 0.7, true);
}

// The text names the direction the tip points to.
void DrawTriangle(QPainter& painter, const SkinPicture& picture)
{
    const double w = picture.width;
    const double h = picture.height;
    QPolygonF shape;
    // Here the text is a direction and is not drawn as a caption. Anything other than left, right
    // or up, including no text, points down.
    if (picture.text == QLatin1String("left"))
        shape << QPointF(0, h / 2) << QPointF(w, 0) << QPointF(w, h);
    else if (picture.text == QLatin1String("right"))
        shape << QPointF(w, h / 2) << QPointF(0, 0) << QPointF(0, h);
    else if (picture.text == QLatin1String("up"))
        shape << QPointF(w / 2, 0) << QPointF(0, h) << QPointF(w, h);
    else
        shape << QPointF(w / 2, h) << QPointF(0, 0) << QPointF(w, 0);
    SetOutline(painter, picture);
    painter.drawPolygon(shape);
}

// A pen cursor: the nib at the bottom-left corner (the hot spot), the body
// towards the top right. The text, when a number, is the nib's diameter.
void DrawPen(QPainter& painter, const SkinPicture& picture)
{
    const double w = picture.width;
    const double h = picture.height;
    // The body is stroked twice: first in the border colour, 2 px wider, then in the fill, which
    // leaves a 1 px edge on each side. In a 32 by 32 picture the strokes are 10 and 8 wide.
    const double thickness = std::max(2.0, std::min(w, h) / 4);
    QPen body(picture.border.isValid() ? picture.border : QColor(Qt::black), thickness + 2);
    body.setCapStyle(Qt::FlatCap);
    const QPointF nib(0.5, h - 0.5);
    const QPointF top(w - 1.5, 1.5);
    // The shaft starts 30% of the way up from the nib: at 32 by 32, from (0.5, 31.5) to (9.5,
    // 22.5).
    const QPointF shaft = nib + (top - nib) * 0.3;
    painter.setPen(body);
    painter.drawLine(shaft, top);
    if (picture.fill.isValid()) {
        body.setColor(picture.fill);
        body.setWidthF(thickness);
        painter.setPen(body);
        // Pulled in by 5% at both ends, so the border colour also shows across the ends of the
        // shaft.
        painter.drawLine(shaft + (top - shaft) * 0.05, top - (top - shaft) * 0.05);
    }
    const QColor ink = picture.ink.isValid() ? picture.ink : QColor(Qt::black);
    painter.setPen(QPen(ink, 1.5, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(nib, shaft);
    bool sized = false;
    // An empty or non-numeric text leaves sized false, and no dot is drawn.
    const double dot = picture.text.toDouble(&sized);
    if (sized && dot > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        // The centre is moved right and up by the dot's radius, so its bounding box has its lower
        // left corner on the nib. A dot of 6 thus grows into the picture and not past its corner.
        painter.drawEllipse(nib + QPointF(dot / 2, -dot / 2), dot / 2, dot / 2);
    }
}

// A floating card: a soft shadow round a rounded body of the fill colour
// (outlined in the border colour), with, for "arrow:<x>", a small tip at
// x on its top edge pointing up to what the card hangs from.
void DrawCard(QPainter& painter, const SkinPicture& picture)
{
    constexpr double kShadow = 6;
    constexpr double kTip = 8;
    const QString text = picture.text;
    const bool arrow = text.startsWith(QLatin1String("arrow:"));
    // A tip position that is not a number becomes 0, and the value is not limited to the card's
    // width.
    const double tip_x = arrow ? text.section(QLatin1Char(':'), 1).toDouble() : 0;
    // An arrow moves the body down from 6 to 14, leaving the tip 8 px of height.
    const double top = kShadow + (arrow ? kTip : 0);
    const QRectF body(kShadow, top, picture.width - 2 * kShadow, picture.height - top - kShadow);
    painter.setPen(Qt::NoPen);
    // Widest and faintest first: alpha goes from 6 at ring 6 to 26 at ring 1. The rings are filled
    // shapes that overlap, so the shadow darkens towards the body.
    for (int ring = int(kShadow); ring > 0; --ring) {
        painter.setBrush(QColor(0, 0, 0, 6 + 4 * int(kShadow - ring)));
        painter.drawRoundedRect(body.adjusted(-ring, -ring, ring, ring).translated(0, 1), 6 + ring, 6 + ring);
    }
    QPainterPath shape;
    shape.addRoundedRect(body, 6, 6);
    if (arrow) {
        QPolygonF tip;
        // For "arrow:40" the base runs from x 32 to 48 at y 15 and the point is at (40, 6).
        tip << QPointF(tip_x - kTip, top + 1) << QPointF(tip_x, top - kTip) << QPointF(tip_x + kTip, top + 1);
        shape.addPolygon(tip);
        shape = shape.simplified();
    }
    painter.setPen(picture.border.isValid() ? QPen(picture.border, 1) : QPen(Qt::NoPen));
    // A missing fill becomes white here, because the shadow rings also lie under the body and
    // would show through it.
    painter.setBrush(picture.fill.isValid() ? QBrush(picture.fill) : QBrush(Qt::white));
    painter.drawPath(shape);
}

// A window background: a diagonal blend from the fill to the border colour,
// the caption large in the left part.
void DrawBackdrop(QPainter& painter, const SkinPicture& picture)
{
    const QRectF whole(0, 0, picture.width, picture.height);
    QLinearGradient blend(whole.topLeft(), whole.bottomRight());
    blend.setColorAt(0, picture.fill.isValid() ? picture.fill : QColor(Qt::white));
    // Without a border colour the end takes the first stop's colour, giving a plain background. It
    // reads back the stop set just before, so the order matters.
    blend.setColorAt(1, picture.border.isValid() ? picture.border : blend.stops().first().second);
    painter.fillRect(whole, blend);
    const QRectF left(0, 0, picture.width * 0.55, picture.height);
    // Trims 44% above and below, leaving a middle band of 12%. At a height of 400 that is 48 px,
    // and the caption is 43 px high.
    DrawCaption(painter, picture, left.adjusted(0, left.height() * 0.44, 0, -left.height() * 0.44), 0.9,
                true);
}

}  // namespace

QVector<QImage> DrawSpinnerFrames(const SkinPicture& picture)
{
    constexpr int kDots = 8;
    QVector<QImage> frames;
    const double side = std::min(picture.width, picture.height);
    // This is a dot's radius, not its diameter. A side of 42 gives dots of radius 6 on a ring of
    // 14.5, which ends half a pixel inside the edge.
    const double dot = side / 7;
    const double radius = side / 2 - dot - 0.5;
    const QPointF centre(picture.width / 2.0, picture.height / 2.0);
    for (int frame = 0; frame < kSpinnerFrames; ++frame) {
        QImage image(picture.width, picture.height, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        for (int i = 0; i < kDots; ++i) {
            // The leading dot is solid, the ones behind it fade out.
            const int behind = (frame * kDots / kSpinnerFrames - i + kDots) % kDots;
            QColor ink = picture.ink.isValid() ? picture.ink : QColor(Qt::black);
            // Fades from 1.0 for the leader to 0.3 for the dot seven behind, replacing any alpha
            // of the ink itself. Even 0.3 lies well above the GIF writer's transparency limit.
            // With 16 frames for 8 dots, each dot leads for two frames.
            ink.setAlphaF(1.0 - behind * 0.8 / kDots);
            painter.setBrush(ink);
            // Angle 0 is at the top; sine for x and negative cosine for y make the index run
            // clockwise.
            const double angle = 2 * M_PI * i / kDots;
            painter.drawEllipse(centre + QPointF(radius * std::sin(angle), -radius * std::cos(angle)), dot,
                                dot);
        }
        frames.append(image);
    }
    return frames;
}

QImage DrawSkinPicture(const SkinPicture& picture)
{
    QImage image(picture.width, picture.height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, so it must be cleared before painting.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QString& kind = picture.kind;
    // The names must match those in IsKnownSkinKind; a kind without a branch here yields an empty
    // transparent picture. For a spinner this gives a still of the first frame.
    if (kind == QLatin1String("pill"))
        DrawPill(painter, picture);
    else if (kind == QLatin1String("button"))
        DrawButton(painter, picture);
    else if (kind == QLatin1String("close"))
        DrawClose(painter, picture);
    else if (kind == QLatin1String("title"))
        DrawTitle(painter, picture);
    else if (kind == QLatin1String("logo"))
        DrawLogo(painter, picture);
    else if (kind == QLatin1String("icon"))
        DrawIcon(painter, picture);
    else if (kind == QLatin1String("triangle"))
        DrawTriangle(painter, picture);
    else if (kind == QLatin1String("pen"))
        DrawPen(painter, picture);
    else if (kind == QLatin1String("symbol"))
        DrawSymbolPicture(painter, picture);
    else if (kind == QLatin1String("card"))
        DrawCard(painter, picture);
    else if (kind == QLatin1String("backdrop"))
        DrawBackdrop(painter, picture);
    else if (kind == QLatin1String("spinner"))
        painter.drawImage(0, 0, DrawSpinnerFrames(picture).first());
    return image;
}

}  // namespace velqo
