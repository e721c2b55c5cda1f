/*
 * Drives a PaintArea as a mouse, a tool bar and a peer would, then checks the strokes it files and
 * the pixels it leaves. A typical case sets a pen, sends press, moves and release, and reads back
 * the drawing layer, the composed board or the stroke lists. Own and received strokes live in
 * separate lists, and the clears and full redraws rebuild the layer from them, so many cases
 * compare live pixels with a replay. The scrolling and repaint cases show the widget and let Qt
 * process events first, because scroll ranges and paint events depend on that.
 */
#include "mirolan/board/paint_area.h"

#include "mirolan/board/paint_stroke.h"
#include "mirolan/board/paint_widget.h"
#include "mirolan/board/peer_stroke_limits.h"
#include "mirolan/constants/message_codes.h"
#include "tests/mirolan/board/board_images.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <climits>
#include <cmath>
#include <memory>
#include <vector>

namespace velqo {
namespace {

using test::AlphaAt;
using test::BlankLayer;
using test::InkNear;
using test::IsBlank;

// Differs from the white of an empty board and from the pens drawn over it, so a pixel of this
// colour proves that the page itself shows through.
const QColor kPageColour(40, 160, 60);

// GoogleTest builds a new fixture for each test, so strokes, pen settings and page images do not
// carry over from one test to the next.
class PaintAreaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The layer does not exist until the board has a size. A fatal failure here skips the test
        // body, which is why the tests can dereference Layer() without checking it.
        area_.SetBoardSize(200, 150);
        ASSERT_NE(Layer(), nullptr);
    }

    // Asked for at each use instead of being kept, because loading a page or resizing the board
    // changes the layer's size and a stored pointer might not follow.
    QImage* Layer() { return area_.GetPaintWidget()->GetLayer(); }

    // The first entry of moves is the press and the rest are mouse moves, so moves must not be
    // empty. The release is given apart because it may differ from the last move: {{50, 50}} with
    // release {50, 50} is a plain click.
    void Drag(const std::vector<QPoint>& moves, QPoint release)
    {
        // The local and the global position are the same here; the text mode test passes different
        // ones to tell them apart.
        area_.MousePressEvent(moves.front(), moves.front(), Layer());
        for (size_t i = 1; i < moves.size(); ++i)
            area_.MouseMoveEvent(moves[i], Layer());
        area_.MouseReleaseEvent(release, Layer());
    }

    // Replaces the whole parameter set, so a fill chosen by an earlier call is dropped unless
    // solid is passed again. It may also be called between two moves of a drag.
    void UsePen(const std::string& mode, QColor colour, int width, bool solid = false)
    {
        DrawPenParam param;
        param.drawMode = mode;
        param.pen = QPen(QBrush(colour), width, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin);
        param.solid = solid;
        area_.SetDrawPenParam(param);
    }

    // The .png suffix selects a lossless format, so the page colour reads back exactly, and RGB32
    // makes the page opaque. A second call with the same name overwrites the file. The save is
    // checked with EXPECT because ASSERT cannot be used in a function that returns a value.
    QString WritePage(int width, int height, const QString& name = "page.png")
    {
        QImage page(width, height, QImage::Format_RGB32);
        page.fill(kPageColour);
        const QString path = dir_.filePath(name);
        EXPECT_TRUE(page.save(path));
        return path;
    }

    // Declared before area_ and so destroyed after it: the page files outlive the widget that
    // loaded them.
    QTemporaryDir dir_;
    PaintArea area_;
};

TEST_F(PaintAreaTest, StartsWithARoundBlackPenInFreehandMode)
{
    // The context passes on the point and layer it is given and adds the current pen, brush and
    // mode together with the widget's preview layer.
    const PaintContext ctx = area_.CreatePaintContext(QPoint(3, 4), Layer());
    EXPECT_EQ(ctx.draw_mode, CODE_DRAW);
    EXPECT_EQ(ctx.pen.color(), QColor(Qt::black));
    EXPECT_EQ(ctx.pen.width(), 2);
    EXPECT_EQ(ctx.pen.capStyle(), Qt::RoundCap);
    EXPECT_EQ(ctx.pen.joinStyle(), Qt::RoundJoin);
    EXPECT_EQ(ctx.brush.color().alpha(), 0);
    EXPECT_FALSE(ctx.solid);
    EXPECT_EQ(ctx.point, QPoint(3, 4));
    EXPECT_EQ(ctx.layer, Layer());
    EXPECT_EQ(ctx.preview_layer, area_.GetPaintWidget()->GetPreviewPixmap());
    EXPECT_EQ(area_.GetDrawWidth(), 200);
    EXPECT_EQ(area_.GetDrawHeight(), 150);
    EXPECT_EQ(area_.GetLastSelfDraw(), nullptr);
    EXPECT_EQ(area_.GetLastOtherDraw(), nullptr);
}

// The name becomes the suffix of the generated test name, so it must be unique and use just
// letters, digits and underscores.
struct ModeCase {
    const char* name;
    std::string mode;
    bool solid;
};

class LiveAgainstReplay : public PaintAreaTest, public ::testing::WithParamInterface<ModeCase> {};

