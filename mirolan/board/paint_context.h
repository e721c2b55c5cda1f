// How and where a stroke is drawn: pen, font, draw mode, fill, and the
// surfaces (drawing layer, shape preview) it paints on.
#pragma once

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPen>
#include <QPixmap>
#include <QPoint>

#include <string>

namespace velqo {

// Every board draws text in this family, its own and other members' alike:
// a line is wrapped by its writer's font, so a reader drawing it in another
// family could run it past the box the writer saw.
inline constexpr char kBoardTextFamily[] = "simsun";

struct PaintContext {
    // Colour and width of the stroke; the freehand pen draws with this very
    // pen, every other mode takes only its colour and width.
    QPen pen;
    // Carried along, not used for drawing.
    QBrush brush;
    // Font of a text stroke.
    QFont font;
    // Copied along; drawing takes every colour from pen.
    QColor color;
    // Target of every final drawing operation; not owned.
    QImage* layer = nullptr;
    // The shape-preview surface; not owned.
    QPixmap* preview_layer = nullptr;
    // Current and previous input point.
    QPoint point;
    QPoint last_point;
    // Draw-mode code ("01" pen, "02" line, ...).
    std::string draw_mode;
    // Fill rectangles and ellipses.
    bool solid = false;
};

}  // namespace velqo
