/*
 * Turns bytes of 0x80 and above into percent escapes and reads escaped text back into raw bytes,
 * one byte at a time.
 */
#include "libbedrock/url_encode.h"

namespace velqo {

namespace {

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    // Decode tests for this before it combines two digits, so -1 never enters its arithmetic.
    return -1;
}

}  // namespace

std::string UrlEncode::Encode(const std::string& text)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
        } else {
            out += '%';
            // High half first: for 0xE9 the shift gives 14 and the mask 9, so "%E9" comes out.
            out += kDigits[byte >> 4];
            out += kDigits[byte & 0xF];
        }
    }
    return out;
}

std::string UrlEncode::Decode(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
                   HexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            // Skips the two digits; the loop's own step passes the '%'.
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace velqo
