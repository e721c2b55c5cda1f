/*
 * Holds the stroke-replay cache to one rule: a page shown with the help of kept pictures must
 * match, pixel for pixel, a new board that replays the strokes. The parameterised test drives a
 * whole PaintArea through various histories, leaves the page, returns to it and compares. The
 * tests after it cover partial clears, then call LayerReplayCache directly, telling it what a
 * layer holds and asking what it will confirm or restore.
 */
#include "mirolan/board/layer_replay_cache.h"

#include "mirolan/board/paint_area.h"
#include "mirolan/board/paint_widget.h"
#include "mirolan/constants/message_codes.h"
#include "tests/mirolan/board/board_images.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velqo {
namespace {

constexpr int kWidth = 240;
constexpr int kHeight = 160;

// Builds a finished stroke without mouse events, the way a received one arrives.
PaintStrokePtr Stroke(const std::string& mode, QColor colour, std::vector<QPoint> points, int width = 5)
{
    auto stroke = std::make_shared<PaintStroke>();
    PaintContext ctx;
    ctx.draw_mode = mode;
    ctx.pen = QPen(colour, width);
    stroke->SetContext(ctx);
    stroke->SetPoints(std::move(points));
    return stroke;
}

// A board with a history of drawing, and the strokes a page keeps of it.
class ReplayedBoard {
public:
    ReplayedBoard() { area_.SetBoardSize(kWidth, kHeight); }

    // This is the board's live layer and not a copy, so painting through the pointer changes the
    // board itself.
    QImage* Layer() { return area_.GetPaintWidget()->GetLayer(); }

    void Receive(const PaintStrokePtr& stroke)
    {
        // OtherDrawBoard() takes no stroke, so the stroke has to be in the area's list before the
        // call.
        area_.AddOtherDraw(stroke);
        area_.OtherDrawBoard();
    }

    // painted_every: the board is painted after so many moves (0: never
    // during the drag), as the screen is while a hand draws.
    void Drag(const std::string& mode, QColor colour, std::vector<QPoint> moves, QPoint release,
              Qt::PenCapStyle cap = Qt::RoundCap, size_t painted_every = 0)
    {
        DrawPenParam param;
        param.drawMode = mode;
        param.pen = QPen(QBrush(colour), 6, Qt::SolidLine, cap, Qt::RoundJoin);
        area_.SetDrawPenParam(param);
        // The first point is the press and the others are moves, so moves must not be empty. The
        // release point is separate and may lie away from the last move.
        area_.MousePressEvent(moves.front());
        for (size_t i = 1; i < moves.size(); ++i) {
            area_.MouseMoveEvent(moves[i]);
            // Counting starts at 1, so the 20-point zigzag below with painted_every 3 is painted
            // after moves 3, 6, 9, 12, 15 and 18.
            if (painted_every > 0 && i % painted_every == 0) {
                QImage screen(area_.GetPaintWidget()->size(), QImage::Format_ARGB32_Premultiplied);
                // Rendering into a throwaway image makes the widget paint in the middle of the
                // drag without a visible window.
                area_.GetPaintWidget()->render(&screen);
            }
        }
        area_.MouseReleaseEvent(release);
    }

    // What the page keeps: own strokes, then received ones.
    std::vector<PaintStrokePtr> PageStrokes() const
    {
        std::vector<PaintStrokePtr> strokes = area_.GetSelfDraws();
        for (const PaintStrokePtr& stroke : area_.GetOtherDraws())
            strokes.push_back(stroke);
        return strokes;
    }

    // The page shown again, as the page store shows it.
    void ShowPage(const std::vector<PaintStrokePtr>& strokes)
    {
        // The old strokes must go first, or they would be replayed with the page. Every stroke is
        // then added as an own one, whoever drew it, and the board is rendered once for the whole
        // list.
        area_.ClearAllDraw();
        for (const PaintStrokePtr& stroke : strokes)
            area_.AddSelfDraw(stroke);
        area_.RenderDrawBoard();
    }

