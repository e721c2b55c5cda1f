#pragma once

#include "hostprobe/system_status.h"

#include <cstdint>

namespace velqo {

// part ÷ whole × 100, unguarded (a whole of 0 gives an infinite or NaN value).
double GetPercentage(double part, double whole);
// later − earlier over the full 64-bit times.
std::int64_t CompareFileTimeEx(const FileTime& earlier, const FileTime& later);

}  // namespace velqo
