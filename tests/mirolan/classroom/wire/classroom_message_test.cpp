// The envelope and payload texts: exact bytes both ways.
#include "mirolan/classroom/wire/classroom_message.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <string>
#include <vector>

namespace velqo {
namespace {

// The payload is JSON text carried as a string inside the envelope's JSON, so its line breaks and
// quotes are escaped there. The payload is indented by four spaces and ends in a line break, while
// the envelope has no white space between its members and keeps the order methodtype, methodparam,
// scaling. An empty scaling is still written.
TEST(ClassroomMessage, ClearBoardEnvelopeIsCompactWithTheIndentedPayloadEscaped)
{
    QJsonObject payload;
    payload.insert(QStringLiteral("time"), static_cast<qint64>(1234));
    const std::string methodparam = PayloadText(payload);
    EXPECT_EQ(methodparam, "{\n    \"time\": 1234\n}\n");
    EXPECT_EQ(WriteEnvelope({"08", methodparam, ""}),
              R"({"methodtype":"08","methodparam":"{\n    \"time\": 1234\n}\n","scaling":""})");
}

TEST(ClassroomMessage, PayloadKeysSortByCodeValueAndNumbersStayWhole)
{
    QJsonObject payload;
    payload.insert(QStringLiteral("time"), static_cast<qint64>(1700000000123));
    payload.insert(QStringLiteral("boardWidth"), QStringLiteral("1024"));
    // Inserted third but written first, because 'W' (0x57) comes before 'a' (0x61). The time is
    // past the 32-bit range and must come out in full digits with no exponent, and boardWidth
    // stays a quoted text.
    payload.insert(QStringLiteral("WhiteBoardWidth"), 800);
    payload.insert(QStringLiteral("authDraw"), false);
    EXPECT_EQ(PayloadText(payload),
              "{\n"
              "    \"WhiteBoardWidth\": 800,\n"
              "    \"authDraw\": false,\n"
              "    \"boardWidth\": \"1024\",\n"
              "    \"time\": 1700000000123\n"
              "}\n");
}

TEST(ClassroomMessage, ChineseTravelsAsUtf8AndControlCharactersEscaped)
{
    const std::string text = WriteEnvelope({"IM", u8"你好\t\"x\"\\\x01", ""});
    EXPECT_EQ(text, u8R"({"methodtype":"IM","methodparam":"你好\t\"x\"\\\u0001","scaling":""})");
    ClassroomMessage back;
    ASSERT_TRUE(ReadEnvelope(text, &back));
    EXPECT_EQ(back.methodparam, u8"你好\t\"x\"\\\x01");
}

// A page's drawData is written without QJsonArray; the bytes stay what
// QJsonDocument writes.
TEST(ClassroomMessage, TextArraysAreWrittenAsQJsonDocumentWritesThem)
{
    // Holds each ASCII character from 1 to 127 once, which covers the control characters, the
    // quote, the backslash and 0x7f.
    std::string every_byte;
    for (int c = 1; c < 0x80; ++c)
        every_byte += static_cast<char>(c);
    // No texts and one empty text are different arrays, so both are here. The emoji is a surrogate
    // pair in a QString but four bytes in UTF-8, which a writer working on the bytes has to pass
    // through whole.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {""},
        {"{\n    \"points\": \"1,2,3|\"\n}\n"},
        {u8"文字 😀 \"quoted\" back\\slash", "\b\f\n\r\t\x1f\x7f", every_byte, "last"},
    };
    for (const auto& texts : cases) {
        QJsonArray array;
        for (const std::string& text : texts)
            array.append(QString::fromStdString(text));
        // The expected text comes from Qt itself and not from a literal, so any difference in
        // indentation, commas or escapes shows up here.
        EXPECT_EQ(IndentedTextArray(texts),
                  QJsonDocument(array).toJson(QJsonDocument::Indented).toStdString());
    }
}

// A stroke's object is written without a QJsonObject; the bytes stay what
// QJsonDocument writes of the same members, given in any order.
TEST(ClassroomMessage, ObjectsAreWrittenAsQJsonDocumentWritesThem)
{
    std::string every_byte;
    for (int c = 1; c < 0x80; ++c)
        every_byte += static_cast<char>(c);
    struct Member {
        const char* name;
        QJsonValue value;
    };
    // The names are deliberately out of order. QJsonObject sorts its keys, so the second case has
    // to come out as selfW, time, yMax, yMin, and in the last one "Zeta" precedes "alpha".
    // 9007199254740992 is 2 to the power of 53, up to which a double holds each whole number
    // exactly.
    const std::vector<std::vector<Member>> cases = {
        {},
        {{"yMin", 0}, {"yMax", -12}, {"time", static_cast<qint64>(1700000000123)}, {"selfW", 2147483647}},
        {{"text", QString::fromUtf8(u8"文字 😀 \"quoted\" back\\slash")},
         {"points", QString::fromStdString(every_byte)},
         {"courseId", QString()}},
        {{"solid", false}, {"drawMode", QStringLiteral("01")}, {"Zeta", true}, {"alpha", 9007199254740992.0}},
    };
    for (const auto& members : cases) {
        IndentedObjectWriter writer;
        QJsonObject object;
        for (const Member& member : members) {
            object.insert(QLatin1String(member.name), member.value);
            // What is neither a truth value nor a text is taken as a number. A null or nested
            // value added to the cases would reach AddNumber as 0 and no longer match the object.
            if (member.value.isBool())
                writer.AddTruth(member.name, member.value.toBool());
            else if (member.value.isString())
                writer.AddText(member.name, member.value.toString());
            else
                writer.AddNumber(member.name, static_cast<int64_t>(member.value.toDouble()));
        }
        EXPECT_EQ(writer.Finish(), PayloadText(object));
    }
}

