// The drawing settings the tool bar hands to the whiteboard and to the text
// box. It travels by value, also through queued signals, so it is a
// registered meta-type ("DrawPenParam").
#pragma once

#include <QColor>
#include <QFont>
#include <QMetaType>
#include <QPen>

#include <string>

namespace velqo {

// Which tool the last change came from; the pickers use the same numbers.
// Kind 4 marks a colour change: the draw mode still holds the previous tool's.
using ToolKind = int;
constexpr ToolKind kToolPen = 0;
constexpr ToolKind kToolText = 1;
constexpr ToolKind kToolShape = 2;
constexpr ToolKind kToolEraser = 3;
constexpr ToolKind kToolColor = 4;

struct DrawPenParam {
    // Room from a text-tool click to the right edge of the board; set only on
    // the text settings when a text box opens.
    int textWidthLimit = 0;
    bool solid = false;
    int toolKind = kToolPen;
    // One of the draw-mode message codes ("01", "02", ...).
    std::string drawMode;
    QPen pen;
    // Only its pixel size is set by the tool bar.
    QFont font;
    // Carried along, never set by the tool bar.
    QColor color;
};

// Registers the record under "DrawPenParam" (and its qualified name) once;
// returns its meta-type id. Safe to call any number of times.
int RegisterDrawPenParam();

}  // namespace velqo

Q_DECLARE_METATYPE(velqo::DrawPenParam)
