/*
 * Maps pen coordinates to a target area: PenScaleFor picks how many pen units make one target
 * unit, and ScalePenSample divides by that. Width, height and scale are divisors and must be above
 * 0.
 */
#include "inkboard/pen_scale.h"

#include <algorithm>

namespace velqo {

float PenScaleFor(int mode, int width, int height, float current)
{
    const float by_height = static_cast<float>(kPenMaxY) / static_cast<float>(height);
    const float by_width = static_cast<float>(kPenMaxX) / static_cast<float>(width);
    switch (mode) {
        case 0:
            return by_height;
        case 1:
            return by_width;
        case 2:
            // The larger factor fits both axes: a 1000 by 1000 target gives 14.335 over 8.191, so
            // y ends at 571.
            return std::max(by_height, by_width);
        default:
            return current;
    }
}

pen_info ScalePenSample(const pen_info& raw, float scale)
{
    pen_info scaled = raw;
    const float x = static_cast<float>(std::min<int>(raw.x, kPenMaxX));
    const float y = static_cast<float>(std::min<int>(raw.y, kPenMaxY));
    // A huge target would give more than 16 bits.
    scaled.x = static_cast<unsigned short>(std::min(x / scale, 65535.0f));
    scaled.y = static_cast<unsigned short>(std::min(y / scale, 65535.0f));
    return scaled;
}

}  // namespace velqo
