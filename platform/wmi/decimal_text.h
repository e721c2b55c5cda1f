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

// A counter as the query layer's 32-bit properties hold it: clamped at the top.
std::uint32_t Clamp32(std::uint64_t value);

}  // namespace wmi
}  // namespace velqo
