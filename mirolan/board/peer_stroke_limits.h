// Bounds on what a stroke that was not drawn here may ask of the board: a
// peer's message sets pen width, font size, colour and the number of points,
// and none of them may make drawing unbounded.
#pragma once

#include <QColor>

#include <cstddef>

namespace velqo {

class PaintStroke;

constexpr int kMinPeerPenWidth = 1;
constexpr int kMaxPeerPenWidth = 200;
constexpr int kMinPeerFontPixelSize = 1;
constexpr int kMaxPeerFontPixelSize = 512;
constexpr size_t kMaxPeerStrokePoints = 100000;
// Far beyond any board, and far from overflowing the shape arithmetic.
constexpr int kMaxPeerCoordinate = 1 << 24;

// An opaque colour with each component clamped to 0..255.
QColor PeerColor(int red, int green, int blue);

// Pen width and font pixel size into their ranges, an invalid pen colour
// becomes black, the point (and time) lists are cut to the maximum and
// every coordinate is brought within kMaxPeerCoordinate of the origin.
void ClampPeerStroke(PaintStroke& stroke);

}  // namespace velqo
