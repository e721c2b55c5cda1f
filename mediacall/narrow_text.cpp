/*
 * Narrows without any encoding step: U+0141 comes out as 'A' (0x41).
 */
#include "mediacall/narrow_text.h"

namespace velqo {

std::string NarrowForLog(const std::wstring& text)
{
    std::string narrow;
    narrow.reserve(text.size());
    for (wchar_t c : text)
        narrow += static_cast<char>(c);
    return narrow;
}

}  // namespace velqo
