/*
 * Checks how a stroke records its points and what ink it leaves, on in-memory images compared by
 * pixel. The drag helper feeds one context through press, moves and release, changing the
 * context's point between calls; other tests call the stroke directly to reach null surfaces, text
 * and single steps. The recorded points and the stored context are what a replay works from, so
 * several tests build a second image from them and compare it with the first. Shapes go to a
 * preview surface while dragged and to the layer on release.
 */
#include "mirolan/board/paint_stroke.h"

#include "mirolan/board/live_painter.h"

#include "mirolan/constants/message_codes.h"
#include "tests/mirolan/board/board_images.h"

#include <gtest/gtest.h>

#include <QPixmap>

#include <vector>

namespace velqo {
namespace {

using test::BlankLayer;
using test::InkNear;
using test::IsBlank;

// Drives one stroke through press, moves and release the way the canvas
// does, on its own layer and preview surface.
class StrokeDrag {
public:
    // The layer and preview are borrowed and must outlive this object. Whatever pen is passed in,
    // its cap and join are made round, so a caller's own cap style is lost.
    StrokeDrag(const std::string& mode, QImage* layer, QPixmap* preview, QPen pen = QPen(Qt::black, 3))
    {
        ctx_.draw_mode = mode;
        ctx_.layer = layer;
        ctx_.preview_layer = preview;
        ctx_.pen = pen;
        ctx_.pen.setCapStyle(Qt::RoundCap);
        ctx_.pen.setJoinStyle(Qt::RoundJoin);
    }