// What the drawer sees is what a replay (after a clear, or at a peer) shows.
TEST_P(LiveAgainstReplay, PixelIdentical)
{
    const ModeCase& c = GetParam();
    // An eraser on a transparent layer would change nothing and fail the check that something was
    // drawn, so it gets a blue layer to work on.
    const bool eraser = c.mode == CODE_ERASER;
    const QColor under = eraser ? QColor(Qt::blue) : QColor(Qt::transparent);
    Layer()->fill(under);
    UsePen(c.mode, QColor(200, 30, 90), eraser ? 15 : 5, c.solid);

    PaintStrokePtr stroke;
    // A press in text mode draws nothing yet. The text reaches the layer when AddTextDraw commits
    // it, with the pen and font passed there and a box whose corner is the press point.
    if (c.mode == CODE_TEXT) {
        area_.MousePressEvent(QPoint(20, 30), QPoint(20, 30), Layer());
        DrawPenParam text;
        text.pen = QPen(QColor(200, 30, 90));
        text.font.setPixelSize(21);
        area_.AddTextDraw(QString::fromUtf8("Board 文字\nline two"), QRectF(20, 30, 150, 60), text);
    } else {
        // Includes a repeated position and a return over earlier pixels; the
        // release is at the last move point.
        Drag({{20, 30}, {60, 50}, {60, 50}, {110, 40}, {60, 50}, {150, 120}}, {150, 120});
    }
    stroke = area_.GetLastSelfDraw();
    ASSERT_NE(stroke, nullptr);
    EXPECT_EQ(stroke->context.draw_mode, c.mode);
    // Each recorded point has its time, so both lists must stay equally long, also when the
    // release repeats the last move.
    EXPECT_EQ(stroke->GetPoints().size(), stroke->GetPointTimes().size());

    const QImage live = *Layer();
    // Without this check a mode that draws nothing, live or on replay, would pass as identical.
    EXPECT_NE(live, BlankLayer(200, 150, under)) << "nothing was drawn";
    // The replay starts from the same fill as the live layer; otherwise untouched pixels would
    // count as differences.
    QImage replay = BlankLayer(200, 150, under);
    stroke->Redraw(&replay);
    EXPECT_EQ(test::DifferingPixels(live, replay), 0);
}

