#pragma once

#include <string>

namespace velqo {

// "<width>*<height>" of the primary screen in pixels; "0*0" when there is no
// GUI application or no screen.
std::string GetScreenSize();

}  // namespace velqo
