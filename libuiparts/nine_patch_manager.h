#pragma once

#include <QPixmap>
#include <QPoint>
#include <QSize>

namespace velqo {

// Stretches a bordered image to any size without distorting its corners.
class NinePatchManager {
public:
    // topLeft is the first pixel of the centre piece, bottomRight the first
    // pixel of the bottom-right corner piece, both in source coordinates.
    // Corners keep their size; edges and centre stretch. Pixels no piece
    // covers stay transparent. A size too small for the corners simply
    // leaves the middle pieces out.
    static QPixmap DrawNinePatch(const QSize& size, const QPoint& topLeft, const QPoint& bottomRight,
                                 const QPixmap& source);
};

}  // namespace velqo