// Rectangle and ellipse run both as outline and filled. The last argument takes the test names
// from the cases, so a failure names its mode instead of an index.
INSTANTIATE_TEST_SUITE_P(
    EveryDrawMode, LiveAgainstReplay,
    ::testing::Values(
        ModeCase{"pen", CODE_DRAW, false}, ModeCase{"line", CODE_LINE, false},
        ModeCase{"rectangle", CODE_RECTANGLE, false}, ModeCase{"filled_rectangle", CODE_RECTANGLE, true},
        ModeCase{"ellipse", CODE_ELLIPSE, false}, ModeCase{"filled_ellipse", CODE_ELLIPSE, true},
        ModeCase{"text", CODE_TEXT, false}, ModeCase{"eraser", CODE_ERASER, false},
        ModeCase{"right_triangle", CODE_RIGHT_TRIANGLE, false}, ModeCase{"triangle", CODE_TRIANGLE, false}),
    [](const ::testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

// Drawn with solid set, so that a stray fill would show as well as a stray outline.
TEST_F(PaintAreaTest, ShapeReleasedAtItsPressPointDrawsNothingLiveNorOnReplay)
{
    for (const std::string& mode :
         {CODE_LINE, CODE_RECTANGLE, CODE_ELLIPSE, CODE_RIGHT_TRIANGLE, CODE_TRIANGLE}) {
        SCOPED_TRACE(mode);
        // Empties the list between modes; the count of two below then covers just this mode's
        // click and drag.
        area_.ClearAllDraw();
        UsePen(mode, Qt::red, 4, true);
        // A click, then a drag that comes back to where it started.
        Drag({{50, 50}}, {50, 50});
        // The moves in between may leave a preview. Coming back to the press point must leave no
        // trace of it on the layer.
        Drag({{50, 50}, {120, 110}, {90, 20}}, {50, 50});
        EXPECT_TRUE(IsBlank(*Layer()));
        // Both strokes are filed although they draw nothing, so their replay has to come out blank
        // too.
        ASSERT_EQ(area_.GetSelfDraws().size(), 2u);
        for (const PaintStrokePtr& stroke : area_.GetSelfDraws()) {
            QImage replay = BlankLayer(200, 150);
            stroke->Redraw(&replay);
            EXPECT_TRUE(IsBlank(replay));
        }
    }
}

// A drag's segments wait to be drawn together; whatever shows or reads the
// board in the middle of the drag finds every segment so far, in order.
TEST_F(PaintAreaTest, SegmentsOfADragInProgressReachTheBoardBeforeItIsShown)
{
    // The checks read the middle of each segment: x 55 lies halfway between 10 and 100, and y 70
    // halfway between 20 and 120.
    UsePen(CODE_DRAW, Qt::red, 6);
    area_.MousePressEvent(QPoint(10, 20), QPoint(10, 20), Layer());
    area_.MouseMoveEvent(QPoint(100, 20), Layer());
    area_.MouseMoveEvent(QPoint(100, 120), Layer());
    // A paint mid-drag shows both segments.
    QImage board = area_.GetBoardPixmap().toImage();
    // Composing the board has to bring the waiting segments to the layer first; without that, this
    // pixel would still be white.
    EXPECT_EQ(board.pixelColor(55, 20), QColor(Qt::red));
    EXPECT_EQ(board.pixelColor(100, 70), QColor(Qt::red));

    // The eraser over the fresh ink, then the pen again across the erased
    // gap: each segment lands over the one before it.
    UsePen(CODE_ERASER, Qt::black, 20);
    // Goes back up the second segment. At width 20 it clears about x 90 to 110, which takes in
    // (100, 70) but stays well away from (55, 20).
    area_.MouseMoveEvent(QPoint(100, 20), Layer());
    UsePen(CODE_DRAW, Qt::blue, 4);
    // A segment uses the pen set when its move arrives, so changing the tool in mid-drag must not
    // recolour segments that are still waiting.
    area_.MouseMoveEvent(QPoint(150, 20), Layer());
    board = area_.GetBoardPixmap().toImage();
    EXPECT_EQ(board.pixelColor(100, 70), QColor(Qt::white)) << "erased";
    EXPECT_EQ(board.pixelColor(125, 20), QColor(Qt::blue));
    area_.MouseReleaseEvent(QPoint(150, 20), Layer());
    // On the layer itself erased ink is transparent; the white seen above came from the board
    // beneath it.
    EXPECT_EQ(AlphaAt(*Layer(), QPoint(55, 20)), 255);
    EXPECT_EQ(AlphaAt(*Layer(), QPoint(100, 70)), 0);
}

TEST_F(PaintAreaTest, ClickInPenModeLeavesADotAndAnnouncesIt)
{
    QSignalSpy up(&area_, &PaintArea::sigMouseUp);
    Drag({{40, 40}}, {40, 40});
    EXPECT_EQ(up.count(), 1);
    ASSERT_NE(area_.GetLastSelfDraw(), nullptr);
    // The release falls on the press point and adds no second point, so the dot has to be drawn
    // from a single one.
    EXPECT_EQ(area_.GetLastSelfDraw()->GetPoints().size(), 1u);
    EXPECT_TRUE(InkNear(*Layer(), QPoint(40, 40)));
    EXPECT_FALSE(area_.GetMouseStatusFlag());
}

// Without a press there is no stroke to extend or finish, so nothing is filed and no sigMouseUp is
// sent.
TEST_F(PaintAreaTest, MovesAndReleasesWithoutAPressAreIgnored)
{
    QSignalSpy up(&area_, &PaintArea::sigMouseUp);
    area_.MouseMoveEvent(QPoint(10, 10), Layer());
    area_.MouseReleaseEvent(QPoint(20, 20), Layer());
    EXPECT_EQ(up.count(), 0);
    EXPECT_TRUE(area_.GetSelfDraws().empty());
    EXPECT_TRUE(IsBlank(*Layer()));
}

TEST_F(PaintAreaTest, EraserClearsTheDrawingLayerAndLeavesThePage)
{
    // The page is narrower than the board and keeps its size, so layer and page coordinates match.
    ASSERT_TRUE(area_.LoadBoardImage(WritePage(180, 120)));
    UsePen(CODE_DRAW, Qt::black, 8);
    Drag({{10, 60}, {170, 60}}, {170, 60});
    EXPECT_EQ(AlphaAt(*Layer(), QPoint(90, 60)), 255);

    // At width 25 around x 90 the eraser clears roughly x 78 to 102, so the ink at x 20 must
    // survive.
    UsePen(CODE_ERASER, Qt::black, 25);
    Drag({{90, 20}, {90, 100}}, {90, 100});
    EXPECT_EQ(AlphaAt(*Layer(), QPoint(90, 60)), 0);
    EXPECT_EQ(AlphaAt(*Layer(), QPoint(20, 60)), 255);
    // Where the ink was erased the page shows again, unchanged.
    const QImage board = area_.GetBoardPixmap().toImage();
    EXPECT_EQ(board.pixelColor(90, 60), kPageColour);
    EXPECT_EQ(board.pixelColor(20, 60), QColor(Qt::black));
}

// An opaque page is kept without alpha; the board must look exactly as the
// page blended under the drawing layer, antialiased and translucent ink
// included, for a white board and an opaque page.
TEST_F(PaintAreaTest, TheBoardLooksLikeItsLayersBlended)
{
    // The empty string stands for a board without a page. WritePage runs once, before the loop
    // starts.
    for (const QString& page : {QString(), WritePage(180, 120)}) {
        SCOPED_TRACE(page.toStdString());
        // The board has the page's size in both rounds, so nothing is scaled and the pixels can be
        // compared one to one.
        area_.SetBoardSize(180, 120);
        QImage reference = BlankLayer(180, 120, Qt::white);
        if (!page.isEmpty()) {
            ASSERT_TRUE(area_.LoadBoardImage(page));
            reference = QImage(page).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        }
        // Alpha 180 makes the ink translucent, so an error in blending shows inside the line and
        // not just along its antialiased edges.
        UsePen(CODE_DRAW, QColor(20, 40, 220, 180), 5);
        Drag({{10, 10}, {60, 95}, {170, 30}, {120, 110}}, {120, 110});
        QPainter blend(&reference);
        blend.drawImage(0, 0, *Layer());
        // The painter has to finish before the image it paints on is compared.
        blend.end();

        QImage board = BlankLayer(180, 120);
        // Passing DrawChildren alone leaves out Qt's window background, so what lands on the
        // transparent image is what the widget paints itself.
        area_.GetPaintWidget()->render(&board, QPoint(), QRegion(), QWidget::DrawChildren);
        EXPECT_EQ(test::DifferingPixels(board, reference), 0);
        area_.ClearAllDraw();
    }
}

TEST_F(PaintAreaTest, PageImagesAreShrunkToTheBoardWidthButNeverEnlarged)
{
    area_.SetBoardSize(1000, 600);
    QSignalSpy size(&area_, &PaintArea::SigBoardSizeChanged);

    // The page is twice the board's width, so both sides are halved: 2000x1000 becomes 1000x500.
    ASSERT_TRUE(area_.LoadBoardImage(WritePage(2000, 1000, "wide.png")));
    EXPECT_EQ(area_.GetDrawWidth(), 1000);
    EXPECT_EQ(area_.GetDrawHeight(), 500);
    ASSERT_EQ(size.count(), 1);
    // takeFirst also removes the entry, so the check after the next load reads that load's own
    // signal.
    EXPECT_EQ(size.takeFirst(), (QList<QVariant>{1000, 500}));
    EXPECT_EQ(area_.GetPaintWidget()->size(), QSize(1000, 500));
    EXPECT_EQ(Layer()->size(), QSize(1000, 500));

    ASSERT_TRUE(area_.LoadBoardImage(WritePage(400, 900, "narrow.png")));
    EXPECT_EQ(area_.GetDrawWidth(), 400);
    EXPECT_EQ(area_.GetDrawHeight(), 900);
    EXPECT_EQ(size.takeFirst(), (QList<QVariant>{400, 900}));

    // The page before this one left the drawing 400 wide. A height of 700 shows that the limit is
    // still the 1000 given to SetBoardSize; shrinking to 400 would give 280.
    ASSERT_TRUE(area_.LoadBoardImage(WritePage(1000, 700, "exact.png")));
    EXPECT_EQ(area_.GetDrawHeight(), 700);
}

TEST_F(PaintAreaTest, APageThatCannotBeShownChangesNothing)
{
    UsePen(CODE_DRAW, Qt::black, 4);
    Drag({{10, 10}, {100, 100}}, {100, 100});
    // QImage shares its data until one side is written to, so this stays a snapshot whatever
    // happens to the layer later.
    const QImage before = *Layer();
    QSignalSpy size(&area_, &PaintArea::SigBoardSizeChanged);

    QFile text(dir_.filePath("notes.png"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    // Announces 20000 pixels a side in its header: refused before decoding.
    const QString huge = WritePage(20000, 2, "huge.png");

    // Covers a missing file, a file whose content is not an image, one with a side that is too
    // long, and an empty path.
    for (const QString& path : {dir_.filePath("missing.png"), text.fileName(), huge, QString()}) {
        EXPECT_FALSE(area_.LoadBoardImage(path)) << path.toStdString();
    }
    // A refused load must also stay silent, or listeners would resize for a page that is not
    // there.
    EXPECT_EQ(size.count(), 0);
    EXPECT_EQ(area_.GetDrawWidth(), 200);
    EXPECT_EQ(area_.GetDrawHeight(), 150);
    EXPECT_EQ(*Layer(), before);
}

TEST_F(PaintAreaTest, ClearsKeepThePageImage)
{
    ASSERT_TRUE(area_.LoadBoardImage(WritePage(160, 100)));
    const QImage page = area_.GetBoardPixmap().toImage();
    UsePen(CODE_DRAW, Qt::red, 6);
    Drag({{10, 10}, {150, 90}}, {150, 90});
    // Makes sure the stroke was visible, so that the equality after the clear means something.
    ASSERT_NE(area_.GetBoardPixmap().toImage(), page);

    area_.ClearAllDraw();
    EXPECT_TRUE(area_.GetSelfDraws().empty());
    EXPECT_TRUE(IsBlank(*Layer()));
    // The cleared layer keeps the page's size and does not fall back to the 200x150 set at the
    // start.
    EXPECT_EQ(Layer()->size(), QSize(160, 100));
    EXPECT_EQ(area_.GetBoardPixmap().toImage(), page);
}

// Builds a two-point stroke without any mouse input, so that it can be filed as received or as
// own. Its context has no layer; a redraw supplies one.
PaintStrokePtr Line(const std::string& mode, QColor colour, QPoint from, QPoint to, int width = 6)
{
    auto stroke = std::make_shared<PaintStroke>();
    PaintContext ctx;
    ctx.draw_mode = mode;
    ctx.pen = QPen(colour, width);
    stroke->SetContext(ctx);
    stroke->SetPoints({from, to});
    return stroke;
}

// The two lines cross at (100, 75), where the colour tells which was drawn last. The order differs
// between live drawing, which follows time, and a full redraw, which replays the own list first
// and the received list after it.
TEST_F(PaintAreaTest, FullRedrawPutsReceivedStrokesOverOwnOnes)
{
    area_.AddOtherDraw(Line(CODE_LINE, Qt::blue, {100, 10}, {100, 140}));
    area_.OtherDrawBoard();
    UsePen(CODE_LINE, Qt::red, 6);
    Drag({{10, 75}, {190, 75}}, {190, 75});
    // Live, the later own stroke lies on top.
    EXPECT_EQ(Layer()->pixelColor(100, 75), QColor(Qt::red));

    // Blanks the layer without touching the lists, so what appears next comes from the replay
    // alone.
    area_.GetPaintWidget()->ResetLayer(200, 150);
    area_.RenderDrawBoard();
    EXPECT_EQ(Layer()->pixelColor(100, 75), QColor(Qt::blue));
    EXPECT_EQ(Layer()->pixelColor(30, 75), QColor(Qt::red));
}

TEST_F(PaintAreaTest, PartialClearsRedrawTheOtherList)
{
    // Blue runs down x 100 and red along y 75, so (100, 30) lies on blue alone and (30, 75) on red
    // alone.
    area_.AddOtherDraw(Line(CODE_LINE, Qt::blue, {100, 10}, {100, 140}));
    area_.AddSelfDraw(Line(CODE_LINE, Qt::red, {10, 75}, {190, 75}));
    area_.RenderDrawBoard();

    // The lists share one layer, so removing one list's ink means blanking the layer and replaying
    // the other list.
    area_.ClearSelfDraw();
    EXPECT_TRUE(area_.GetSelfDraws().empty());
    EXPECT_EQ(Layer()->pixelColor(100, 30), QColor(Qt::blue));
    EXPECT_EQ(AlphaAt(*Layer(), QPoint(30, 75)), 0);

    // No redraw is requested for this stroke; the one done by the clear has to bring it to the
    // layer.
    area_.AddSelfDraw(Line(CODE_LINE, Qt::red, {10, 75}, {190, 75}));
    area_.ClearOtherDraw();
    EXPECT_EQ(area_.GetLastOtherDraw(), nullptr);
    EXPECT_EQ(Layer()->pixelColor(30, 75), QColor(Qt::red));
    EXPECT_EQ(AlphaAt(*Layer(), QPoint(100, 30)), 0);
}

TEST_F(PaintAreaTest, ClearingReceivedStrokesMidDragKeepsOneCopyOfTheDrag)
{
    UsePen(CODE_DRAW, Qt::black, 4);
    area_.MousePressEvent(QPoint(10, 10), QPoint(10, 10), Layer());
    area_.MouseMoveEvent(QPoint(60, 10), Layer());
    area_.AddOtherDraw(Line(CODE_LINE, Qt::blue, {100, 10}, {100, 140}));
    // The reset would wipe the unfinished drag, so the clear files a copy of it among the own
    // strokes and the redraw brings it back.
    area_.ClearOtherDraw();
    // The part drawn so far survives the layer reset.
    EXPECT_TRUE(InkNear(*Layer(), QPoint(35, 10)));
    ASSERT_EQ(area_.GetSelfDraws().size(), 1u);
    // Holding the copy keeps its address in use, so the later comparison of pointers cannot be
    // misled by a reused one.
    const PaintStrokePtr copy = area_.GetLastSelfDraw();

    area_.MouseMoveEvent(QPoint(60, 80), Layer());
    // The drag has grown since the first clear, yet the list must still hold one entry for it.
    area_.ClearOtherDraw();
    EXPECT_EQ(area_.GetSelfDraws().size(), 1u);
    area_.MouseMoveEvent(QPoint(150, 80), Layer());
    area_.MouseReleaseEvent(QPoint(150, 80), Layer());

    // The finished stroke takes the copy's place: no duplicate.
    ASSERT_EQ(area_.GetSelfDraws().size(), 1u);
    const PaintStrokePtr finished = area_.GetLastSelfDraw();
    EXPECT_NE(finished, copy);
    // The press at (10, 10) and the moves to (60, 10), (60, 80) and (150, 80) make four points;
    // the release repeats the last one and adds none.
    EXPECT_EQ(finished->GetPoints().size(), 4u);
    EXPECT_TRUE(InkNear(*Layer(), QPoint(35, 10)));
    EXPECT_TRUE(InkNear(*Layer(), QPoint(100, 80)));

    // A later drag is filed after it as usual.
    Drag({{10, 140}, {40, 140}}, {40, 140});
    EXPECT_EQ(area_.GetSelfDraws().size(), 2u);
}

TEST_F(PaintAreaTest, ClearingTheDrawingInProgressAbandonsIt)
{
    QSignalSpy up(&area_, &PaintArea::sigMouseUp);
    area_.MousePressEvent(QPoint(10, 10), QPoint(10, 10), Layer());
    area_.MouseMoveEvent(QPoint(60, 10), Layer());
    // Drops the unfinished stroke and its ink while the button is still down, so the move that
    // follows has nothing to extend.
    area_.ClearPreDraw();
    area_.MouseMoveEvent(QPoint(90, 10), Layer());
    area_.MouseReleaseEvent(QPoint(90, 10), Layer());
    EXPECT_TRUE(area_.GetSelfDraws().empty());
    EXPECT_TRUE(IsBlank(*Layer()));
    // The release is still announced, although the drag produced no stroke.
    EXPECT_EQ(up.count(), 1);
}

TEST_F(PaintAreaTest, ClearingAListNeverFreesAStrokeAnotherHolds)
{
    std::vector<PaintStrokePtr> page_store;
    // Weak pointers watch the strokes without keeping them alive.
    std::weak_ptr<PaintStroke> held;
    std::weak_ptr<PaintStroke> unheld;
    {
        PaintStrokePtr kept = Line(CODE_LINE, Qt::blue, {1, 1}, {50, 50});
        page_store.push_back(kept);
        held = kept;
        area_.AddOtherDraw(kept);
        // The same stroke sits in both lists, so clearing them must release each list's share and
        // not delete the object.
        area_.AddSelfDraw(kept);
        PaintStrokePtr alone = Line(CODE_LINE, Qt::red, {1, 1}, {50, 50});
        unheld = alone;
        area_.AddOtherDraw(alone);
    }
    // The local pointers went out of scope above, so just the lists and page_store can still be
    // holding the strokes.
    area_.ClearAllDraw();
    ASSERT_FALSE(held.expired());
    EXPECT_EQ(page_store.front()->GetPoints().size(), 2u);
    EXPECT_TRUE(unheld.expired());

    // The stroke still replays from the store.
    area_.AddSelfDraw(page_store.front());
    area_.RenderDrawBoard();
    EXPECT_TRUE(InkNear(*Layer(), QPoint(25, 25)));
}

TEST_F(PaintAreaTest, PeerStrokesAreClamped)
{
    // AddOtherDraw clamps the stroke it is handed in place, so the limits can be read back through
    // the caller's own pointer.
    auto wide = Line(CODE_LINE, Qt::red, {1, 1}, {50, 50}, 5000);
    wide->context.font.setPixelSize(100000);
    area_.AddOtherDraw(wide);
    EXPECT_EQ(wide->context.pen.width(), kMaxPeerPenWidth);
    EXPECT_EQ(wide->context.font.pixelSize(), kMaxPeerFontPixelSize);

    // The other end of the range: a width of zero is raised to the minimum and an invalid colour
    // becomes black.
    auto thin = Line(CODE_LINE, Qt::red, {1, 1}, {50, 50}, 0);
    thin->context.pen.setColor(QColor());
    area_.AddOtherDraw(thin);
    EXPECT_EQ(thin->context.pen.width(), kMinPeerPenWidth);
    EXPECT_EQ(thin->context.pen.color(), QColor(Qt::black));

    auto long_stroke = std::make_shared<PaintStroke>();
    long_stroke->context.draw_mode = CODE_DRAW;
    // Ten points over the limit; the surplus is cut off and the stroke is still accepted.
    long_stroke->SetPoints(std::vector<QPoint>(kMaxPeerStrokePoints + 10, QPoint(3, 3)));
    area_.AddOtherDraw(long_stroke);
    EXPECT_EQ(long_stroke->GetPoints().size(), kMaxPeerStrokePoints);

    // Coordinates far off the board still draw, without overflowing.
    auto far = Line(CODE_TRIANGLE, Qt::red, {INT_MIN, INT_MAX}, {INT_MAX, 20});
    area_.AddOtherDraw(far);
    // Each coordinate is clamped by itself: INT_MIN and INT_MAX move to the limits, while 20 is in
    // range and stays.
    EXPECT_EQ(far->GetPoints(),
              (std::vector<QPoint>{{-kMaxPeerCoordinate, kMaxPeerCoordinate}, {kMaxPeerCoordinate, 20}}));
    area_.OtherDrawBoard();

    // Each channel is clamped to 0..255, so -5 becomes 0 and 999 becomes 255 while 128 passes
    // unchanged.
    EXPECT_EQ(PeerColor(-5, 128, 999), QColor(0, 128, 255));
    EXPECT_EQ(PeerColor(1, 2, 3).alpha(), 255);
    // A null stroke is not filed, so the last received stroke is still the one before it.
    area_.AddOtherDraw(nullptr);
    EXPECT_EQ(area_.GetLastOtherDraw(), far);
}

TEST_F(PaintAreaTest, TextModeClicksWaitForTheToolBarToCommit)
{
    area_.ChangeDrawMode(CODE_TEXT);
    QSignalSpy move(&area_, &PaintArea::sigMoveWindow);
    QSignalSpy up(&area_, &PaintArea::sigMouseUp);
    area_.MousePressEvent(QPoint(30, 40), QPoint(330, 440), Layer());
    // A second press without a release between them is announced as well, so the text window can
    // follow the click.
    area_.MousePressEvent(QPoint(50, 60), QPoint(350, 460), Layer());
    area_.MouseReleaseEvent(QPoint(50, 60), Layer());
    ASSERT_EQ(move.count(), 2);
    EXPECT_EQ(move.at(1), (QList<QVariant>{QPoint(50, 60), QPoint(350, 460)}));
    // A press in text mode does not start a drag, which is why the release after it files nothing.
    EXPECT_FALSE(area_.GetMouseStatusFlag());
    EXPECT_TRUE(area_.GetSelfDraws().empty());

    DrawPenParam text;
    text.pen = QPen(Qt::darkBlue);
    text.font.setPixelSize(35);
    // Has to be set before the commit, which stores the range in the stroke as min_y and max_y.
    area_.SetCurrentDrawYRange(60, 100);
    area_.AddTextDraw("hello", QRectF(50, 60, 80, 40), text);
    ASSERT_EQ(area_.GetSelfDraws().size(), 1u);
    const PaintStrokePtr stroke = area_.GetLastSelfDraw();
    EXPECT_EQ(stroke->GetText(), QString("hello"));
    // The box is kept as two corners: 50 + 80 gives 130 and 60 + 40 gives 100.
    EXPECT_EQ(stroke->GetPoints(), (std::vector<QPoint>{{50, 60}, {130, 100}}));
    EXPECT_EQ(stroke->min_y, 60);
    EXPECT_EQ(stroke->max_y, 100);
    // The caller set just the pixel size; the commit supplies the family and keeps the size of 35.
    EXPECT_EQ(stroke->context.font.family(), QString("simsun"));
    EXPECT_EQ(stroke->context.font.pixelSize(), 35);
    EXPECT_EQ(stroke->context.draw_mode, CODE_TEXT);
    EXPECT_FALSE(IsBlank(*Layer()));
    EXPECT_EQ(up.count(), 0);

    // Nothing waits any more (the tool bar's commit on a tool change after a
    // click commit): the text still becomes a stroke of its own.
    area_.AddTextDraw("again", QRectF(0, 0, 50, 20), text);
    ASSERT_EQ(area_.GetSelfDraws().size(), 2u);
    EXPECT_NE(area_.GetLastSelfDraw(), stroke);
    EXPECT_EQ(area_.GetLastSelfDraw()->GetText(), QString("again"));
    EXPECT_EQ(area_.GetLastSelfDraw()->GetPoints(), (std::vector<QPoint>{{0, 0}, {50, 20}}));
}

// Strokes can be filed and cleared while there is no layer; drawing then has nowhere to go and
// must be skipped.
TEST(PaintAreaWithoutBoard, EveryOperationIsSafeBeforeTheFirstLayer)
{
    PaintArea area;
    EXPECT_EQ(area.GetPaintWidget()->GetLayer(), nullptr);
    area.AddOtherDraw(Line(CODE_DRAW, Qt::red, {1, 1}, {5, 5}));
    area.AddSelfDraw(Line(CODE_DRAW, Qt::red, {1, 1}, {5, 5}));
    area.RenderDrawBoard();
    area.OtherDrawBoard();
    area.SelfDrawBoard();
    area.ClearOtherDraw();
    area.ClearSelfDraw();
    area.ClearAllDraw();
    area.ClearPreDraw();
    area.MousePressEvent(QPoint(1, 1), QPoint(1, 1), nullptr);
    area.MouseMoveEvent(QPoint(9, 9), nullptr);
    area.MouseReleaseEvent(QPoint(9, 9), nullptr);
    area.ChangeDrawMode(CODE_TEXT);
    area.MousePressEvent(QPoint(2, 2));
    area.AddTextDraw("t", QRectF(0, 0, 10, 10), DrawPenParam());
    // The clears above emptied the lists, so these two are the drag made with a null layer and the
    // committed text.
    EXPECT_EQ(area.GetSelfDraws().size(), 2u);
    // Minus one means there is no vertical scrolling, which keeps it apart from 0, the top
    // position.
    EXPECT_EQ(area.GetScrollPercent(), -1.0f);
    area.SetScrollPercent(0.5f);
    EXPECT_EQ(area.GetPaintWidget()->GetLayer(), nullptr);

    // A zero board never divides by its width.
    area.SetBoardSize(0, 0);
    EXPECT_EQ(area.GetPaintWidget()->GetLayer(), nullptr);
    area.GetPaintWidget()->grab();
}

class ScrollingBoard : public ::testing::Test {
protected:
    void SetUp() override
    {
        area_.resize(300, 200);
        // Five times as tall as the window, so there is a vertical range to scroll through.
        area_.SetBoardSize(280, 1000);
        area_.show();
        // The scroll range is settled while the show and layout events are handled, so they must
        // run before the bar is examined.
        QApplication::processEvents();
        ASSERT_TRUE(area_.HasVerticalScroll());
    }

    PaintArea area_;
};

TEST_F(ScrollingBoard, ScrollPercentFollowsTheSlider)
{
    QScrollBar* bar = area_.verticalScrollBar();
    const int max = bar->maximum();
    area_.SetScrollPercent(0.5f);
    // The position is cut to a whole step. With a maximum of 801, half is 400.5 and the bar goes
    // to 400, so the percentage read back is 400/801 and not exactly 0.5.
    EXPECT_EQ(bar->value(), int(float(max) * 0.5f));
    EXPECT_FLOAT_EQ(area_.GetScrollPercent(), float(bar->value()) / float(max));
    area_.SetScrollPercent(0.0f);
    EXPECT_EQ(bar->value(), 0);

    // Peer values out of range or not numbers.
    area_.SetScrollPercent(7.0f);
    EXPECT_EQ(bar->value(), max);
    area_.SetScrollPercent(std::nanf(""));
    EXPECT_EQ(bar->value(), max);
    // Minus infinity is ignored and not clamped: the bar stays at the maximum, where clamping
    // would have sent it to 0.
    area_.SetScrollPercent(-INFINITY);
    EXPECT_EQ(bar->value(), max);
}

TEST_F(ScrollingBoard, WheelReportsThePositionBeforeTheStep)
{
    QScrollBar* bar = area_.verticalScrollBar();
    bar->setValue(100);
    QSignalSpy wheel(&area_, &PaintArea::SigWheelEvent);
    // An angle delta of -120 is one wheel notch downwards. The event goes to the viewport, which
    // is where a scroll area receives its wheel events.
    QWheelEvent down(QPointF(50, 50), area_.mapToGlobal(QPoint(50, 50)), QPoint(), QPoint(0, -120),
                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(area_.viewport(), &down);
    ASSERT_EQ(wheel.count(), 1);
    // The signal carries 100, the position before this notch, although the bar has moved on by the
    // time it is checked.
    EXPECT_EQ(wheel.at(0), (QList<QVariant>{100, bar->maximum()}));
    EXPECT_GT(bar->value(), 100);
}

TEST(PaintAreaBoard, ScrolledOutBoardReportsMinusOne)
{
    PaintArea area;
    area.resize(300, 300);
    // The board fits inside the window, so there is no scroll bar and no position to report.
    area.SetBoardSize(200, 100);
    area.show();
    QApplication::processEvents();
    EXPECT_FALSE(area.HasVerticalScroll());
    EXPECT_EQ(area.GetScrollPercent(), -1.0f);
}

// Changed pixels of a replay, compared with what the stroke says it paints.
QRect ChangedPixels(const QImage& before, const QImage& after)
{
    // Starts as a null rectangle, which a union ignores, so the result is the bounding box of the
    // changed pixels and stays empty if none changed.
    QRect changed;
    for (int y = 0; y < before.height(); ++y) {
        for (int x = 0; x < before.width(); ++x) {
            if (before.pixel(x, y) != after.pixel(x, y))
                changed |= QRect(x, y, 1, 1);
        }
    }
    return changed;
}

// A stroke's own repaint must cover every pixel its replay changes, or the
// screen would keep stale pixels at its edges.
TEST(StrokeRepaint, EveryModeChangesPixelsOnlyInsideItsPaintedRectangle)
{
    struct Case {
        std::string mode;
        qreal width;
        bool solid;
    };
    // Thin, wide and filled variants reach differently far beyond their points. A width of 0 is
    // Qt's cosmetic pen, still drawn one pixel wide, so its rectangle may not be empty.
    const Case cases[] = {
        {CODE_DRAW, 1, false},     {CODE_DRAW, 12, false},          {CODE_ERASER, 20, false},
        {CODE_LINE, 9, false},     {CODE_RECTANGLE, 7, true},       {CODE_ELLIPSE, 11, false},
        {CODE_TRIANGLE, 8, false}, {CODE_RIGHT_TRIANGLE, 8, false}, {CODE_DRAW, 0, false},
    };
    for (const Case& c : cases) {
        // The fill is translucent blue, so that both added ink and erased pixels count as changes.
        const QImage before = test::BlankLayer(300, 240, QColor(20, 20, 200, 120));
        QImage layer = before;
        PaintStroke stroke;
        stroke.context.draw_mode = c.mode;
        stroke.context.pen = QPen(QColor(200, 30, 30), c.width);
        stroke.context.solid = c.solid;
        stroke.points = {QPoint(60, 50), QPoint(70, 90), QPoint(150, 130), QPoint(110, 170)};
        stroke.Redraw(&layer);
        const QRect changed = ChangedPixels(before, layer);
        ASSERT_FALSE(changed.isEmpty()) << c.mode;
        EXPECT_TRUE(stroke.PaintedRect().contains(changed)) << c.mode << " width " << c.width;
    }
    PaintStroke text;
    text.context.draw_mode = CODE_TEXT;
    text.points = {QPoint(10, 10), QPoint(40, 20)};
    EXPECT_TRUE(text.PaintedRect().isEmpty()) << "text wraps inside its box: the whole board is repainted";
}

// Records the rectangles the board widget is asked to paint.
class PaintRects : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted |= static_cast<QPaintEvent*>(event)->rect();
        // Returning false lets the event go on to the widget, which still paints as usual.
        return false;
    }
    // The union of the event rectangles. It can cover more than was painted when separate areas
    // are repainted.
    QRect painted;
};

// An 800x600 board on screen, already painted once; rects gathers what is
// painted from now on.
struct ShownBoard {
    ShownBoard()
    {
        // Larger than the board, so no part of the board is scrolled out of sight and missing from
        // the paint events.
        area.resize(900, 700);
        area.SetBoardSize(800, 600);
        area.show();
        QApplication::processEvents();
        // Installed after the first paint has been processed; otherwise that full repaint would be
        // recorded and each case would look like a whole board.
        area.GetPaintWidget()->installEventFilter(&rects);
    }
    PaintArea area;
    PaintRects rects;
};

TEST(StrokeRepaint, AReceivedStrokeRepaintsItsRectangleNotTheBoard)
{
    ShownBoard board;
    PaintArea& area = board.area;
    const PaintRects& rects = board.rects;

    auto stroke = std::make_shared<PaintStroke>();
    stroke->context.draw_mode = CODE_DRAW;
    stroke->context.pen = QPen(Qt::red, 4);
    stroke->points = {QPoint(100, 100), QPoint(140, 120)};
    area.AddOtherDraw(stroke);
    area.OtherDrawBoard();
    // Qt queues repaint requests, so nothing is recorded until the events are processed.
    QApplication::processEvents();

    ASSERT_FALSE(rects.painted.isEmpty());
    // QRect counts pixels, so 41x21 from (100, 100) takes in both end points, up to (140, 120).
    EXPECT_TRUE(rects.painted.contains(QRect(100, 100, 41, 21)));
    // The limit is 480000 / 50 = 9600 pixels. The points span 41 * 21 = 861, which leaves room for
    // the pen width and a margin.
    EXPECT_LT(rects.painted.width() * rects.painted.height(), 800 * 600 / 50) << "not the whole board";
}

// The own stroke's release is when it leaves for the other members: a
// freehand stroke repaints its rectangle then, a shape the board (its
// preview may have reached further than the shape).
TEST(StrokeRepaint, AnOwnReleaseRepaintsAFreehandStrokesRectangleAndAShapesBoard)
{
    struct Case {
        std::string mode;
        bool whole_board;
    };
    const Case cases[] = {
        {CODE_DRAW, false}, {CODE_ERASER, false}, {CODE_LINE, true}, {CODE_RECTANGLE, true}};
    for (const Case& c : cases) {
        // A new board for each mode, so the rectangles gathered for one do not count for the next.
        ShownBoard board;
        PaintArea& area = board.area;
        const PaintRects& rects = board.rects;
        DrawPenParam param;
        param.drawMode = c.mode;
        param.pen = QPen(QBrush(Qt::red), 6, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin);
        area.SetDrawPenParam(param);
        QImage* layer = area.GetPaintWidget()->GetLayer();
        ASSERT_NE(layer, nullptr);

        area.MousePressEvent(QPoint(100, 100), QPoint(100, 100), layer);
        area.MouseMoveEvent(QPoint(120, 110), layer);
        area.MouseMoveEvent(QPoint(140, 120), layer);
        area.MouseReleaseEvent(QPoint(140, 120), layer);
        // No events were processed during the drag, so the repaints asked for by the press, the
        // moves and the release are gathered here together.
        QApplication::processEvents();

        ASSERT_FALSE(rects.painted.isEmpty()) << c.mode;
        EXPECT_TRUE(rects.painted.contains(QRect(100, 100, 41, 21))) << c.mode;
        // The union has to take in the widget's full rectangle to count as a whole-board repaint;
        // a large part of it is not enough.
        const bool whole = rects.painted.contains(area.GetPaintWidget()->rect());
        EXPECT_EQ(whole, c.whole_board)
            << c.mode << " painted " << rects.painted.width() << "x" << rects.painted.height();
    }
}

}  // namespace
}  // namespace velqo
