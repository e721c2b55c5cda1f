#pragma once

#include <cstdint>
#include <string>

namespace velqo {
namespace wmi {

// Reads a decimal number the way the inventory reads numeric texts: leading
// blanks, an optional sign, then digits up to the first non-digit; 0 when
// there are none. Values beyond the 64-bit range clamp to its ends.
std::int64_t ParseDecimalPrefix(const std::string& text);
std::int64_t ParseDecimalPrefix(const std::wstring& text);

// The same for unsigned counters (no sign; clamps at the top).
std::uint64_t ParseUnsignedPrefix(const std::string& text);

}  // namespace wmi
}  // namespace velqo
