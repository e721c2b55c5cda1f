/*
 * Resizes a picture while its corners keep their size: source and target are each cut into a 3 x 3
 * grid and drawn piece by piece. Edges stretch along one axis and the centre along both.
 */
#include "libuiparts/nine_patch_manager.h"

#include <QColor>
#include <QPainter>
#include <QRect>

namespace velqo {

namespace {

// Three cuts along one axis: [0, first), [first, second), [second, end).
struct Cuts {
    int first;
    int second;
    int end;
    int Start(int piece) const { return piece == 0 ? 0 : piece == 1 ? first : second; }
    int Stop(int piece) const { return piece == 0 ? first : piece == 1 ? second : end; }
};

QRect Piece(const Cuts& columns, const Cuts& rows, int column, int row)
{
    return QRect(columns.Start(column), rows.Start(row), columns.Stop(column) - columns.Start(column),
                 rows.Stop(row) - rows.Start(row));
}

}  // namespace

QPixmap NinePatchManager::DrawNinePatch(const QSize& size, const QPoint& topLeft, const QPoint& bottomRight,
                                        const QPixmap& source)
{
    // An empty size gives a null pixmap, returned before a painter is opened on it.
    QPixmap result(size);
    if (result.isNull())
        return result;
    // A new pixmap has undefined content, so it is made fully transparent first.
    result.fill(QColor(255, 255, 255, 0));
    const int w = source.width();
    const int h = source.height();
    const Cuts source_columns{topLeft.x(), bottomRight.x(), w};
    const Cuts source_rows{topLeft.y(), bottomRight.y(), h};
    // The last column keeps its source width. A source 30 wide cut at 10 and 20, drawn 100 wide,
    // gives target cuts at 10 and 90, so the middle grows from 10 to 80.
    const Cuts target_columns{topLeft.x(), size.width() - (w - bottomRight.x()), size.width()};
    const Cuts target_rows{topLeft.y(), size.height() - (h - bottomRight.y()), size.height()};

    QPainter painter(&result);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const QRect target = Piece(target_columns, target_rows, column, row);
            const QRect piece = Piece(source_columns, source_rows, column, row);
            // A piece squeezed to nothing draws nothing (never mirrored).
            if (target.width() > 0 && target.height() > 0 && piece.width() > 0 && piece.height() > 0)
                painter.drawPixmap(target, source, piece);
        }
    }
    painter.end();
    return result;
}

}  // namespace velqo
