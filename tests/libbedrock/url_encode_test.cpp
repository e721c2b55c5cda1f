#include "libbedrock/url_encode.h"

#include <gtest/gtest.h>

namespace velqo {
namespace {

TEST(UrlEncode, EncodesHighBytesOnly)
{
    UrlEncode codec;
    EXPECT_EQ(codec.Encode("\xE4\xB8\xAD"), "%E4%B8%AD");
    EXPECT_EQ(codec.Encode("a b+%&=/?#~"), "a b+%&=/?#~");
    EXPECT_EQ(codec.Encode(""), "");
}

TEST(UrlEncode, DecodeTable)
{
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"%E4%B8%AD", "\xE4\xB8\xAD"},
        {"%e4%b8%ad", "\xE4\xB8\xAD"},
        {"a+b", "a b"},
        {"%2B", "+"},
        {"%00x", std::string("\0x", 2)},
        {"100%", "100%"},  // trailing "%"
        {"%4", "%4"},      // one digit at the end
        {"%zz", "%zz"},    // no digits
        {"%4G", "%4G"},    // one digit only
        {"%%41", "%A"},
        {"", ""},
    };
    UrlEncode codec;
    for (const auto& c : cases)
        EXPECT_EQ(codec.Decode(c.in), c.out) << c.in;
}

TEST(UrlEncode, EveryByteRoundTrips)
{
    std::string all;
    for (int b = 1; b < 256; ++b)
        if (b != '+' && b != '%')
            all += static_cast<char>(b);
    UrlEncode codec;
    EXPECT_EQ(codec.Decode(codec.Encode(all)), all);
}

}  // namespace
}  // namespace velqo