// A board state's drawData goes into its payload as UTF-8 text; the bytes
// stay what QJsonDocument writes with the member inserted.
TEST(ClassroomMessage, PayloadWithATextMemberIsWrittenAsQJsonDocumentWritesIt)
{
    std::string every_byte;
    for (int c = 1; c < 0x80; ++c)
        every_byte += static_cast<char>(c);
    // In key order drawData falls between boardId and note, so the member has to be placed in the
    // middle of the object, not just appended.
    QJsonObject around;
    around.insert(QStringLiteral("boardId"), QStringLiteral("board1"));
    around.insert(QStringLiteral("time"), static_cast<qint64>(60000));
    // A member whose text looks like the one to fill must stay as it is.
    around.insert(QStringLiteral("note"), QStringLiteral("\n    \"drawData\": \"\""));
    // This page is itself JSON holding JSON text. Inserted as a member it is escaped once more, so
    // its backslashes and quotes grow with each level.
    const std::string page = IndentedTextArray({"{\n    \"points\": \"1,2,3|\"\n}\n", u8"文字 😀"});
    for (const std::string& text : {std::string(), page, every_byte, std::string(u8"\"q\" \\ 你好\n")}) {
        QJsonObject whole = around;
        whole.insert(QStringLiteral("drawData"), QString::fromStdString(text));
        EXPECT_EQ(PayloadTextWith(around, "drawData", text), PayloadText(whole));
    }
    // The member stands alone, with no comma before or after it.
    EXPECT_EQ(PayloadTextWith(QJsonObject(), "drawData", "[\n]\n"), "{\n    \"drawData\": \"[\\n]\\n\"\n}\n");
}

TEST(ClassroomMessage, ReadingEnvelopes)
{
    struct Case {
        const char* text;
        bool ok;
        const char* methodtype;
        const char* methodparam;
    };
    // A scalar root is the odd case: it counts as read, with the fields left empty, while an array
    // root fails. A true result therefore does not mean that a methodtype was found.
    const Case cases[] = {
        {R"({"methodtype":"15","methodparam":"","scaling":""})", true, "15", ""},
        // Members in any order, unknown members ignored.
        {R"({"scaling":"s","methodparam":"p","extra":1,"methodtype":"09"})", true, "09", "p"},
        // Missing or non-text members stay empty.
        {R"({"methodtype":27,"methodparam":{"a":1}})", true, "", ""},
        {R"({})", true, "", ""},
        // A text is read up to its first NUL.
        {R"({"methodtype":"2\u00003","methodparam":"x"})", true, "2", "x"},
        // Not JSON, an array root, a scalar root, empty text.
        {R"({"methodtype":"15")", false, "", ""},
        {R"([{"methodtype":"15"}])", false, "", ""},
        {R"("15")", true, "", ""},
        {"", false, "", ""},
    };
    for (const Case& c : cases) {
        // Filled beforehand so that leftovers show: missing members, and a failed read as well,
        // must leave methodtype and methodparam empty instead of "old".
        ClassroomMessage message{"old", "old", "old"};
        EXPECT_EQ(ReadEnvelope(c.text, &message), c.ok) << c.text;
        EXPECT_EQ(message.methodtype, c.methodtype) << c.text;
        EXPECT_EQ(message.methodparam, c.methodparam) << c.text;
    }
}

TEST(ClassroomMessage, PayloadObjectsOnly)
{
    QJsonObject object;
    EXPECT_TRUE(ParsePayloadObject("{\"filterhook\": true}", &object));
    EXPECT_TRUE(object.value(QStringLiteral("filterhook")).toBool());
    // Stricter than reading an envelope: a bare number or text is refused here, as are null, an
    // array, cut-off JSON and empty text.
    for (const char* text : {"", "[1]", "12", "\"x\"", "{\"a\":", "null"})
        EXPECT_FALSE(ParsePayloadObject(text, &object)) << text;
}

}  // namespace
}  // namespace velqo
