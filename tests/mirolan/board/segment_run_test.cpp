/*
 * Checks DrawSegmentRuns by drawing a path with it and with one drawLine per segment, on fresh
 * blank layers with an antialiased painter, and comparing the images. Round-cap pens are compared
 * by alpha with a small tolerance, flat caps by exact pixel equality. A last check cuts a path at
 * kRunSegments, draws both parts with one painter and expects the image of the uncut path.
 */
#include "mirolan/board/segment_run.h"

#include "tests/mirolan/board/board_images.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <functional>
#include <vector>

namespace velqo {
namespace {

constexpr int kSide = 160;

// Points step 7 pixels to the right from x 10, so 21 points end at x 150 and the stroke still fits
// the 160-pixel image; much longer paths need a larger kSide.
std::vector<QPoint> Zigzag(int count)
{
    std::vector<QPoint> points;
    for (int i = 0; i < count; ++i)
        points.emplace_back(10 + 7 * i, i % 2 ? 40 : 70);
    return points;
}

QImage Drawn(const QPen& pen, const std::function<void(QPainter&)>& draw)
{
    QImage image = test::BlankLayer(kSide, kSide);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen);
    draw(painter);
    return image;
}

QImage SegmentBySegment(const QPen& pen, const std::vector<QPoint>& points)
{
    return Drawn(pen, [&](QPainter& painter) {
        for (size_t i = 1; i < points.size(); ++i)
            painter.drawLine(points[i - 1], points[i]);
    });
}

QImage InRuns(const QPen& pen, const std::vector<QPoint>& points)
{
    return Drawn(pen, [&](QPainter& painter) { DrawSegmentRuns(painter, points.data(), points.size()); });
}

// With round caps a run covers what its segments cover: the same pixels
// touched, and every pixel the segments cover fully covered (up to the
// curves' approximation at a rim).
TEST(SegmentRuns, RoundPensCoverWhatTheSegmentsCover)
{
    const std::vector<std::vector<QPoint>> paths = {
        Zigzag(20),
        {{20, 20}, {120, 20}, {20, 22}, {120, 24}},
        {{30, 30}, {90, 100}},
        {{50, 50}, {80, 50}, {80, 80}, {50, 80}, {50, 50}, {80, 80}},
    };
    for (Qt::PenJoinStyle join : {Qt::RoundJoin, Qt::BevelJoin}) {
        const QPen pen(QBrush(QColor(20, 60, 200)), 7, Qt::SolidLine, Qt::RoundCap, join);
        for (const std::vector<QPoint>& path : paths) {
            const QImage runs = InRuns(pen, path);
            const QImage segments = SegmentBySegment(pen, path);
            int differently_touched = 0;
            for (int y = 0; y < kSide; ++y) {
                for (int x = 0; x < kSide; ++x) {
                    const int run = runs.pixelColor(x, y).alpha();
                    const int segment = segments.pixelColor(x, y).alpha();
                    // Counts a pixel that just one of the two drawings touches, however faintly;
                    // four such pixels out of 25600 are tolerated per path.
                    differently_touched += (run > 0) != (segment > 0);
                    if (segment == 255)
                        EXPECT_GE(run, 240) << x << "," << y;
                }
            }
            EXPECT_LE(differently_touched, 4) << path.size() << " points";
        }
    }
}

TEST(SegmentRuns, OtherCapsDrawSegmentBySegment)
{
    const QPen pen(QBrush(Qt::red), 7, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
    EXPECT_EQ(test::DifferingPixels(InRuns(pen, Zigzag(12)), SegmentBySegment(pen, Zigzag(12))), 0);
}

// The live drawing draws a stroke in parts: parts that end at a run's end
// leave what the whole replay leaves.
TEST(SegmentRuns, PartsEndingWithARunDrawAsTheWhole)
{
    const QPen pen(QBrush(QColor(200, 30, 90)), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    const std::vector<QPoint> path = Zigzag(21);
    const QImage whole = InRuns(pen, path);
    const QImage parts = Drawn(pen, [&](QPainter& painter) {
        const size_t cut = kRunSegments;
        DrawSegmentRuns(painter, path.data(), cut + 1);
        // Point cut goes to both calls: the first draws points 0 to cut, and the second needs it
        // as the start of its own first segment. The last argument is that point's index in the
        // whole path.
        DrawSegmentRuns(painter, path.data() + cut, path.size() - cut, cut);
    });
    EXPECT_EQ(test::DifferingPixels(parts, whole), 0);
}

}  // namespace
}  // namespace velqo
