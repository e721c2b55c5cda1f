/*
 * Checks the shared ground of the reply parsers: the envelope keys, the mending of bad UTF-8,
 * access to the record a parser holds, and the conversion of single JSON values. Tables pair an
 * input with the expected result, and the loops start from marker values so that an untouched
 * field can be told from a written one. The UTF-8 test takes its expected document from Qt at run
 * time instead of a table.
 */
#include "libbedrock/api/json_value_reader.h"
#include "libbedrock/api/serializable.h"
#include "libbedrock/api/remote_help_records.h"
#include "libbedrock/api/course_room_records.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QString>

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace velqo {
namespace {

// The envelope parser over a reply without payload.
using Envelope = JsonSerializableQtImpl<DelayCourseResponse>;

// The result is what Deserialize returns; the other fields are the record afterwards, also when
// the parse failed.
struct EnvelopeCase {
    const char* text;
    bool result;
    bool hasError;
    int32_t code;
    std::string message;
};

// Every case starts from hasError true, code -9, message "old", so "left
// unchanged" is visible.
const EnvelopeCase kEnvelopeCases[] = {
    {"", false, true, -9, "old"},
    {"null", false, true, -9, "old"},
    {"[]", false, true, -9, "old"},
    {"42", false, true, -9, "old"},
    {"{", false, true, -9, "old"},
    {"{\"hasError\":true,\"code\":601,\"message\":\"network is not available\"}", true, true, 601,
     "network is not available"},
    {"{\"hasError\":\"true\",\"code\":\"200\",\"message\":7}", true, true, -9, "old"},
    {"{\"code\":200.6}", true, true, 201, "old"},
    {"{\"code\":-2.5}", true, true, -2, "old"},
    {"{\"code\":1e300}", true, true, INT_MAX, "old"},
    {"{\"code\":-1e300}", true, true, INT_MIN, "old"},
    {"{\"code\":4294967496}", true, true, INT_MAX, "old"},
    {"{\"hasError\":false,\"code\":null,\"message\":null}", true, false, -9, "old"},
    {"{\"data\":{\"hasError\":false}}", true, true, -9, "old"},
    {"{\"message\":\"表情 😀 𠀀\"}", true, true, -9, "表情 😀 𠀀"},
    {"{\"message\":\"a\\u0000b\"}", true, true, -9, std::string("a\0b", 3)},
};

// A key of the wrong type is passed over without failing the reply: the code "200" as text leaves
// -9. Numbers are rounded, 200.6 to 201 and -2.5 to -2, and clamped, so 4294967496, which is 2^32
// + 200, gives INT_MAX and does not wrap round to 200. Only a text that is no JSON object gives
// false. A hasError inside data does not count, and a NUL inside the message is kept.
TEST(EnvelopeTest, ParsesTheEnvelopeKeysOfTheRightTypeOnly)
{
    for (const EnvelopeCase& c : kEnvelopeCases) {
        SCOPED_TRACE(c.text);
        Envelope parser;
        DelayCourseResponse start;
        start.hasError = true;
        start.code = -9;
        start.message = "old";
        parser.SetParseObject(start);
        EXPECT_EQ(parser.Deserialize(c.text), c.result);
        const DelayCourseResponse r = parser.GetParseObject();
        EXPECT_EQ(r.get_hasError(), c.hasError);
        EXPECT_EQ(r.get_code(), c.code);
        EXPECT_EQ(r.get_message(), c.message);
    }
}

TEST(EnvelopeTest, NullPointerAndStopAtNul)
{
    Envelope parser;
    EXPECT_FALSE(parser.Deserialize(nullptr));
    // The text ends at its NUL: what follows is never read.
    const char text[] = "{\"code\":5}\0garbage";
    EXPECT_TRUE(parser.Deserialize(text));
    EXPECT_EQ(parser.GetParseObject().code, 5);
}

TEST(EnvelopeTest, InvalidUtf8IsMendedNotRejected)
{
    Envelope parser;
    // The literal is split because a hex escape takes as many hex digits as follow: unsplit, the b
    // would become part of it. The byte FF comes back as U+FFFD, which is EF BF BD in UTF-8.
    EXPECT_TRUE(
        parser.Deserialize("{\"message\":\"a\xff"
                           "b\"}"));
    EXPECT_EQ(parser.GetParseObject().message,
              "a\xEF\xBF\xBD"
              "b");
}

// Well-formed text is parsed as it is, anything else after the UTF-8 round
// trip that mends it: either way the document is the round trip's.
TEST(EnvelopeTest, EveryTextReadsAsAfterTheUtf8RoundTrip)
{
    const char* const names[] = {
        "plain ascii",
        u8"汉字 and emoji 😀",
        "\xEF\xBB\xBF",      // a byte order mark inside
        "\xED\xA0\x80",      // an encoded surrogate
        "\xC0\xAF",          // overlong
        "\xE0\x80\xAF",      // overlong
        "\xF4\x90\x80\x80",  // above U+10FFFF
        "\xF5\x80\x80\x80",  // no such lead byte
        "\xEF\xBF\xBE",      // U+FFFE
        "\xEF\xB7\x90",      // U+FDD0
        "\xF0\x9F\x98",      // cut short
        "\xC3",              // cut short at the end
        "\x80 lone continuation",
        "\xE2\x82\xAC\xF0\x90\x8D\x88",  // euro sign, gothic letter
    };
    for (const char* name : names) {
        // Each name is read in a plain reply and in one with a byte order mark before the brace,
        // as the mark must also be treated the way the round trip treats it.
        for (const std::string& text : {"{\"message\":\"" + std::string(name) + "\"}",
                                        "\xEF\xBB\xBF{\"message\":\"" + std::string(name) + "\"}"}) {
            QJsonParseError expected_error{};
            // fromUtf8 replaces malformed bytes and toUtf8 encodes the result again, so this is
            // the reading that ParseJsonText has to match, in its verdict and in its document.
            const QJsonDocument expected = QJsonDocument::fromJson(
                QString::fromUtf8(text.data(), int(text.size())).toUtf8(), &expected_error);
            QJsonDocument parsed;
            EXPECT_EQ(ParseJsonText(text.c_str(), parsed), expected_error.error == QJsonParseError::NoError)
                << text;
            EXPECT_EQ(parsed, expected) << text;
        }
    }
}

// GetParseObjectRef edits the parser's record in place, while SetParseObject replaces the whole of
// it: the earlier "edited" is gone because the replacement has no data.
TEST(SerializerChainTest, ParseObjectAccessAndCopies)
{
    RemoteHelpResponseEx parser;
    parser.GetParseObjectRef().data = "edited";
    EXPECT_EQ(parser.GetParseObject().data, "edited");

    RemoteHelpResponse replacement;
    replacement.set_message("m");
    parser.SetParseObject(replacement);
    EXPECT_EQ(parser.GetParseObject().data, "");
    EXPECT_EQ(parser.GetParseObject().message, "m");

    ASSERT_TRUE(parser.Deserialize("{\"data\":\"id-1\"}"));
    RemoteHelpResponseEx copy = parser;
    EXPECT_EQ(copy.GetParseObject().data, "id-1");
    // The copy keeps its own record.
    copy.GetParseObjectRef().data = "x";
    EXPECT_EQ(parser.GetParseObject().data, "id-1");
}

// A reply parser writes an empty text even after a successful read, so Serialize cannot be used to
// get a reply back. The Kapok variant does neither: it writes an empty text and refuses even "{}".
TEST(SerializerChainTest, SerializeOfParsersIsEmptyAndKapokRefuses)
{
    RemoteHelpResponseEx reply;
    ASSERT_TRUE(reply.Deserialize("{\"hasError\":false,\"data\":\"x\"}"));
    EXPECT_EQ(reply.Serialize(), "");
    EnterCourseRoomResponseEx enter;
    EXPECT_EQ(enter.Serialize(), "");

    SerializableKapokImpl kapok;
    EXPECT_EQ(kapok.Serialize(), "");
    EXPECT_FALSE(kapok.Deserialize("{}"));
}

// Reads the key "v" of an object text, as the reply parsers do.
QJsonValue ValueOf(const char* objectText)
{
    // For an object without the key, value() gives an undefined QJsonValue, which is not the same
    // as null; the table has a row for each.
    return QJsonDocument::fromJson(objectText).object().value(QLatin1String("v"));
}

// One JSON value and what it must give when read as a signed number, an unsigned number and a
// text.
struct FieldCase {
    const char* object;
    int32_t asInt;
    uint32_t asUInt;
    std::string asText;
};

// Defaults: int 7, uint 8, text "d".
const FieldCase kFieldCases[] = {
    {"{}", 7, 8, "d"},
    {"{\"v\":null}", 7, 8, "d"},
    {"{\"v\":12}", 12, 12, ""},
    {"{\"v\":12.5}", 13, 13, ""},
    {"{\"v\":-3}", -3, 0, ""},
    {"{\"v\":-1e20}", INT_MIN, 0, ""},
    {"{\"v\":1e20}", INT_MAX, UINT_MAX, ""},
    {"{\"v\":\"12\"}", 12, 12, "12"},
    {"{\"v\":\"-12\"}", -12, 0, "-12"},
    {"{\"v\":\"99999999999999999999999\"}", 0, 0, "99999999999999999999999"},
    {"{\"v\":\"18446744073709551615\"}", INT_MAX, UINT_MAX, "18446744073709551615"},
    {"{\"v\":\"12abc\"}", 0, 0, "12abc"},
    {"{\"v\":\"\"}", 0, 0, ""},
    {"{\"v\":true}", 1, 1, ""},
    {"{\"v\":false}", 0, 0, ""},
    {"{\"v\":[1]}", 0, 0, ""},
    {"{\"v\":{\"a\":1}}", 0, 0, ""},
};

// Only a missing or null value takes the default; any other value of the wrong kind gives 0 or an
// empty text. A text must be a number as a whole, so "12abc" gives 0. The text
// 18446744073709551615 still fits 64 bits and is clamped to the field's maximum, while a longer
// run of digits fails to convert and gives 0. A negative number gives 0 in an unsigned field.
TEST(ReadJsonFieldTest, EachKindReadsByItsRule)
{
    for (const FieldCase& c : kFieldCases) {
        SCOPED_TRACE(c.object);
        const QJsonValue value = ValueOf(c.object);
        // These starting values differ from the defaults and from every expected result, so a
        // field that was not written fails the checks below.
        int32_t i = -100;
        uint32_t u = 100;
        std::string t = "before";
        EXPECT_EQ(ReadJsonField(value, i, 7), c.asInt);
        EXPECT_EQ(ReadJsonField(value, u, 8u), c.asUInt);
        EXPECT_EQ(ReadJsonField(value, t, std::string("d")), c.asText);
        // ReadJsonField returns the value and also stores it in its second argument; both must
        // agree.
        EXPECT_EQ(i, c.asInt);
        EXPECT_EQ(u, c.asUInt);
        EXPECT_EQ(t, c.asText);
    }
}

TEST(ReadJsonFieldTest, WideConversionsKeepEveryDigitAndClamp)
{
    EXPECT_EQ(JsonToUInt64(ValueOf("{\"v\":1700000000123}")), 1700000000123u);
    // This is 2^53 + 1, which a double cannot hold, so the check fails if the number passes
    // through one on its way.
    EXPECT_EQ(JsonToUInt64(ValueOf("{\"v\":9007199254740993}")), 9007199254740993u);
    EXPECT_EQ(JsonToUInt64(ValueOf("{\"v\":-1}")), 0u);
    EXPECT_EQ(JsonToUInt64(ValueOf("{\"v\":1e30}")), UINT64_MAX);
    EXPECT_EQ(JsonToInt64(ValueOf("{\"v\":-1e30}")), INT64_MIN);
    // The lowest 64-bit value itself, given as text, must be read and not refused.
    EXPECT_EQ(JsonToInt64(ValueOf("{\"v\":\"-9223372036854775808\"}")), INT64_MIN);
}

// As text, numbers and booleans are spelled out, while an array or a missing value gives an empty
// text. As a boolean, a text is true unless it says false, in any letter case, or 0: even "no" is
// true. The number 0.1 is true, so it is not rounded to 0 first.
TEST(ReadJsonFieldTest, VariantTextAndBool)
{
    EXPECT_EQ(JsonToVariantText(ValueOf("{\"v\":\"k\"}")), "k");
    EXPECT_EQ(JsonToVariantText(ValueOf("{\"v\":12345}")), "12345");
    EXPECT_EQ(JsonToVariantText(ValueOf("{\"v\":1.5}")), "1.5");
    EXPECT_EQ(JsonToVariantText(ValueOf("{\"v\":false}")), "false");
    EXPECT_EQ(JsonToVariantText(ValueOf("{\"v\":[1]}")), "");
    EXPECT_EQ(JsonToVariantText(ValueOf("{}")), "");

    EXPECT_TRUE(JsonToVariantBool(ValueOf("{\"v\":\"no\"}")));
    EXPECT_TRUE(JsonToVariantBool(ValueOf("{\"v\":0.1}")));
    EXPECT_FALSE(JsonToVariantBool(ValueOf("{\"v\":\"FaLsE\"}")));
    EXPECT_FALSE(JsonToVariantBool(ValueOf("{\"v\":\"0\"}")));
    EXPECT_FALSE(JsonToVariantBool(ValueOf("{\"v\":{}}")));
}

}  // namespace
}  // namespace velqo