    PaintArea& Area() { return area_; }

private:
    PaintArea area_;
};

// The same strokes replayed on a board that never drew anything.
QImage FreshReplay(const std::vector<PaintStrokePtr>& strokes)
{
    ReplayedBoard fresh;
    fresh.ShowPage(strokes);
    // The image is returned by value, because the layer goes away with the local board.
    return *fresh.Layer();
}

struct History {
    const char* name;
    std::function<void(ReplayedBoard&)> draw;
};

class PageShownAgain : public ::testing::TestWithParam<History> {};

// Whatever was drawn and however, a page shown again (from a kept picture
// or not) is pixel for pixel the replay of its strokes.
TEST_P(PageShownAgain, IsExactlyAFreshReplay)
{
    ReplayedBoard board;
    GetParam().draw(board);
    const std::vector<PaintStrokePtr> page = board.PageStrokes();
    ASSERT_FALSE(page.empty());
    const QImage expected = FreshReplay(page);
    // A blank expected picture would match a board that drew nothing at all, and the comparisons
    // would prove little.
    ASSERT_FALSE(test::IsBlank(expected));

    for (int turn = 0; turn < 3; ++turn) {
        // Showing a different page first forces the real one to be rebuilt, either from its
        // strokes or from a kept picture.
        board.ShowPage({Stroke(CODE_DRAW, Qt::gray, {{5, 5}, {30, 30}})});
        board.ShowPage(page);
        EXPECT_EQ(test::DifferingPixels(*board.Layer(), expected), 0) << "turn " << turn;
        // Something more received on the page before it is left again.
        const PaintStrokePtr more = Stroke(CODE_LINE, Qt::darkYellow, {{10, 150}, {230, 10 + 20 * turn}});
        // The line ends at y 10, 30 and 50 over the three turns, so each list begins with the same
        // page but ends differently. A picture kept in an earlier turn must not pass for the
        // current list.
        board.Receive(more);
        std::vector<PaintStrokePtr> now = page;
        now.push_back(more);
        const QImage with_more = FreshReplay(now);
        board.ShowPage(now);
        EXPECT_EQ(test::DifferingPixels(*board.Layer(), with_more), 0) << "turn " << turn;
    }
}

const History kHistories[] = {
    {"received",
     [](ReplayedBoard& b) {
         b.Receive(Stroke(CODE_DRAW, Qt::red, {{10, 10}, {60, 40}, {100, 20}, {140, 90}}));
         b.Receive(Stroke(CODE_ELLIPSE, Qt::blue, {{40, 40}, {200, 140}}));
         b.Receive(Stroke(CODE_ERASER, Qt::white, {{0, 30}, {239, 30}}, 12));
     }},
    {"drawn",
     [](ReplayedBoard& b) {
         // These drags include a repeated point, a release at (120,150) after a last move to
         // (80,140), and a flat cap: places where a stroke drawn piece by piece can differ from
         // one drawn in a single pass.
         b.Drag(CODE_DRAW, Qt::red, {{10, 10}, {60, 40}, {60, 40}, {100, 20}}, {100, 20});
         b.Drag(CODE_RECTANGLE, Qt::blue, {{30, 30}, {90, 90}, {150, 120}}, {150, 120});
         b.Drag(CODE_DRAW, Qt::green, {{20, 100}, {80, 140}}, {120, 150});
         b.Drag(CODE_ERASER, Qt::white, {{0, 60}, {239, 60}}, {239, 60});
         b.Drag(CODE_DRAW, Qt::black, {{50, 50}, {90, 70}}, {90, 70}, Qt::FlatCap);
     }},
    {"drawn_while_the_board_paints",
     [](ReplayedBoard& b) {
         std::vector<QPoint> zigzag;
         for (int i = 0; i < 20; ++i)
             zigzag.emplace_back(10 + 11 * i, i % 2 ? 40 : 70);
         b.Drag(CODE_DRAW, Qt::red, zigzag, zigzag.back(), Qt::RoundCap, 3);
         b.Drag(CODE_DRAW, Qt::blue, {{20, 120}, {60, 100}, {100, 130}}, {100, 130});
     }},
    {"drawn_then_received",
     [](ReplayedBoard& b) {
         b.Drag(CODE_DRAW, Qt::red, {{10, 80}, {230, 80}}, {230, 80});
         b.Receive(Stroke(CODE_DRAW, Qt::blue, {{120, 10}, {120, 150}}));
     }},
    {"received_then_drawn",
     [](ReplayedBoard& b) {
         // The strokes cross at (120,80), where the live layer has red on top because it was drawn
         // last. The page lists own strokes first, so its replay puts blue on top, and the live
         // layer cannot serve as the page's picture.
         b.Receive(Stroke(CODE_DRAW, Qt::blue, {{120, 10}, {120, 150}}));
         b.Drag(CODE_DRAW, Qt::red, {{10, 80}, {230, 80}}, {230, 80});
     }},
    {"text_and_clear",
     [](ReplayedBoard& b) {
         b.Drag(CODE_LINE, Qt::red, {{10, 10}, {200, 120}}, {200, 120});
         DrawPenParam text;
         text.pen = QPen(Qt::black);
         text.font.setPixelSize(21);
         b.Area().ChangeDrawMode(CODE_TEXT);
         b.Area().MousePressEvent(QPoint(20, 40));
         b.Area().AddTextDraw(QStringLiteral("Text"), QRectF(20, 40, 80, 30), text);
         // Nothing has been received at this point, so the partial clear has only own strokes to
         // keep.
         b.Area().ClearOtherDraw();
         b.Receive(Stroke(CODE_DRAW, Qt::blue, {{120, 10}, {120, 150}}));
     }},
    {"painted_over_from_outside",
     [](ReplayedBoard& b) {
         b.Receive(Stroke(CODE_DRAW, Qt::blue, {{120, 10}, {120, 150}}));
         // This paint belongs to no stroke, so the magenta square must not appear when the page is
         // shown again. The painter ends with the lambda, before the board is used further.
         QPainter painter(b.Layer());
         painter.fillRect(0, 0, 50, 50, Qt::magenta);
     }},
};

INSTANTIATE_TEST_SUITE_P(Histories, PageShownAgain, ::testing::ValuesIn(kHistories),
                         [](const ::testing::TestParamInfo<History>& info) {
                             // GoogleTest accepts only letters, digits and underscores here, so
                             // history names must keep to those.
                             return std::string(info.param.name);
                         });

TEST(PartialClearFromKeptPicture, ShowsExactlyTheRemainingList)
{
    ReplayedBoard board;
    board.Drag(CODE_DRAW, Qt::red, {{10, 80}, {230, 80}}, {230, 80});
    board.Drag(CODE_ELLIPSE, Qt::green, {{20, 20}, {120, 120}}, {120, 120});
    const std::vector<PaintStrokePtr> own = board.Area().GetSelfDraws();
    for (int round = 0; round < 2; ++round) {
        // The eraser runs along the red line at y 80, so taking it back means bringing own ink
        // back and not just removing some. The second round repeats this on a layer that a partial
        // clear has already rebuilt.
        board.Receive(Stroke(CODE_ERASER, Qt::white, {{0, 80}, {239, 80}}, 14));
        board.Area().ClearOtherDraw();
        EXPECT_EQ(test::DifferingPixels(*board.Layer(), FreshReplay(own)), 0) << "round " << round;
    }
    const PaintStrokePtr received = Stroke(CODE_DRAW, Qt::blue, {{120, 10}, {120, 150}});
    board.Receive(received);
    // Now the other list is emptied, and the received stroke must remain without the own ones
    // beneath it.
    board.Area().ClearSelfDraw();
    EXPECT_EQ(test::DifferingPixels(*board.Layer(), FreshReplay({received})), 0);
}

TEST(LayerReplayCache, RestoresTheLongestKeptPrefixOfTheLayersSize)
{
    const PaintStrokePtr a = Stroke(CODE_DRAW, Qt::red, {{1, 1}, {9, 9}});
    const PaintStrokePtr b = Stroke(CODE_DRAW, Qt::blue, {{1, 9}, {9, 1}});
    const PaintStrokePtr c = Stroke(CODE_DRAW, Qt::green, {{5, 1}, {5, 9}});
    LayerReplayCache cache;
    // Fills the layer with one plain colour instead of drawing the strokes, so the colour read
    // back later tells which picture was restored. The cache must be told what the layer holds
    // before it is asked to keep it.
    const auto keep = [&cache](const StrokeSequence& strokes, QColor marker, QSize size = QSize(10, 10)) {
        QImage layer = test::BlankLayer(size.width(), size.height(), marker);
        cache.LayerHolds(strokes, &layer);
        cache.Keep(&layer);
    };
    keep({a}, Qt::red);
    keep({a, b}, Qt::blue);
    keep({a, b, c}, Qt::green, QSize(12, 10));
    keep({b}, Qt::yellow);

    QImage layer = test::BlankLayer(10, 10);
    // The result is the number of leading strokes the picture covers. The picture of all three
    // strokes is 12 by 10 and does not fit this layer, so the one for the first two is used and 2
    // comes back.
    EXPECT_EQ(cache.Restore({a, b, c}, &layer), 2u);
    EXPECT_EQ(layer.pixelColor(0, 0), QColor(Qt::blue));
    // The picture of a and b is no prefix of this list, which leaves the one of a alone.
    EXPECT_EQ(cache.Restore({a, c}, &layer), 1u);
    EXPECT_EQ(layer.pixelColor(0, 0), QColor(Qt::red));
    QImage other = test::BlankLayer(10, 10);
    // No kept list starts with c, so the answer is 0 and the layer stays as it was.
    EXPECT_EQ(cache.Restore({c}, &other), 0u);
    EXPECT_TRUE(test::IsBlank(other));

    // Only the last few pictures stay: the least recently used goes first.
    for (int i = 0; i < int(LayerReplayCache::kSnapshots); ++i)
        keep({Stroke(CODE_DRAW, Qt::black, {{i, 0}, {i, 9}})}, Qt::black);
    // The loop added kSnapshots new pictures, which pushes out all the earlier ones, including the
    // picture of a alone that could have given 1.
    EXPECT_EQ(cache.Restore({a, b}, &layer), 0u);
}

TEST(LayerReplayCache, TrustsTheLayerOnlyAsLastReported)
{
    const PaintStrokePtr a = Stroke(CODE_DRAW, Qt::red, {{1, 1}, {9, 9}});
    LayerReplayCache cache;
    // Arbitrary sequences: each call counts as after a change.
    uint64_t changes = 0;
    QImage layer = test::BlankLayer(10, 10);
    cache.LayerFresh(&layer);
    EXPECT_TRUE(cache.IsFresh(&layer));
    cache.LayerHolds({a}, &layer);
    // Own and received strokes are compared as one joined sequence, so the same stroke matches in
    // either list.
    EXPECT_TRUE(cache.Holds({a}, {}, 0, &layer, ++changes));
    EXPECT_TRUE(cache.Holds({}, {a}, 0, &layer, ++changes));
    // Same size is not enough: the report was made for a particular image.
    const QImage another = test::BlankLayer(10, 10);
    EXPECT_FALSE(cache.Holds({a}, {}, 0, &another, ++changes));

    // A pixel changed without a report makes the earlier report void. Keep() must then store
    // nothing, which the empty Restore() below confirms.
    layer.setPixelColor(3, 3, Qt::black);
    EXPECT_FALSE(cache.Holds({a}, {}, 0, &layer, ++changes));
    cache.Keep(&layer);
    QImage restored = test::BlankLayer(10, 10);
    EXPECT_EQ(cache.Restore({a}, &restored), 0u);

    // A drag that nobody interrupts may hand its stroke back; one during
    // which the layer was replaced may not.
    cache.LayerHolds({a}, &layer);
    cache.Suspend(true);
    cache.DrawnLive();
    const PaintStrokePtr b = Stroke(CODE_DRAW, Qt::blue, {{1, 9}, {9, 1}});
    cache.Resume(b, &layer);
    EXPECT_TRUE(cache.Holds({a, b}, {}, 0, &layer, ++changes));
    cache.Suspend(true);
    // This report arrives while the drag is suspended and stands for a layer replaced under it.
    // Resume() must then not add the stroke, even though the same calls were accepted just before.
    cache.LayerFresh(&layer);
    cache.DrawnLive();
    cache.Resume(b, &layer);
    EXPECT_FALSE(cache.Holds({b}, {}, 0, &layer, ++changes));
}

// While the caller reports no change but appends, only what was appended is
// compared; a change reported, or a stroke of its own appended before the
// received ones the layer holds, is seen.
TEST(LayerReplayCache, ComparesWhatWasAppendedSinceUnlessTheListsChanged)
{
    const auto stroke = [](int n) { return Stroke(CODE_DRAW, Qt::red, {{n, 1}, {n, 9}}); };
    LayerReplayCache cache;
    QImage layer = test::BlankLayer(20, 10);
    cache.LayerFresh(&layer);
    StrokeSequence own{stroke(1)};
    StrokeSequence received;
    cache.StrokeAppended(own[0], &layer);
    ASSERT_TRUE(cache.Holds(own, received, 0, &layer, 0));
    for (int n = 2; n < 6; ++n) {
        received.push_back(stroke(n));
        // The new stroke is in the list but not yet on the layer, so the caller declares 1
        // missing. Once StrokeAppended() has reported it, the count goes back to 0. The change
        // counter stays at 0 because appending is not a change.
        ASSERT_TRUE(cache.Holds(own, received, 1, &layer, 0)) << n;
        cache.StrokeAppended(received.back(), &layer);
    }
    EXPECT_TRUE(cache.Holds(own, received, 0, &layer, 0));

    // Here changes is the counter passed to Holds(), and missing is how many strokes at the end of
    // the joined list the layer is said to lack.
    struct Case {
        const char* what;
        std::function<void(StrokeSequence&, StrokeSequence&)> change;
        uint64_t changes;
        size_t missing;
    };
    // In the first two cases the list keeps its length of five, so only the contents give the
    // change away. In the third the list has six with one declared missing, which fits the five on
    // the layer by count, but stroke 9 now stands second where the layer has stroke 2.
    const Case cases[] = {
        {"a received stroke replaced", [&](StrokeSequence&, StrokeSequence& r) { r[1] = stroke(9); }, 1, 0},
        {"the own strokes cleared and one drawn",
         [&](StrokeSequence& o, StrokeSequence&) { o = {stroke(9)}; }, 1, 0},
        {"an own stroke appended before the received ones",
         [&](StrokeSequence& o, StrokeSequence&) { o.push_back(stroke(9)); }, 0, 1},
    };
    for (const Case& c : cases) {
        StrokeSequence o = own;
        StrokeSequence r = received;
        c.change(o, r);
        // The unchanged lists must still be confirmed before each case, so a refusal in the
        // previous one has not made the cache forget the layer.
        ASSERT_TRUE(cache.Holds(own, received, 0, &layer, 0)) << c.what;
        EXPECT_FALSE(cache.Holds(o, r, c.missing, &layer, c.changes)) << c.what;
    }
}

}  // namespace
}  // namespace velqo