    // The first entry of moves is the press, the rest are moves, and the release is given apart.
    // The list must not be empty, because front() is read at once. The returned reference is to a
    // member, so it is good only while this object lives.
    PaintStroke& Run(const std::vector<QPoint>& moves, QPoint release)
    {
        ctx_.point = ctx_.last_point = moves.front();
        stroke_.SetContext(ctx_);
        stroke_.OnPress(&ctx_);
        // As the board draws a drag: freehand segments on a painter kept open.
        LivePainter live;
        live.BeginStroke();
        for (size_t i = 1; i < moves.size(); ++i) {
            ctx_.point = moves[i];
            stroke_.OnMove(&ctx_, &live);
            // This has to follow OnMove, so that the call sees both ends of the segment: for a
            // drag from (50, 50) to (60, 40) the first move gets last_point (50, 50) and point
            // (60, 40).
            ctx_.last_point = moves[i];
        }
        // The painter is closed before the release paints, since Qt allows one active painter at a
        // time on an image.
        live.Close();
        ctx_.point = release;
        stroke_.OnRelease(&ctx_);
        return stroke_;
    }

private:
    PaintContext ctx_;
    PaintStroke stroke_;
};

TEST(PaintStroke, NewStrokeIsEmpty)
{
    const PaintStroke stroke;
    EXPECT_EQ(stroke.min_x, 0);
    EXPECT_EQ(stroke.max_y, 0);
    EXPECT_TRUE(stroke.points.empty());
    EXPECT_TRUE(stroke.point_times.empty());
    EXPECT_EQ(stroke.start_point, QPoint(0, 0));
    EXPECT_TRUE(stroke.text.isEmpty());
    EXPECT_TRUE(stroke.context.draw_mode.empty());
    EXPECT_EQ(stroke.context.layer, nullptr);
    // A default QColor is invalid, which keeps "no colour set" apart from black.
    EXPECT_FALSE(stroke.context.color.isValid());
}

TEST(PaintStroke, AddPointDropsOnlyImmediateRepeatsAndStampsEveryPoint)
{
    PaintStroke stroke;
    EXPECT_TRUE(stroke.AddPoint(QPoint(1, 1)));
    EXPECT_FALSE(stroke.AddPoint(QPoint(1, 1)));
    EXPECT_TRUE(stroke.AddPoint(QPoint(2, 1)));
    // Back over the same pixel: not an immediate repeat.
    EXPECT_TRUE(stroke.AddPoint(QPoint(1, 1)));
    EXPECT_EQ(stroke.GetPoints(), (std::vector<QPoint>{{1, 1}, {2, 1}, {1, 1}}));
    ASSERT_EQ(stroke.GetPointTimes().size(), 3u);
    // A time above zero shows that the point was stamped from a clock and not left at a default.
    // The next check allows equality, as two points can fall within the same tick.
    EXPECT_GT(stroke.point_times.front(), 0);
    EXPECT_LE(stroke.point_times[0], stroke.point_times[2]);
}

// Six positions go in and four stay. The second (60, 40) repeats the one before it, and the
// release at (55, 45) repeats the last move. What is left has x values 50, 60, 20, 55 and y values
// 50, 40, 70, 45, which gives the box 20 to 60 by 40 to 70.
TEST(PaintStroke, DragKeepsBoundingBoxStartPointAndEqualLengthLists)
{
    QImage layer = BlankLayer(100, 100);
    QPixmap preview(100, 100);
    StrokeDrag drag(CODE_DRAW, &layer, &preview);
    PaintStroke& stroke = drag.Run({{50, 50}, {60, 40}, {60, 40}, {20, 70}, {55, 45}}, {55, 45});
    EXPECT_EQ(stroke.start_point, QPoint(50, 50));
    EXPECT_EQ(stroke.min_x, 20);
    EXPECT_EQ(stroke.max_x, 60);
    EXPECT_EQ(stroke.min_y, 40);
    EXPECT_EQ(stroke.max_y, 70);
    EXPECT_EQ(stroke.points.size(), 4u);
    EXPECT_EQ(stroke.point_times.size(), stroke.points.size());
}

// With a single entry in moves the move loop does not run, so the dot has to come from press and
// release alone. The release on the press pixel adds no second point.
TEST(PaintStroke, FreehandClickIsADotWithOnePoint)
{
    QImage layer = BlankLayer(40, 40);
    QPixmap preview(40, 40);
    StrokeDrag drag(CODE_DRAW, &layer, &preview);
    PaintStroke& stroke = drag.Run({{20, 20}}, {20, 20});
    EXPECT_EQ(stroke.points.size(), 1u);
    EXPECT_TRUE(InkNear(layer, QPoint(20, 20)));
}

TEST(PaintStroke, NothingPaintsWithoutASurface)
{
    PaintStroke stroke;
    PaintContext ctx;
    ctx.draw_mode = CODE_RECTANGLE;
    ctx.point = QPoint(5, 5);
    EXPECT_TRUE(stroke.OnPress(&ctx));
    ctx.point = QPoint(30, 30);
    stroke.OnMove(&ctx);
    stroke.OnRelease(&ctx);
    stroke.Redraw(nullptr);
    QImage null_image;
    stroke.Redraw(&null_image);
    stroke.DrawText(nullptr, "x", QRectF(0, 0, 10, 10), ctx, true);
    EXPECT_FALSE(stroke.OnPress(nullptr));
    // Recording does not depend on having something to paint on: the press at (5, 5) and the end
    // of the drag at (30, 30) are kept although there is no layer.
    EXPECT_EQ(stroke.points.size(), 2u);

    PaintStroke empty;
    QImage layer = BlankLayer(20, 20);
    // A mode is set but there are no points, so Redraw must cope with an empty list before it
    // looks for a first point.
    empty.context.draw_mode = CODE_DRAW;
    empty.Redraw(&layer);
    EXPECT_TRUE(IsBlank(layer));
}

// A received stroke has points but no times, and replays like the one
// drawn here.
TEST(PaintStroke, StrokeSetWholeReplaysLikeTheLocalOne)
{
    for (const std::string& mode : {CODE_DRAW, CODE_ERASER, CODE_LINE, CODE_TRIANGLE}) {
        SCOPED_TRACE(mode);
        // The coloured ground matters for the eraser: on a transparent layer its trace could not
        // be told from untouched pixels, and the comparison would prove nothing.
        QImage live = BlankLayer(120, 120, Qt::darkCyan);
        QPixmap preview(120, 120);
        StrokeDrag drag(mode, &live, &preview, QPen(Qt::red, 7));
        const PaintStroke& local = drag.Run({{10, 10}, {50, 30}, {90, 100}}, {90, 100});

        PaintStroke received;
        // This context was filled with a pointer to live, so the equality below also shows that
        // Redraw paints on the image it is given.
        received.SetContext(local.context);
        received.SetPoints(local.GetPoints());
        EXPECT_TRUE(received.GetPointTimes().empty());
        QImage replay = BlankLayer(120, 120, Qt::darkCyan);
        received.Redraw(&replay);
        EXPECT_EQ(replay, live);
    }
}

TEST(PaintStroke, IsoscelesApexStaysOnThePressRow)
{
    struct Case {
        QPoint press;
        QPoint release;
        QPoint apex;
        QPoint base_middle;
        QPoint empty_corner;
    };
    // Dragged downward it points up; dragged upward it points down.
    const Case cases[] = {
        {{20, 20}, {120, 100}, {70, 20}, {70, 100}, {20, 20}},
        {{20, 100}, {120, 20}, {70, 100}, {70, 20}, {20, 100}},
    };
    for (const Case& c : cases) {
        QImage layer = BlankLayer(140, 120);
        QPixmap preview(140, 120);
        StrokeDrag drag(CODE_TRIANGLE, &layer, &preview);
        // The move to (60, 60) differs from the release, so the final shape has to be built from
        // the release. In the first case the apex is at x = (20 + 120) / 2 = 70 on the press row,
        // and the base lies on row 100. The press point itself stays empty.
        drag.Run({c.press, QPoint(60, 60)}, c.release);
        EXPECT_TRUE(InkNear(layer, c.apex));
        EXPECT_TRUE(InkNear(layer, c.base_middle));
        EXPECT_TRUE(InkNear(layer, c.release));
        EXPECT_FALSE(InkNear(layer, c.empty_corner, 3));
    }
}

TEST(PaintStroke, RightTriangleHasItsRightAngleBelowThePressPoint)
{
    QImage layer = BlankLayer(140, 120);
    QPixmap preview(140, 120);
    StrokeDrag drag(CODE_RIGHT_TRIANGLE, &layer, &preview);
    // The corners are (20, 20), (20, 100) and (120, 100), so the hypotenuse passes through (70,
    // 60). The fourth corner of the dragged box, (120, 20), belongs to no side.
    drag.Run({{20, 20}, {60, 60}}, {120, 100});
    EXPECT_TRUE(InkNear(layer, QPoint(20, 100)));  // the right angle
    EXPECT_TRUE(InkNear(layer, QPoint(20, 60)));   // vertical leg
    EXPECT_TRUE(InkNear(layer, QPoint(70, 100)));  // horizontal leg
    EXPECT_TRUE(InkNear(layer, QPoint(70, 60)));   // hypotenuse
    EXPECT_FALSE(InkNear(layer, QPoint(120, 20), 3));
}

TEST(PaintStroke, ShapePreviewGoesToThePreviewSurfaceOnly)
{
    QImage layer = BlankLayer(100, 100);
    QPixmap preview(100, 100);
    // A new QPixmap has undefined contents, so it is cleared before the checks for ink and
    // blankness mean something.
    preview.fill(Qt::transparent);
    PaintContext ctx;
    ctx.draw_mode = CODE_LINE;
    ctx.layer = &layer;
    ctx.preview_layer = &preview;
    ctx.pen = QPen(Qt::blue, 4);
    ctx.point = QPoint(10, 10);
    PaintStroke stroke;
    stroke.OnPress(&ctx);
    ctx.point = QPoint(90, 90);
    stroke.OnMove(&ctx);
    EXPECT_TRUE(IsBlank(layer));
    EXPECT_TRUE(InkNear(preview.toImage(), QPoint(50, 50)));
    // The next preview replaces the former one.
    ctx.point = QPoint(90, 10);
    stroke.OnMove(&ctx);
    // The first line, from (10, 10) to (90, 90), crossed (80, 80); the second runs along row 10.
    // Ink here would be left over from the first.
    EXPECT_FALSE(InkNear(preview.toImage(), QPoint(80, 80), 2));
    stroke.OnRelease(&ctx);
    EXPECT_TRUE(IsBlank(preview.toImage()));
    EXPECT_TRUE(InkNear(layer, QPoint(50, 10)));
}

TEST(PaintStroke, TextRecordsItsCornersAndReplaysInPlace)
{
    PaintContext ctx;
    ctx.draw_mode = CODE_TEXT;
    ctx.font.setPixelSize(21);
    ctx.pen = QPen(Qt::darkGreen);
    QImage live = BlankLayer(200, 100);
    PaintStroke stroke;
    stroke.DrawText(&live, "A&B\nsecond", QRectF(10.9, 20.2, 120.0, 50.0), ctx, false);
    // Redraw takes no context of its own, so the mode, font and pen must be stored in the stroke
    // before it is replayed.
    stroke.SetContext(ctx);
    EXPECT_EQ(stroke.GetText(), QString("A&B\nsecond"));
    // Fractions are cut off, not rounded: 10.9 becomes 10, and the far corner (130.9, 70.2)
    // becomes (130, 70).
    EXPECT_EQ(stroke.GetPoints(), (std::vector<QPoint>{{10, 20}, {130, 70}}));
    EXPECT_EQ(stroke.GetPointTimes().size(), 2u);
    EXPECT_FALSE(IsBlank(live));

    // Replayed from its first two points, which the integer rectangle matches.
    QImage integral = BlankLayer(200, 100);
    PaintStroke same;
    same.DrawText(&integral, "A&B\nsecond", QRectF(10, 20, 120, 50), ctx, false);
    QImage replay = BlankLayer(200, 100);
    stroke.Redraw(&replay);
    // The replay is held against the integer drawing and not against live, because live was drawn
    // at the fractional position and may differ in its pixels.
    EXPECT_EQ(replay, integral);
}

// What was typed is what the board shows: an ampersand is no mnemonic
// marker, so "A&B" draws three characters and a lone "&" draws one.
TEST(PaintStroke, TextShowsAmpersandsAsTyped)
{
    PaintContext ctx;
    ctx.font.setPixelSize(30);
    ctx.pen = QPen(Qt::black);
    QImage ampersand = BlankLayer(200, 50);
    PaintStroke().DrawText(&ampersand, "&", QRectF(0, 0, 200, 50), ctx, true);
    EXPECT_FALSE(IsBlank(ampersand));

    PaintStroke typed;
    typed.text = "A&B";
    QImage with = BlankLayer(200, 50);
    // The argument is the stroke's own text member, so DrawText must also work when the two are
    // the same string.
    typed.DrawText(&with, typed.text, QRectF(0, 0, 200, 50), ctx, true);
    QImage without = BlankLayer(200, 50);
    PaintStroke().DrawText(&without, "AB", QRectF(0, 0, 200, 50), ctx, true);
    EXPECT_NE(with, without);
}

// The rule that drops immediate repeats does not apply to text corners. A rectangle of no size has
// both corners at (5, 5), and a replay needs two points.
TEST(PaintStroke, EqualTextCornersAreBothKept)
{
    PaintStroke stroke;
    PaintContext ctx;
    stroke.DrawText(nullptr, "t", QRectF(5, 5, 0, 0), ctx, false);
    EXPECT_EQ(stroke.GetPoints(), (std::vector<QPoint>{{5, 5}, {5, 5}}));
}

TEST(PaintStroke, UnknownModeRecordsButDrawsNothing)
{
    QImage layer = BlankLayer(60, 60);
    QPixmap preview(60, 60);
    preview.fill(Qt::transparent);
    StrokeDrag drag(CODE_SCROLL, &layer, &preview);
    PaintStroke& stroke = drag.Run({{10, 10}, {30, 40}}, {50, 20});
    // Press, move and release are recorded even for a mode that has no drawing, and the release at
    // x = 50 still widens the box.
    EXPECT_EQ(stroke.points.size(), 3u);
    EXPECT_EQ(stroke.max_x, 50);
    stroke.Redraw(&layer);
    EXPECT_TRUE(IsBlank(layer));
    EXPECT_TRUE(IsBlank(preview.toImage()));
}

}  // namespace
}  // namespace velqo
