#pragma once

#include <string>

namespace velqo {

// Wide text for a log line: one byte per character (the low byte).
std::string NarrowForLog(const std::wstring& text);

}  // namespace velqo
