#include "libuiparts/nine_patch_manager.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

namespace velqo {
namespace {

// Colour of piece (column, row) of the 3 x 3 source; all nine distinct.
QColor PieceColour(int column, int row)
{
    return QColor(40 + column * 80, 40 + row * 80, column == row ? 200 : 90);
}

// 30 x 30, cut at 10 and 20 both ways, one flat colour per piece.
QPixmap MakeSource()
{
    QImage image(30, 30, QImage::Format_ARGB32);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            image.setPixelColor(x, y, PieceColour(x / 10, y / 10));
    return QPixmap::fromImage(image);
}

// Which piece of a 3-way cut [0, a) [a, b) [b, end) a coordinate falls in.
int PieceOf(int v, int a, int b)
{
    return v < a ? 0 : v < b ? 1 : 2;
}

TEST(NinePatch, CornersKeepTheirSizeEdgesAndCentreStretch)
{
    const QImage result =
        NinePatchManager::DrawNinePatch(QSize(100, 40), QPoint(10, 10), QPoint(20, 20), MakeSource())
            .toImage()
            .convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(result.size(), QSize(100, 40));
    // Target cuts: columns at 10 and 90, rows at 10 and 30.
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 100; ++x) {
            const QColor expected = PieceColour(PieceOf(x, 10, 90), PieceOf(y, 10, 30));
            ASSERT_EQ(result.pixelColor(x, y), expected) << x << "," << y;
        }
    }
}

TEST(NinePatch, SameSizeReproducesTheSource)
{
    const QPixmap source = MakeSource();
    const QImage result =
        NinePatchManager::DrawNinePatch(QSize(30, 30), QPoint(10, 10), QPoint(20, 20), source)
            .toImage()
            .convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(result, source.toImage().convertToFormat(QImage::Format_ARGB32));
}

TEST(NinePatch, UncoveredPixelsStayTransparent)
{
    // Both cuts at 10: the source has no centre column or row, so the
    // target's stretched middle gets no piece at all.
    const QImage result =
        NinePatchManager::DrawNinePatch(QSize(50, 40), QPoint(10, 10), QPoint(10, 10), MakeSource())
            .toImage()
            .convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(result.pixelColor(5, 5), PieceColour(0, 0));
    // Target right column [30, 50) and bottom row [20, 40) take the source's
    // [10, 30) unscaled.
    EXPECT_EQ(result.pixelColor(45, 35), PieceColour(2, 2));
    for (const QPoint p : {QPoint(25, 20), QPoint(25, 5), QPoint(5, 15), QPoint(10, 10), QPoint(29, 19)})
        EXPECT_EQ(qAlpha(result.pixel(p)), 0) << p.x() << "," << p.y();

    const QImage empty = NinePatchManager::DrawNinePatch(QSize(8, 8), QPoint(1, 1), QPoint(2, 2), QPixmap())
                             .toImage()
                             .convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(empty.size(), QSize(8, 8));
    EXPECT_EQ(qAlpha(empty.pixel(4, 4)), 0);
}

TEST(NinePatch, SizeBelowTheCornersDrawsOnlyTheCorners)
{
    // Rows: top [0, 10), centre [10, 2) is empty, bottom [2, 12), which
    // overdraws the top from y = 2 on. Columns are regular.
    const QImage squeezed =
        NinePatchManager::DrawNinePatch(QSize(40, 12), QPoint(10, 10), QPoint(20, 20), MakeSource())
            .toImage()
            .convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(squeezed.pixelColor(0, 0), PieceColour(0, 0));
    EXPECT_EQ(squeezed.pixelColor(20, 1), PieceColour(1, 0));
    EXPECT_EQ(squeezed.pixelColor(0, 11), PieceColour(0, 2));
    EXPECT_EQ(squeezed.pixelColor(20, 11), PieceColour(1, 2));
    EXPECT_EQ(squeezed.pixelColor(35, 11), PieceColour(2, 2));
    for (int y = 0; y < 12; ++y)
        EXPECT_NE(squeezed.pixelColor(20, y), PieceColour(1, 1)) << "no centre piece at row " << y;
}

}  // namespace
}  // namespace velqo
