/*
 * Checks conversions between UTF-8, wide strings and GBK in both directions. The UTF-8 half
 * compares with Qt and requires malformed input to throw; the GBK half covers replacement,
 * truncation at a fixed length and output into a caller's buffer. Buffers are filled with 'x'
 * beforehand, so it shows which bytes a function really wrote.
 */
#include "libbedrock/gbk_text.h"
#include "libbedrock/utf8_text.h"

#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

namespace velqo {
namespace {

// Holds UTF-8 sequences of every length from one byte (a) through two (Ü) and three (中) to four
// (😀).
const std::string kMixed = u8"abc 中文 Ünïcode 😀 ∑";

TEST(Utf8Text, RoundTripMatchesQt)
{
    const std::wstring wide = s2ws(kMixed);
    EXPECT_EQ(wide, QString::fromUtf8(kMixed.c_str()).toStdWString());
    EXPECT_EQ(ws2s(wide), kMixed);
    // One wide unit per code point, the emoji included.
    EXPECT_EQ(s2ws(u8"中😀"), std::wstring({wchar_t(0x4E2D), wchar_t(0x1F600)}));
    EXPECT_EQ(s2ws(""), L"");
    EXPECT_EQ(ws2s(L""), "");
}

// Demands a std::range_error with this exact text; an exception of another type is not caught here
// and fails the calling test.
void ExpectBadConversion(const std::function<void()>& convert, const std::string& label)
{
    try {
        convert();
        ADD_FAILURE() << label << " did not throw";
    } catch (const std::range_error& error) {
        EXPECT_STREQ(error.what(), "bad conversion") << label;
    }
}

TEST(Utf8Text, InvalidInputThrowsBadConversion)
{
    const char* invalid[] = {
        "\xC3",              // truncated two-byte sequence
        "a\xE4\xB8",         // truncated three-byte sequence
        "\x80",              // stray continuation byte
        "\xC0\xAF",          // overlong "/"
        "\xE0\x80\xAF",      // overlong three-byte form
        "\xED\xA0\x80",      // encoded surrogate
        "\xF4\x90\x80\x80",  // past U+10FFFF
        "\xF8\x88\x80\x80\x80",
        "\xE4\x41\xAD",  // continuation missing
        "\xFF",
    };
    for (const char* text : invalid)
        ExpectBadConversion([&] { s2ws(text); }, "s2ws");

    ExpectBadConversion([] { ws2s(std::wstring(1, wchar_t(0xD800))); }, "lone surrogate");
    ExpectBadConversion([] { ws2s(std::wstring(1, wchar_t(0x110000))); }, "past U+10FFFF");
}

TEST(Utf8Text, Utf8ToTcharWritesTerminator)
{
    wchar_t out[8];
    std::fill(std::begin(out), std::end(out), L'x');
    UTF8ToTCHAR(u8"中文a", out);
    EXPECT_EQ(std::wstring(out), L"中文a");
    // Three characters fill indexes 0 to 2, so the terminator must replace the 'x' at index 3.
    EXPECT_EQ(out[3], L'\0');
}

// Takes ownership of an array the converters allocate and frees it with delete[] after the
// returned string has copied it. The pointer must not be null; the converters return an empty text
// even for null input.
std::string Bytes(const char* owned)
{
    std::unique_ptr<const char[]> release(owned);
    return owned;
}

TEST(GbkText, ChineseConvertsBothWays)
{
    const std::string gbk = Bytes(Utf8ToGb2312(u8"中文"));
    EXPECT_EQ(gbk, "\xD6\xD0\xCE\xC4");
    EXPECT_EQ(Bytes(Gb2312ToUtf8(gbk.c_str())), u8"中文");
    EXPECT_EQ(Bytes(Utf8ToGb2312(nullptr)), "");
    EXPECT_EQ(Bytes(Gb2312ToUtf8("")), "");
    // Characters GBK lacks are replaced.
    EXPECT_EQ(Bytes(Utf8ToGb2312(u8"a😀b")), "a?b");
}

TEST(GbkText, WideToAnsiStopsAtWholeCharacters)
{
    EXPECT_EQ(StdWStringToStdString(L"中文a"),
              "\xD6\xD0\xCE\xC4"
              "a");
    // The result is capped at 255 bytes.
    EXPECT_EQ(StdWStringToStdString(std::wstring(300, L'a')), std::string(255, 'a'));
    // 255 bytes would split the 128th two-byte character.
    const std::string cut = StdWStringToStdString(std::wstring(200, L'中'));
    // 200 characters would need 400 bytes; 127 whole ones make 254, and the last pair must be
    // intact.
    EXPECT_EQ(cut.size(), 254u);
    EXPECT_EQ(cut.substr(252), "\xD6\xD0");
}

TEST(GbkText, UnicodeToAnsiFitsOrFails)
{
    char out[8];
    std::fill(std::begin(out), std::end(out), 'x');
    // Four bytes of text plus the terminator make 5; the rest of the buffer is zeroed.
    EXPECT_EQ(UnicodeToAnsi(L"中文", out, sizeof out), 5);
    EXPECT_EQ(std::string(out, sizeof out), std::string("\xD6\xD0\xCE\xC4\0\0\0\0", 8));

    std::fill(std::begin(out), std::end(out), 'x');
    // On failure the 4 bytes given are cleared and nothing beyond them is touched, as the 'x' at
    // index 4 shows.
    EXPECT_EQ(UnicodeToAnsi(L"中文", out, 4), 0);  // needs 5
    EXPECT_EQ(std::string(out, 4), std::string(4, '\0'));
    EXPECT_EQ(out[4], 'x');

    EXPECT_EQ(UnicodeToAnsi(nullptr, out, 4), 0);
}

}  // namespace
}  // namespace velqo
