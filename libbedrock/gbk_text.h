#pragma once

#include <string>

namespace velqo {

// Conversions to and from the ANSI code page of the target machines, GBK.
// Characters GBK lacks become "?".

// New zero-terminated buffers the caller releases with delete[]; a null
// input gives an empty text.
char* Gb2312ToUtf8(const char* text);
char* Utf8ToGb2312(const char* text);

// GBK bytes of text, at most 255: a longer text is cut before the first
// character that would not fit whole.
std::string StdWStringToStdString(const std::wstring& text);

// Zeroes all len bytes of out and writes the GBK form of text with its
// terminator; returns the bytes written including the terminator, or 0 when
// text is null or the result does not fit in len.
int UnicodeToAnsi(const wchar_t* text, char* out, int len);

}  // namespace velqo
