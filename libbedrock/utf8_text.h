#pragma once

#include <string>

namespace velqo {

// UTF-8 to wide text, one unit per code point (U+0000 to U+10FFFF; wchar_t
// holds the supplementary planes whole). Malformed input (stray or missing
// continuation bytes, overlong forms, surrogates, values past U+10FFFF)
// throws std::range_error("bad conversion").
std::wstring s2ws(const std::string& text);

// Wide text to UTF-8; a unit that is a surrogate or past U+10FFFF throws
// std::range_error("bad conversion").
std::string ws2s(const std::wstring& text);

// Decodes zero-terminated UTF-8 into out, which holds strlen(text) + 1 units;
// malformed bytes become U+FFFD instead of failing.
void UTF8ToTCHAR(const char* text, wchar_t* out);

}  // namespace velqo
