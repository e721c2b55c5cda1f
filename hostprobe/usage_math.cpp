/*
 * Computes a percentage and the signed distance between two split 64-bit times.
 */
#include "hostprobe/usage_math.h"

namespace velqo {

double GetPercentage(double part, double whole)
{
    return part / whole * 100.0;
}

std::int64_t CompareFileTimeEx(const FileTime& earlier, const FileTime& later)
{
    // The unsigned difference wraps, so swapped arguments come out negative: 5 to 3 gives -2.
    return static_cast<std::int64_t>(FileTimeValue(later) - FileTimeValue(earlier));
}

}  // namespace velqo
