#pragma once

#include "inkboard/pen_info.h"

namespace velqo {

// The pen's coordinate space.
constexpr int kPenMaxX = 14335;
constexpr int kPenMaxY = 8191;

// The scale for a target area: 8191 / height in mode 0, 14335 / width in
// mode 1, the larger of the two in mode 2; any other mode keeps current.
float PenScaleFor(int mode, int width, int height, float current);

// A raw sample in target units: x and y divided by the scale and cut toward
// zero; status and down stay. Coordinates beyond the pen's space are taken
// as its edge, so a damaged packet never lands outside the pen's area.
pen_info ScalePenSample(const pen_info& raw, float scale);

}  // namespace velqo
