#include "libbedrock/log_mask.h"

#include <gtest/gtest.h>

#include <string>

namespace velqo {
namespace {

struct MaskCase {
    const char* text;
    const char* masked;
};

// clang-format off
const MaskCase kMaskCases[] = {
    // Query and form pairs: the value up to the next pair, fragment, quote or space.
    {"http://h/api/list?token=0f8e-TOKEN_1.x~&pageNo=2", "http://h/api/list?token=***&pageNo=2"},
    {"http://h/api/list?pageNo=2&token=a%26courseUuid%3Devil", "http://h/api/list?pageNo=2&token=***"},
    {"http://h/p?Token=abc#top", "http://h/p?Token=***#top"},
    {"http://h/p?accessToken=abc&x=1", "http://h/p?accessToken=***&x=1"},
    {"http://h/p?token=&x=1", "http://h/p?token=&x=1"},
    {"http://h/p?password=s3cr%C3%A9t&signalingKey=k1:true", "http://h/p?password=***&signalingKey=***"},
    {"http://h/p?tokens=1&broken=2&monkeys=3", "http://h/p?tokens=1&broken=2&monkeys=3"},
    {"link token=abc, next", "link token=***, next"},
    // JSON members: strings (escaped quotes included), bare scalars, spaces.
    {R"({"courseUuid":"c","token":"t-1"})", R"({"courseUuid":"c","token":"***"})"},
    {R"({"token" : "a\"b\\", "x":1})", R"({"token" : "***", "x":1})"},
    {R"({"channelKey":12345,"signalingKey":"k","turnPassword":"p","turnUsername":"u"})",
     R"({"channelKey":***,"signalingKey":"***","turnPassword":"***","turnUsername":"u"})"},
    {R"({"password":"","phone":"138"})", R"({"password":"***","phone":"138"})"},
    {R"({"tokenType":"bearer"})", R"({"tokenType":"bearer"})"},
    // JSON escaped inside another text.
    {R"({"msg":"{\"token\":\"t\\\"x\",\"a\":1}"})", R"({"msg":"{\"token\":\"***\",\"a\":1}"})"},
    // Nothing secret, or nothing after the name: left as it is.
    {"plain text, 汉字", "plain text, 汉字"},
    {"token", "token"},
    {R"({"token")", R"({"token")"},
    {R"({"token":)", R"({"token":)"},
    {R"({"token":"unterminated)", R"({"token":"***)"},
};
// clang-format on

TEST(LogMaskTest, SecretValuesAreMaskedAndTheRestKept)
{
    for (const MaskCase& c : kMaskCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(LogMask::Masked(std::string(c.text)), c.masked);
        EXPECT_EQ(LogMask::Masked(QString::fromUtf8(c.text)), QString::fromUtf8(c.masked));
    }
}

}  // namespace
}  // namespace velqo
