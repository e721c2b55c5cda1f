/*
 * Draws the small line-art symbols and places them in a picture, with or without a caption.
 * DrawSymbolPicture splits the manifest text into name, number, side and caption, works out a
 * square box, and looks the name up in the Symbols table. The drawer found there gets a
 * SymbolContext and works in fractions of the box, so one drawing serves every size. Drawers
 * change the shared painter's pen and brush freely, so each sets its own before drawing.
 * IsKnownSymbol reads the same table, which keeps the manifest check and the drawing in step.
 */
#include "tools/skinpainter/skin_symbols.h"

#include "tools/skinpainter/skin_manifest.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace velqo {
namespace {

// Every symbol draws into the square box, in the ink; arg is the number
// after ":" (0 when none), the second colour the picture's border.
struct SymbolContext {
    // A reference, so even a const context changes the state of the caller's painter.
    QPainter& painter;
    QRectF box;
    QColor ink;
    QColor second;
    double arg;

    // Maps 0 to 1 onto the box, with y growing downwards: in a box starting at 10 and 20 wide, x
    // 0.5 lands at 20.
    QPointF At(double x, double y) const
    {
        return QPointF(box.left() + x * box.width(), box.top() + y * box.height());
    }
    QRectF Rect(double x, double y, double w, double h) const
    {
        return QRectF(At(x, y), QSizeF(w * box.width(), h * box.height()));
    }
    // The width follows the box but never falls below 1.2: a box of 24 gives 1.92, and one of 15
    // or less gets the minimum. It also clears the brush, so closed shapes are outlined; set a
    // brush after this call, not before.
    void Stroke(double share = 0.08) const
    {
        QPen pen(ink, std::max(1.2, box.width() * share), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
    }
    // Drops the pen as well, so a ring or a line needs its pen set again afterwards.
    void Fill(const QColor& colour) const
    {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
    }
};

void DrawPenSymbol(const SymbolContext& c)
{
    c.Stroke();
    QPolygonF body;
    body << c.At(0.62, 0.12) << c.At(0.88, 0.38) << c.At(0.36, 0.9) << c.At(0.1, 0.9) << c.At(0.1, 0.64);
    c.painter.drawPolygon(body);
    // Runs parallel to the pen's top end, with both ends on the long sides, to mark off the cap.
    c.painter.drawLine(c.At(0.52, 0.22), c.At(0.78, 0.48));
}

void DrawTextSymbol(const SymbolContext& c)
{
    // The T is made of two strokes and not taken from a font, so it looks the same whatever fonts
    // are installed.
    c.Stroke(0.1);
    c.painter.drawLine(c.At(0.18, 0.18), c.At(0.82, 0.18));
    c.painter.drawLine(c.At(0.5, 0.18), c.At(0.5, 0.86));
}

void DrawShapeSymbol(const SymbolContext& c)
{
    // Neither shape is filled, so both outlines stay visible where the square and the circle
    // overlap.
    c.Stroke();
    c.painter.drawRect(c.Rect(0.1, 0.1, 0.5, 0.5));
    c.painter.drawEllipse(c.Rect(0.38, 0.38, 0.52, 0.52));
}

void DrawEraserSymbol(const SymbolContext& c)
{
    c.Stroke();
    QPolygonF body;
    body << c.At(0.58, 0.12) << c.At(0.9, 0.44) << c.At(0.48, 0.86) << c.At(0.16, 0.86) << c.At(0.08, 0.62);
    c.painter.drawPolygon(body);
    // Both ends lie on the long edges of the block, splitting off its worn end. The next line
    // extends the foot to the right as the surface being rubbed.
    c.painter.drawLine(c.At(0.34, 0.36), c.At(0.66, 0.68));
    c.painter.drawLine(c.At(0.48, 0.86), c.At(0.92, 0.86));
}

void DrawDocumentSymbol(const SymbolContext& c)
{
    c.Stroke();
    QPolygonF page;
    // The slanted edge from (0.6, 0.08) to (0.82, 0.3) is the cut corner of the page.
    page << c.At(0.18, 0.08) << c.At(0.6, 0.08) << c.At(0.82, 0.3) << c.At(0.82, 0.92) << c.At(0.18, 0.92);
    c.painter.drawPolygon(page);
    for (double y : {0.42, 0.58, 0.74})
        c.painter.drawLine(c.At(0.32, y), c.At(0.68, y));
}

void DrawClearSymbol(const SymbolContext& c)
{
    c.Stroke();
    c.painter.drawLine(c.At(0.12, 0.24), c.At(0.88, 0.24));
    c.painter.drawLine(c.At(0.38, 0.24), c.At(0.42, 0.1));
    c.painter.drawLine(c.At(0.42, 0.1), c.At(0.58, 0.1));
    c.painter.drawLine(c.At(0.58, 0.1), c.At(0.62, 0.24));
    QPolygonF bin;
    bin << c.At(0.22, 0.32) << c.At(0.3, 0.92) << c.At(0.7, 0.92) << c.At(0.78, 0.32);
    // A polyline is not closed, so the bin stays open below its lid.
    c.painter.drawPolyline(bin);
    for (double x : {0.42, 0.58})
        c.painter.drawLine(c.At(x, 0.42), c.At(x, 0.8));
}

void DrawUploadSymbol(const SymbolContext& c)
{
    c.Stroke();
    c.painter.drawLine(c.At(0.5, 0.1), c.At(0.5, 0.66));
    c.painter.drawLine(c.At(0.28, 0.32), c.At(0.5, 0.1));
    c.painter.drawLine(c.At(0.72, 0.32), c.At(0.5, 0.1));
    QPolygonF tray;
    tray << c.At(0.12, 0.6) << c.At(0.12, 0.9) << c.At(0.88, 0.9) << c.At(0.88, 0.6);
    // Left open at the top, so the arrow appears to rise out of the tray.
    c.painter.drawPolyline(tray);
}

// A disc of the ink colour with a ring of the second colour.
void DrawSwatchSymbol(const SymbolContext& c)
{
    c.Fill(c.ink);
    // Must follow Fill, which removed the pen. Without a second colour the disc has no ring.
    if (c.second.isValid())
        c.painter.setPen(QPen(c.second, std::max(1.0, c.box.width() * 0.06)));
    c.painter.drawEllipse(c.Rect(0.14, 0.14, 0.72, 0.72));
}

void DrawHandwriteSymbol(const SymbolContext& c)
{
    c.Stroke();
    c.painter.drawRoundedRect(c.Rect(0.06, 0.2, 0.66, 0.66), 2, 2);
    c.painter.drawLine(c.At(0.94, 0.1), c.At(0.5, 0.62));
    c.painter.drawLine(c.At(0.5, 0.62), c.At(0.44, 0.72));
}

void DrawDelaySymbol(const SymbolContext& c)
{
    c.Stroke();
    c.painter.drawEllipse(c.Rect(0.06, 0.14, 0.72, 0.72));
    // The two hands meet at (0.42, 0.5), the centre of the clock face; the last two lines form a
    // plus at the upper right.
    c.painter.drawLine(c.At(0.42, 0.3), c.At(0.42, 0.5));
    c.painter.drawLine(c.At(0.42, 0.5), c.At(0.58, 0.6));
    c.painter.drawLine(c.At(0.84, 0.06), c.At(0.84, 0.34));
    c.painter.drawLine(c.At(0.7, 0.2), c.At(0.98, 0.2));
}

// What this draws is a microphone: a capsule, a cup round it and a stem. DrawMicSymbol builds on
// it, so a change here alters "mic" and "mic_off" too.
void DrawSpeakerSymbol(const SymbolContext& c)
{
    c.Stroke();
    // The radius is half the capsule's width of 0.28, which rounds both ends fully.
    c.painter.drawRoundedRect(c.Rect(0.36, 0.06, 0.28, 0.5), c.box.width() * 0.14, c.box.width() * 0.14);
    QPainterPath cup;
    cup.moveTo(c.At(0.2, 0.4));
    // The curve's lowest point is at y 0.73, so the stem starting at 0.74 touches it.
    cup.cubicTo(c.At(0.2, 0.84), c.At(0.8, 0.84), c.At(0.8, 0.4));
    c.painter.drawPath(cup);
    c.painter.drawLine(c.At(0.5, 0.74), c.At(0.5, 0.94));
}

// A loudspeaker with two sound waves.
void DrawLoudspeakerSymbol(const SymbolContext& c)
{
    c.Stroke();
    QPolygonF cone;
    cone << c.At(0.08, 0.36) << c.At(0.26, 0.36) << c.At(0.5, 0.14) << c.At(0.5, 0.86) << c.At(0.26, 0.64)
         << c.At(0.08, 0.64);
    c.painter.drawPolygon(cone);
    // Angles are in sixteenths of a degree, with 0 at three o'clock. Starting at -60 and spanning
    // 120 opens the wave evenly to the right.
    c.painter.drawArc(c.Rect(0.46, 0.32, 0.22, 0.36), -60 * 16, 120 * 16);
    c.painter.drawArc(c.Rect(0.44, 0.16, 0.46, 0.68), -60 * 16, 120 * 16);
}

// A video camera: a body with a lens and a viewfinder wedge.
void DrawCameraSymbol(const SymbolContext& c)
{
    c.Stroke();
    c.painter.drawRoundedRect(c.Rect(0.06, 0.28, 0.6, 0.44), 2, 2);
    c.painter.drawEllipse(c.Rect(0.24, 0.38, 0.24, 0.24));
    QPolygonF wedge;
    // The wedge's short side sits on the body's right edge, at 0.06 + 0.6 = 0.66.
    wedge << c.At(0.66, 0.44) << c.At(0.94, 0.3) << c.At(0.94, 0.7) << c.At(0.66, 0.56);
    c.painter.drawPolygon(wedge);
}

// Signal bars rising to the right.
void DrawNetworkSymbol(const SymbolContext& c)
{
    c.Fill(c.ink);
    const double heights[] = {0.22, 0.42, 0.62, 0.82};
    // The top is 0.9 minus the height, so all bars stand on the same line. Steps of 0.22 and
    // widths of 0.14 leave gaps of 0.08.
    for (int i = 0; i < 4; ++i)
        c.painter.drawRect(c.Rect(0.1 + i * 0.22, 0.9 - heights[i], 0.14, heights[i]));
}

// A monitor on a stand.
void DrawComputerSymbol(const SymbolContext& c)
{
    c.Stroke();
    c.painter.drawRoundedRect(c.Rect(0.08, 0.12, 0.84, 0.56), 2, 2);
    c.painter.drawLine(c.At(0.5, 0.68), c.At(0.5, 0.86));
    c.painter.drawLine(c.At(0.3, 0.88), c.At(0.7, 0.88));
}

void DrawAllowDrawSymbol(const SymbolContext& c)
{
    // A slanted stroke with a small hook at its lower end, and a separate tick at the lower right.
    c.Stroke();
    c.painter.drawLine(c.At(0.7, 0.08), c.At(0.22, 0.56));
    c.painter.drawLine(c.At(0.22, 0.56), c.At(0.16, 0.7));
    c.painter.drawLine(c.At(0.16, 0.7), c.At(0.3, 0.64));
    c.painter.drawLine(c.At(0.46, 0.8), c.At(0.6, 0.92));
    c.painter.drawLine(c.At(0.6, 0.92), c.At(0.92, 0.56));
}

// A dot whose diameter is the number (at most the box).
void DrawDotSymbol(const SymbolContext& c)
{
    // A missing number arrives as 0 and becomes 1. In a box of 24, "dot:8" is 8 across and
    // "dot:40" is held to 24.
    const double side = std::min(c.box.width(), std::max(1.0, c.arg));
    c.Fill(c.ink);
    c.painter.drawEllipse(c.box.center(), side / 2, side / 2);
}

// The letter "A" at the number as pixel size.
void DrawLetterSymbol(const SymbolContext& c)
{
    QFont font(QStringLiteral("Microsoft YaHei"));
    // The number is limited by the box, but the result is at least 6, so "letter" without a number
    // is still drawn, at 6 px.
    font.setPixelSize(std::max(6, int(std::min(c.box.height(), std::max(1.0, c.arg)))));
    c.painter.setFont(font);
    c.painter.setPen(c.ink);
    c.painter.drawText(c.box, Qt::AlignCenter, QStringLiteral("A"));
}

void DrawRectSymbol(const SymbolContext& c, bool solid)
{
    // Stroke clears the brush, so the solid form sets it afterwards. DrawEllipseSymbol follows the
    // same order.
    c.Stroke(0.06);
    if (solid)
        c.painter.setBrush(c.ink);
    c.painter.drawRect(c.Rect(0.2, 0.28, 0.6, 0.44));
}

void DrawEllipseSymbol(const SymbolContext& c, bool solid)
{
    c.Stroke(0.06);
    if (solid)
        c.painter.setBrush(c.ink);
    c.painter.drawEllipse(c.Rect(0.16, 0.26, 0.68, 0.48));
}

void DrawLineSymbol(const SymbolContext& c)
{
    c.Stroke(0.06);
    c.painter.drawLine(c.At(0.2, 0.8), c.At(0.8, 0.2));
}

void DrawTriangleSymbol(const SymbolContext& c)
{
    c.Stroke(0.06);
    QPolygonF shape;
    // A right-angled triangle, its right angle at the lower left.
    shape << c.At(0.22, 0.2) << c.At(0.22, 0.8) << c.At(0.8, 0.8);
    c.painter.drawPolygon(shape);
}

void DrawChevron(const SymbolContext& c, bool left)
{
    c.Stroke(0.1);
    // The tip is on the side it points to: 0.36 for left, 0.64 for right.
    const double tip = left ? 0.36 : 0.64;
    const double tail = left ? 0.62 : 0.38;
    c.painter.drawLine(c.At(tail, 0.24), c.At(tip, 0.5));
    c.painter.drawLine(c.At(tip, 0.5), c.At(tail, 0.76));
}

// A slash across the box, for the "off" looks.
void DrawSlash(const SymbolContext& c)
{
    // Sets its own pen, so it can follow any drawer; it must come last to lie over the symbol.
    c.Stroke(0.08);
    c.painter.drawLine(c.At(0.12, 0.88), c.At(0.88, 0.12));
}

void DrawVideoCameraSymbol(const SymbolContext& c, bool off)
{
    c.Stroke(0.08);
    c.painter.drawRoundedRect(c.Rect(0.08, 0.28, 0.58, 0.44), c.box.width() * 0.06, c.box.width() * 0.06);
    QPolygonF lens;
    lens << c.At(0.66, 0.44) << c.At(0.92, 0.3) << c.At(0.92, 0.7) << c.At(0.66, 0.56);
    c.painter.drawPolygon(lens);
    if (off)
        DrawSlash(c);
}

void DrawMicSymbol(const SymbolContext& c, bool off)
{
    DrawSpeakerSymbol(c);
    if (off)
        DrawSlash(c);
}

// Five rising bars; the number says how many from the left are lit in the
// ink, the others take the second colour.
void DrawSignalSymbol(const SymbolContext& c)
{
    // The fraction is cut off. "signal:3" lights bars 0 to 2; no number lights none, and 5 or more
    // lights all.
    const int lit = int(c.arg);
    for (int i = 0; i < 5; ++i) {
        const double height = 0.16 + 0.16 * i;
        // Without a second colour the unlit bars also take the ink, so they stay visible but look
        // like the lit ones.
        c.Fill(i < lit || !c.second.isValid() ? c.ink : c.second);
        c.painter.drawRoundedRect(c.Rect(0.1 + 0.17 * i, 0.9 - height, 0.12, height), 1, 1);
    }
}

// All bars in the second colour, crossed in the ink.
void DrawNoSignalSymbol(const SymbolContext& c)
{
    // A copy of the context with the second colour as ink and 0 bars lit, so every bar comes out
    // in the second colour. The copy shares the painter, while c keeps the real ink for the cross
    // drawn after it.
    SymbolContext grey{c.painter, c.box, c.second.isValid() ? c.second : c.ink, c.second, 0};
    DrawSignalSymbol(grey);
    c.Stroke(0.08);
    c.painter.drawLine(c.At(0.56, 0.08), c.At(0.9, 0.42));
    c.painter.drawLine(c.At(0.9, 0.08), c.At(0.56, 0.42));
}

void DrawLockSymbol(const SymbolContext& c, bool open)
{
    c.Stroke(0.08);
    c.painter.drawRoundedRect(c.Rect(0.2, 0.44, 0.6, 0.46), 2, 2);
    QPainterPath shackle;
    shackle.moveTo(c.At(0.32, 0.44));
    shackle.lineTo(c.At(0.32, 0.28));
    shackle.cubicTo(c.At(0.32, 0.04), c.At(0.68, 0.04), c.At(0.68, 0.28));
    // A closed shackle comes down to the body at 0.44; an open one stops at 0.28 and hangs clear
    // of it on the right.
    if (!open)
        shackle.lineTo(c.At(0.68, 0.44));
    c.painter.drawPath(shackle);
    // The keyhole is filled after the outlines, since Fill takes away the pen they need.
    c.Fill(c.ink);
    c.painter.drawEllipse(c.At(0.5, 0.64), c.box.width() * 0.05, c.box.width() * 0.05);
}

// A head set: the remote helper.
void DrawAssistSymbol(const SymbolContext& c)
{
    c.Stroke(0.08);
    QPainterPath band;
    band.moveTo(c.At(0.18, 0.56));
    band.cubicTo(c.At(0.18, 0.06), c.At(0.82, 0.06), c.At(0.82, 0.56));
    c.painter.drawPath(band);
    // The ear pads are filled, so the pen is dropped here and set again by Stroke for the
    // microphone arm.
    c.Fill(c.ink);
    c.painter.drawRoundedRect(c.Rect(0.1, 0.48, 0.18, 0.26), 2, 2);
    c.painter.drawRoundedRect(c.Rect(0.72, 0.48, 0.18, 0.26), 2, 2);
    c.Stroke(0.06);
    c.painter.drawLine(c.At(0.8, 0.74), c.At(0.56, 0.9));
}

// A screen with a tick: the device test.
void DrawDeviceTestSymbol(const SymbolContext& c)
{
    c.Stroke(0.07);
    c.painter.drawRoundedRect(c.Rect(0.1, 0.14, 0.8, 0.54), 2, 2);
    c.painter.drawLine(c.At(0.5, 0.68), c.At(0.5, 0.84));
    c.painter.drawLine(c.At(0.3, 0.86), c.At(0.7, 0.86));
    // The tick's two strokes meet at (0.46, 0.54), inside the screen.
    c.painter.drawLine(c.At(0.34, 0.42), c.At(0.46, 0.54));
    c.painter.drawLine(c.At(0.46, 0.54), c.At(0.68, 0.3));
}

void DrawMinimizeSymbol(const SymbolContext& c)
{
    c.Stroke(0.08);
    c.painter.drawLine(c.At(0.28, 0.62), c.At(0.72, 0.62));
}

void DrawCrossSymbol(const SymbolContext& c)
{
    c.Stroke(0.08);
    c.painter.drawLine(c.At(0.3, 0.3), c.At(0.7, 0.7));
    c.painter.drawLine(c.At(0.3, 0.7), c.At(0.7, 0.3));
}

// A disc of the ink with a mark of the second colour (white when none).
void DrawMarkedDisc(const SymbolContext& c, bool warn)
{
    c.Fill(c.ink);
    c.painter.drawEllipse(c.Rect(0.04, 0.04, 0.92, 0.92));
    const QColor mark = c.second.isValid() ? c.second : QColor(Qt::white);
    // Stroke would use the ink, which would vanish on the disc, so the pen is set here in the
    // mark's colour.
    c.painter.setPen(
        QPen(mark, std::max(1.2, c.box.width() * 0.12), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (warn) {
        c.painter.drawLine(c.At(0.5, 0.24), c.At(0.5, 0.56));
        // With a round cap a single point appears as a dot as wide as the stroke.
        c.painter.drawPoint(c.At(0.5, 0.76));
        return;
    }
    c.painter.drawLine(c.At(0.28, 0.52), c.At(0.44, 0.68));
    c.painter.drawLine(c.At(0.44, 0.68), c.At(0.74, 0.34));
}

// A head and shoulders: a participant.
void DrawUserSymbol(const SymbolContext& c)
{
    c.Fill(c.ink);
    c.painter.drawEllipse(c.Rect(0.33, 0.1, 0.34, 0.34));
    QPainterPath body;
    body.moveTo(c.At(0.14, 0.92));
    // The shoulders peak at about y 0.59, leaving a gap below the head, which ends at 0.44.
    body.cubicTo(c.At(0.14, 0.48), c.At(0.86, 0.48), c.At(0.86, 0.92));
    body.closeSubpath();
    c.painter.drawPath(body);
}

// A cog: settings.
void DrawSettingSymbol(const SymbolContext& c)
{
    c.Stroke(0.1);
    const QPointF centre = c.At(0.5, 0.5);
    const double inner = c.box.width() * 0.24;
    const double outer = c.box.width() * 0.4;
    for (int i = 0; i < 8; ++i) {
        // Eight teeth, 45 degrees apart. They start on the inner circle drawn below at 0.24 of the
        // box and reach out to 0.4.
        const double angle = i * 3.14159265358979 / 4;
        c.painter.drawLine(centre + QPointF(inner * std::cos(angle), inner * std::sin(angle)),
                           centre + QPointF(outer * std::cos(angle), outer * std::sin(angle)));
    }
    c.painter.drawEllipse(centre, inner, inner);
}

using SymbolDrawer = std::function<void(const SymbolContext&)>;

// The table is built on the first call and kept, so the iterators and the reference handed out
// stay valid. Keys are bare names, without number or side. The lambdas fix the flag of drawers
// that serve two names. An entry added here is both accepted in the manifest and drawn.
const std::map<QString, SymbolDrawer>& Symbols()
{
    static const std::map<QString, SymbolDrawer> kSymbols = {
        {QStringLiteral("pen"), DrawPenSymbol},
        {QStringLiteral("text"), DrawTextSymbol},
        {QStringLiteral("shape"), DrawShapeSymbol},
        {QStringLiteral("eraser"), DrawEraserSymbol},
        {QStringLiteral("document"), DrawDocumentSymbol},
        {QStringLiteral("clear"), DrawClearSymbol},
        {QStringLiteral("upload"), DrawUploadSymbol},
        {QStringLiteral("swatch"), DrawSwatchSymbol},
        {QStringLiteral("handwrite"), DrawHandwriteSymbol},
        {QStringLiteral("delay"), DrawDelaySymbol},
        {QStringLiteral("speaker"), DrawSpeakerSymbol},
        {QStringLiteral("allowdraw"), DrawAllowDrawSymbol},
        {QStringLiteral("loudspeaker"), DrawLoudspeakerSymbol},
        {QStringLiteral("camera"), DrawCameraSymbol},
        {QStringLiteral("network"), DrawNetworkSymbol},
        {QStringLiteral("computer"), DrawComputerSymbol},
        {QStringLiteral("dot"), DrawDotSymbol},
        {QStringLiteral("letter"), DrawLetterSymbol},
        {QStringLiteral("rect"), [](const SymbolContext& c) { DrawRectSymbol(c, false); }},
        {QStringLiteral("rect_solid"), [](const SymbolContext& c) { DrawRectSymbol(c, true); }},
        {QStringLiteral("ellipse"), [](const SymbolContext& c) { DrawEllipseSymbol(c, false); }},
        {QStringLiteral("ellipse_solid"), [](const SymbolContext& c) { DrawEllipseSymbol(c, true); }},
        {QStringLiteral("line"), DrawLineSymbol},
        {QStringLiteral("triangle"), DrawTriangleSymbol},
        {QStringLiteral("prev"), [](const SymbolContext& c) { DrawChevron(c, true); }},
        {QStringLiteral("next"), [](const SymbolContext& c) { DrawChevron(c, false); }},
        {QStringLiteral("videocam"), [](const SymbolContext& c) { DrawVideoCameraSymbol(c, false); }},
        {QStringLiteral("videocam_off"), [](const SymbolContext& c) { DrawVideoCameraSymbol(c, true); }},
        {QStringLiteral("mic"), [](const SymbolContext& c) { DrawMicSymbol(c, false); }},
        {QStringLiteral("mic_off"), [](const SymbolContext& c) { DrawMicSymbol(c, true); }},
        {QStringLiteral("signal"), DrawSignalSymbol},
        {QStringLiteral("nosignal"), DrawNoSignalSymbol},
        {QStringLiteral("lock"), [](const SymbolContext& c) { DrawLockSymbol(c, false); }},
        {QStringLiteral("unlock"), [](const SymbolContext& c) { DrawLockSymbol(c, true); }},
        {QStringLiteral("assist"), DrawAssistSymbol},
        {QStringLiteral("devicetest"), DrawDeviceTestSymbol},
        {QStringLiteral("minimize"), DrawMinimizeSymbol},
        {QStringLiteral("cross"), DrawCrossSymbol},
        {QStringLiteral("warn"), [](const SymbolContext& c) { DrawMarkedDisc(c, true); }},
        {QStringLiteral("ok"), [](const SymbolContext& c) { DrawMarkedDisc(c, false); }},
        {QStringLiteral("user"), DrawUserSymbol},
        {QStringLiteral("setting"), DrawSettingSymbol},
    };
    return kSymbols;
}

// Used both to measure and to draw the caption. The two must agree, or the centred pair of symbol
// and caption would be off.
QFont CaptionFont(double pixel_size)
{
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(std::max(6, int(pixel_size)));
    return font;
}

}  // namespace

bool IsKnownSymbol(const QString& word)
{
    // Cuts the side and then the number, as DrawSymbolPicture does: "dot:8/20" becomes "dot".
    return Symbols().count(word.section(QLatin1Char('/'), 0, 0).section(QLatin1Char(':'), 0, 0)) > 0;
}

void DrawSymbolPicture(QPainter& painter, const SkinPicture& picture)
{
    const double w = picture.width;
    const double h = picture.height;
    // For symbols the fill is the background; the drawing itself uses the ink and the border
    // colour.
    if (picture.fill.isValid())
        painter.fillRect(QRectF(0, 0, w, h), picture.fill);
    const QString full_word = picture.text.section(QLatin1Char(' '), 0, 0);
    // "name[:number][/side]": side, when given, is the symbol's box, centred.
    const QString word = full_word.section(QLatin1Char('/'), 0, 0);
    // Without a slash this section is empty and converts to 0, which counts as no side asked.
    const double side_asked = full_word.section(QLatin1Char('/'), 1).toDouble();
    const QString caption = picture.text.section(QLatin1Char(' '), 1).trimmed();
    const auto symbol = Symbols().find(word.section(QLatin1Char(':'), 0, 0));
    // An unknown name leaves just the background.
    if (symbol == Symbols().end())
        return;
    const QColor ink = picture.ink.isValid() ? picture.ink : QColor(Qt::black);
    const double arg = word.section(QLatin1Char(':'), 1).toDouble();
    QRectF box;
    QRectF caption_area;
    // From 40 px up the caption goes below the symbol, otherwise beside it. Its size is 10.4 at a
    // height of 40, stops growing at 12, and is 8.64 at a height of 24; CaptionFont cuts it to
    // whole pixels.
    const bool tall = h >= 40;
    const double caption_size = tall ? std::min(12.0, h * 0.26) : h * 0.36;
    if (caption.isEmpty()) {
        // The asked side is limited to the picture, and is used for symbols without a caption
        // only. In a 40 by 30 picture "/20" gives a box at (10, 5).
        const double side = side_asked > 0 ? std::min({w, h, side_asked}) : std::min(w, h);
        box = QRectF((w - side) / 2, (h - side) / 2, side, side);
    } else if (tall) {
        // Symbol above, caption below.
        const double side = h * 0.46;
        // At a height of 50 the symbol takes y 6 to 29 and the caption 31 to 48.
        box = QRectF((w - side) / 2, h * 0.12, side, side);
        caption_area = QRectF(0, h * 0.62, w, h * 0.34);
    } else {
        // Symbol left of the caption, the pair centred.
        const double side = h * 0.56;
        const QFontMetricsF metrics(CaptionFont(caption_size));
        const double gap = side * 0.3;
        // Half of what is left after symbol, gap and text. For a picture 80 by 25 and a caption 30
        // wide that is (80 - 14 - 4.2 - 30) / 2 = 15.9.
        const double left = (w - side - gap - metrics.horizontalAdvance(caption)) / 2;
        // A caption too long for the picture makes left negative; the symbol then starts at 0 and
        // stays whole.
        box = QRectF(std::max(0.0, left), (h - side) / 2, side, side);
        caption_area = QRectF(box.right() + gap, 0, w - box.right() - gap, h);
    }
    (symbol->second)(SymbolContext{painter, box, ink, picture.border, arg});
    if (caption.isEmpty())
        return;
    // A swatch's ink is its colour, which may not show on the background:
    // its caption takes the ring's colour.
    const bool swatch = symbol->first == QLatin1String("swatch") && picture.border.isValid();
    painter.setFont(CaptionFont(caption_size));
    // The drawer may have left the painter without a pen, so the caption sets its own.
    painter.setPen(swatch ? picture.border : ink);
    // Beside the symbol the text is left-aligned, because its area already starts after the gap
    // and centring would shift it.
    painter.drawText(caption_area, (tall ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter, caption);
}

}  // namespace velqo
