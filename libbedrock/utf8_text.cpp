/*
 * Converts between UTF-8 and wide text by two routes. s2ws and ws2s work one code point at a time
 * and throw on the first invalid one, so the caller gets no partial result. UTF8ToTCHAR leaves
 * decoding to Qt and carries on past malformed bytes.
 */
#include "libbedrock/utf8_text.h"

#include <QString>

#include <algorithm>
#include <stdexcept>

namespace velqo {

namespace {

[[noreturn]] void BadConversion()
{
    throw std::range_error("bad conversion");
}

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

bool IsScalarValue(char32_t code)
{
    return code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
}

// Length of the sequence a lead byte opens and the payload bits it carries;
// 0 for a byte that cannot start one.
int SequenceLength(unsigned char lead, char32_t& bits)
{
    if (lead < 0x80) {
        bits = lead;
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        bits = lead & 0x1F;
        return 2;
    }
    if ((lead & 0xF0) == 0xE0) {
        bits = lead & 0x0F;
        return 3;
    }
    if ((lead & 0xF8) == 0xF0) {
        bits = lead & 0x07;
        return 4;
    }
    return 0;
}

// Decodes the code point at text[pos], advancing pos past it.
char32_t DecodeOne(const std::string& text, size_t& pos)
{
    // Smallest code point that needs each length, indexed by that length. C0 80 decodes to 0,
    // below 0x80, so it is refused as overlong.
    static const char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    char32_t code = 0;
    const int length = SequenceLength(static_cast<unsigned char>(text[pos]), code);
    // Must come before the loop, which would otherwise read past the end of a sequence cut short.
    if (length == 0 || text.size() - pos < static_cast<size_t>(length))
        BadConversion();
    for (int i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[pos + i]);
        if (!IsContinuation(byte))
            BadConversion();
        // Six bits per byte: E2 82 AC goes from 0x2 through 0x82 to 0x20AC.
        code = (code << 6) | (byte & 0x3F);
    }
    if (code < kSmallest[length] || !IsScalarValue(code))
        BadConversion();
    pos += length;
    return code;
}

// Expects a scalar value, which ws2s checks beforehand; the last branch would take larger numbers
// without complaint.
void EncodeOne(char32_t code, std::string& out)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace

std::wstring s2ws(const std::string& text)
{
    std::wstring out;
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size();)
        out += static_cast<wchar_t>(DecodeOne(text, pos));
    return out;
}

std::string ws2s(const std::wstring& text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t unit : text) {
        // Where wchar_t is signed, a negative unit becomes a huge value here and fails the range
        // check.
        const auto code = static_cast<char32_t>(unit);
        if (!IsScalarValue(code))
            BadConversion();
        EncodeOne(code, out);
    }
    return out;
}

void UTF8ToTCHAR(const char* text, wchar_t* out)
{
    const std::wstring wide = QString::fromUtf8(text).toStdWString();
    // Nothing checks the size of out; it suffices because no code point takes less than one byte
    // of input.
    std::copy(wide.begin(), wide.end(), out);
    out[wide.size()] = L'\0';
}

}  // namespace velqo
