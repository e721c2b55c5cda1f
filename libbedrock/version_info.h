#pragma once

#include <string>

namespace velqo {

// The product version embedded in a program file (the marker every binary of
// the build carries) as "%d.%d.%d.%d"; an empty path means the running
// program. Empty when the file is missing or carries no valid marker.
std::wstring GetProductVersionInfo(const std::wstring& path);

}  // namespace velqo
