/*
 * Checks how the course replies turn JSON text into records and how the course requests write
 * theirs. The list tests wrap raw JSON in an envelope, pass it to Deserialize and look at the
 * record, often one given marker values first so that untouched fields show. For the two ways of
 * reading a list, each text is read once as it is and once behind a byte order mark, and the
 * printed records are compared. The remaining tests cover a single course, the room reply, the
 * envelope-only replies and the key order of the writers.
 */
#include "libbedrock/api/course_list_records.h"
#include "libbedrock/api/course_room_records.h"
#include "libbedrock/api/fast_json_document.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace velqo {
namespace {

using ListItem = CourseListResponse::Data::ListItem;

// The data goes in as raw JSON, not as a quoted string, so a caller can give it any shape: []
// makes an array, and a text needs its own quotes.
std::string ListReply(const std::string& data)
{
    return R"({"hasError":false,"code":200,"message":"","data":)" + data + "}";
}

// One course object with the students and class type it must give. The class type is held twice
// because the same object can give a different one as a list element than when parsed alone.
struct StudentsCase {
    const char* course;
    std::vector<std::pair<uint32_t, std::string>> students;
    const char* classTypeInList;
    const char* classTypeAlone;
};

// A null or absent studentList lets channelStudentId of the course itself make the one student,
// with class type 1T1. A studentList of another kind, even the text "abc", shuts that out and
// gives 1Tn. Elements are not dropped: id -3 becomes 0, and the bare 4 becomes a student with id 0
// and no name. With neither key the two readings part: empty in a list, 1T1 alone.
const StudentsCase kStudentCases[] = {
    {R"({"studentList":null,"channelStudentId":1001,"studentName":"小明"})", {{1001, "小明"}}, "1T1", "1T1"},
    {R"({"channelStudentId":"1002"})", {{1002, ""}}, "1T1", "1T1"},
    {R"({"studentList":[]})", {}, "1Tn", "1Tn"},
    {R"({"studentList":"abc","channelStudentId":5})", {}, "1Tn", "1Tn"},
    {R"({"studentList":[{"channelStudentId":7,"studentName":"a"},{"channelStudentId":-3,"studentName":"b"},4]})",
     {{7, "a"}, {0, "b"}, {0, ""}},
     "1Tn",
     "1Tn"},
    {R"({"courseUuid":"c"})", {}, "", "1T1"},
};

TEST(CourseItemTest, StudentsAndClassType)
{
    for (const StudentsCase& c : kStudentCases) {
        SCOPED_TRACE(c.course);
        CourseListResponseEx list;
        ASSERT_TRUE(list.Deserialize(ListReply(std::string(R"({"list":[)") + c.course + "]}").c_str()));
        ASSERT_EQ(list.GetParseObject().data.list.size(), 1u);
        CourseResponseEx alone;
        ASSERT_TRUE(alone.Deserialize(c.course));

        // Both readings must give the same students, so one loop checks them; only the class type
        // is compared separately below.
        for (const ListItem& item : {list.GetParseObject().data.list[0], alone.GetParseObject()}) {
            // The size is asserted, not just expected, because the loop below indexes studentList
            // by the expected count.
            ASSERT_EQ(item.studentList.size(), c.students.size());
            for (size_t i = 0; i < c.students.size(); ++i) {
                EXPECT_EQ(item.studentList[i].channelStudentId, c.students[i].first);
                EXPECT_EQ(item.studentList[i].studentName, c.students[i].second);
            }
        }
        EXPECT_EQ(list.GetParseObject().data.list[0].classType, c.classTypeInList);
        EXPECT_EQ(alone.GetParseObject().classType, c.classTypeAlone);
    }
}

// Texts are not made from numbers (classAppraiseUuid 7 reads as empty), but numbers are made from
// texts ("11" gives 11) and rounded (12.5 gives 13, 2.6 gives 3). A missing or null courseType is
// 1. An element that is no object still takes its place in the list with default fields, so
// positions match the reply.
TEST(CourseItemTest, FieldRules)
{
    CourseListResponseEx parser;
    ASSERT_TRUE(parser.Deserialize(ListReply(R"({"list":[
        {"courseUuid":"u","courseDate":"2024-01-02","startTime":"09:00","endTime":"10:00",
         "subject":"数学","teacherName":"王","grade":"三年级","classAppraiseUuid":7,
         "channelTeacherId":"11","channelPatriarchId":12.5},
        {"courseType":"3"}, {"courseType":2.6}, {"courseType":null}, "not an object", {}]})")
                                       .c_str()));
    const auto& list = parser.GetParseObject().data.list;
    ASSERT_EQ(list.size(), 6u);
    EXPECT_EQ(list[0].courseUuid, "u");
    EXPECT_EQ(list[0].subject, "数学");
    EXPECT_EQ(list[0].grade, "三年级");
    EXPECT_EQ(list[0].classAppraiseUuid, "");
    EXPECT_EQ(list[0].channelTeacherId, 11u);
    EXPECT_EQ(list[0].channelPatriarchId, 13u);
    EXPECT_EQ(list[0].courseType, 1u);
    EXPECT_EQ(list[1].courseType, 3u);
    EXPECT_EQ(list[2].courseType, 3u);
    EXPECT_EQ(list[3].courseType, 1u);
    EXPECT_EQ(list[4].courseType, 1u);
    EXPECT_EQ(list[4].courseUuid, "");
    EXPECT_EQ(list[5].courseType, 1u);
    // Without any student key, a course in a list keeps an empty class type, as in the last row of
    // kStudentCases.
    EXPECT_EQ(list[5].classType, "");
}

// Unlike the numbers of a course, total is neither rounded, converted from text nor clamped: 2.5,
// "2" and 2147483648 each give 0, while 2147483647, the largest 32-bit value, is kept.
TEST(CourseListResponseTest, TotalIsAWhole32BitNumberOnly)
{
    struct Case {
        const char* total;
        int32_t expected;
    };
    const Case cases[] = {{"2", 2},          {"-4", -4},   {"2.5", 0},
                          {"\"2\"", 0},      {"null", 0},  {"2147483647", 2147483647},
                          {"2147483648", 0}, {"1e300", 0}, {"true", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        CourseListResponseEx parser;
        // The 99 tells a total that was written as 0 from one that was left alone.
        parser.GetParseObjectRef().data.total = 99;
        ASSERT_TRUE(parser.Deserialize(ListReply(std::string(R"({"total":)") + c.total + "}").c_str()));
        EXPECT_EQ(parser.GetParseObject().get_data().total, c.expected);
    }
    // An absent total is written as 0 as well, provided that data is an object; data of another
    // kind leaves the old total, as the next test shows.
    CourseListResponseEx missing;
    missing.GetParseObjectRef().data.total = 99;
    ASSERT_TRUE(missing.Deserialize(ListReply("{}").c_str()));
    EXPECT_EQ(missing.GetParseObject().data.total, 0);
}

// Data that is no object changes nothing, yet Deserialize still returns true. Data that is an
// object overwrites total but appends to list, so a parser used twice holds the courses of both
// replies: a and b, then c, with the total 1 of the last reply. A caller that wants only the new
// courses needs a fresh parser.
TEST(CourseListResponseTest, WrongDataShapeKeepsAndReuseAppends)
{
    CourseListResponseEx parser;
    ASSERT_TRUE(parser.Deserialize(
        ListReply(R"({"total":2,"list":[{"courseUuid":"a"},{"courseUuid":"b"}]})").c_str()));
    ASSERT_TRUE(parser.Deserialize(ListReply("[]").c_str()));
    ASSERT_TRUE(parser.Deserialize(ListReply("\"x\"").c_str()));
    EXPECT_EQ(parser.GetParseObject().data.total, 2);
    ASSERT_TRUE(parser.Deserialize(ListReply(R"({"total":1,"list":[{"courseUuid":"c"}]})").c_str()));
    const auto& list = parser.GetParseObject().data.list;
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].courseUuid, "a");
    EXPECT_EQ(list[1].courseUuid, "b");
    EXPECT_EQ(list[2].courseUuid, "c");
    EXPECT_EQ(parser.GetParseObject().data.total, 1);
}

// Here the course is the whole text, with no envelope around it. The return value tells only
// whether the text parsed: "[1]" gives true though nothing is read from it, and "{" gives false.
// The courseUuid "x" outlives all three later texts, so an absent key does not clear a field.
TEST(CourseResponseTest, BareObjectOnly)
{
    CourseResponseEx parser;
    ASSERT_TRUE(parser.Deserialize(R"({"courseUuid":"x","hasError":true})"));
    EXPECT_TRUE(parser.Deserialize("{}"));
    EXPECT_TRUE(parser.Deserialize("[1]"));
    EXPECT_EQ(parser.GetParseObject().courseUuid, "x");
    EXPECT_FALSE(parser.Deserialize("{"));
    EXPECT_EQ(parser.GetParseObject().courseUuid, "x");
    EXPECT_EQ(parser.Serialize(), "");
}

// Everything a list reply leaves in its record, one line per course.
std::string Describe(bool parsed, const CourseListResponse& r)
{
    std::ostringstream out;
    out << parsed << ' ' << r.hasError << ' ' << r.code << " [" << r.message << "] " << r.data.total << '\n';
    for (const ListItem& i : r.data.list) {
        // The bars keep empty fields visible, so a value that lands in the neighbouring field
        // changes the line.
        out << '[' << i.courseUuid << '|' << i.courseDate << '|' << i.startTime << '|' << i.endTime << '|'
            << i.subject << '|' << i.teacherName << '|' << i.classAppraiseUuid << '|' << i.grade << '|'
            << i.classType << "] " << i.courseType << ' ' << i.channelTeacherId << ' '
            << i.channelPatriarchId;
        for (const ListItem::Student& s : i.studentList)
            out << " (" << s.channelStudentId << ' ' << s.studentName << ')';
        out << '\n';
    }
    return out.str();
}

// The code -9 and message "old" are there before reading, so the description shows whether a reply
// wrote these fields or left them. A text that does not parse is described too, with 0 as its
// first character.
std::string ReadList(const std::string& text)
{
    CourseListResponseEx parser;
    parser.GetParseObjectRef().code = -9;
    parser.GetParseObjectRef().message = "old";
    const bool parsed = parser.Deserialize(text.c_str());
    return Describe(parsed, parser.GetParseObject());
}

// Puts the same raw JSON value under thirteen keys, so one value meets the text, number and
// student id rules at once: 12 gives {"courseUuid":12,"courseDate":12 and so on. The size test
// leaves out the comma before the first key, when the text is still only the opening brace.
std::string CourseWithEveryMember(const std::string& value)
{
    std::string course = "{";
    for (const char* key : {"courseUuid", "courseDate", "startTime", "endTime", "subject", "teacherName",
                            "courseType", "channelStudentId", "studentName", "channelTeacherId",
                            "classAppraiseUuid", "grade", "channelPatriarchId"})
        course += std::string(course.size() > 1 ? "," : "") + "\"" + key + "\":" + value;
    return course + "}";
}

// Depth 2 gives [[]].
std::string Nested(int depth)
{
    return std::string(size_t(depth), '[') + std::string(size_t(depth), ']');
}

// The course list is read with simdjson where that reads a reply exactly as
// Qt does, and through Qt's public JSON classes otherwise. A leading byte
// order mark always sends a text the public way (Qt skips it), so each text
// read both ways must leave the same record; `fast` says which way the text
// itself goes, so both ways are seen.
TEST(CourseListReadingTest, FastReaderAgreesWithThePublicApiReading)
{
    // In the first table the value is the JSON of one member, in the second it is a whole reply.
    struct Case {
        std::string value;
        bool fast;
    };
    const Case values[] = {
        {"12", true},
        {"12.5", true},
        {"2.5", true},
        {"-3", true},
        {"-1e20", true},
        {"1e20", true},
        {"4294967296", true},
        {"9223372036854775808", true},
        {"18446744073709551615", true},
        {"99999999999999999999999", false},  // beyond simdjson's integers; Qt reads a double
        {"1e-400", false},                   // Qt refuses the reply
        {"0.0", false},
        {"-0", true},
        {"1e-310", false},
        {"true", true},
        {"false", true},
        {"null", true},
        {"[1]", true},
        {R"({"a":1})", true},
        {R"([{"channelStudentId":7,"studentName":"a"},4,{"channelStudentId":"8"}])", true},
        {R"("12")", true},
        {R"("-12")", true},
        {R"(" 12")", true},
        {R"("99999999999999999999999")", true},
        {R"("18446744073709551615")", true},
        {R"("12abc")", true},
        {R"("")", true},
        {R"("ascii")", true},
        {u8R"("汉字😀 mixed é")", true},
        {R"("\ud83d\ude00")", true},
        {R"("\ud800x")", false},  // a lone surrogate: Qt's reading only
        {R"("\ufeffx")", false},
        {"\"\xEF\xBB\xBF"
         "bom\"",
         false},  // Qt drops this one
        {"\"\xEF\xBB\xBF\xEF\xBB\xBF\"", false},
        {"\"a\xEF\xBB\xBF\"", true},
        {"\"\xEF\xB7\x90\xEF\xBF\xBF\xF4\x8F\xBF\xBF\xC2\x80\"", true},
        {R"("汉\n字\u0000\/")", true},
        {"\"a\xff"
         "b\"",
         false},               // mended by the UTF-8 round trip
        {"\"a\x01\"", false},  // Qt takes a raw control character
        {"tru", false},
    };
    for (const Case& c : values) {
        const std::string text = ListReply(R"({"total":1,"list":[)" + CourseWithEveryMember(c.value) + "]}");
        SCOPED_TRACE(text);
        // Parse gets the text without the mark, since with it the fast way would be refused
        // whatever the value.
        EXPECT_EQ(FastJsonDocument().Parse(text.data(), text.size()), c.fast);
        // The descriptions start with the result of Deserialize, so a text such as tru must also
        // be refused or accepted alike on both ways.
        EXPECT_EQ(ReadList(text), ReadList("\xEF\xBB\xBF" + text));
    }

    const Case documents[] = {
        {R"({"data":{"list":[{"\u0063ourseUuid":"x","courseUuid":"y","courseUuid":"z"}]}})", true},
        {R"({"code":5,"code":"x","message":"a","message":7,"data":{"total":1,"total":"2",)"
         R"("list":[{"courseUuid":"a","courseUuid":5,"studentList":[],"studentList":null,"channelStudentId":3}]}})",
         true},
        {R"({"data":[],"data":{"total":3,"list":[{"courseUuid":"a"}]}})", true},
        {R"({"hasError":true,"hasError":1,"code":-2.5,"message":"m","data":null})", true},
        {R"({"code":1e300,"data":{"total":2147483648,"list":[1,"x",null,{},[]]}})", true},
        {R"({"data":{"list":{"courseUuid":"not a list"}}})", true},
        {"[]", true},
        {"  {\"data\":{\"list\":[{}]}}\r\n\t", true},
        {R"({"data":{"list":[{"courseUuid":"a","x":)" + Nested(1020) + "}]}}", true},
        {R"({"data":{"list":[{"courseUuid":"a","x":)" + Nested(1021) + "}]}}", false},
        {"{", false},
        {"", false},
        {R"({"data":{}} x)", false},
        {R"({"data":{"list":[1,]}})", false},
        {"\xEF\xBB\xBF{}", false},
    };
    for (const Case& c : documents) {
        // The nested documents are over two thousand characters long, so the trace shows only
        // their start.
        SCOPED_TRACE(c.value.substr(0, 200));
        EXPECT_EQ(FastJsonDocument().Parse(c.value.data(), c.value.size()), c.fast);
        EXPECT_EQ(ReadList(c.value), ReadList("\xEF\xBB\xBF" + c.value));
    }
    // Qt's parser leaks an object that a later key of the same name replaces,
    // so this one is compared with the record it must give.
    const std::string replaced = R"({"data":{"total":3,"list":[{"courseUuid":"a"}]},"data":[]})";
    EXPECT_TRUE(FastJsonDocument().Parse(replaced.data(), replaced.size()));
    // Read from the left: parsed, hasError false, code and message untouched, total 0 and no
    // course line. The later data, an array, wins over the earlier object, so neither its total 3
    // nor its course is read.
    EXPECT_EQ(ReadList(replaced), "1 0 -9 [old] 0\n");
}

// The fields follow different rules. A number in signallingChannelId reads as empty, while
// channelKey and signalingKey turn numbers and booleans into text. The recordId accepts digits in
// a text and gives 0 for -1, and an absent sysTime is 0.
TEST(EnterCourseRoomResponseTest, VariantConversions)
{
    EnterCourseRoomResponseEx parser;
    ASSERT_TRUE(parser.Deserialize(R"({"hasError":false,"code":200,"data":{
        "commChannelId":"c1","signallingChannelId":5,"recordId":"123",
        "channelKey":12345,"signalingKey":true}})"));
    const EnterCourseRoomResponse::Data d = parser.GetParseObject().get_data();
    EXPECT_EQ(d.commChannelId, "c1");
    EXPECT_EQ(d.signallingChannelId, "");
    EXPECT_EQ(d.recordId, 123u);
    EXPECT_EQ(d.sysTime, 0);
    EXPECT_EQ(d.channelKey, "12345");
    EXPECT_EQ(d.signalingKey, "true");

    EnterCourseRoomResponseEx big;
    // This sysTime does not fit in 32 bits, so it shows that the field is read at full width.
    ASSERT_TRUE(big.Deserialize(R"({"data":{"sysTime":1700000000123,"recordId":-1}})"));
    EXPECT_EQ(big.GetParseObject().data.sysTime, 1700000000123);
    EXPECT_EQ(big.GetParseObject().data.recordId, 0u);

    // Data that is an array leaves the earlier fields as they were, as with the course list.
    EnterCourseRoomResponseEx kept;
    kept.GetParseObjectRef().data.commChannelId = "keep";
    ASSERT_TRUE(kept.Deserialize(R"({"data":[1]})"));
    EXPECT_EQ(kept.GetParseObject().data.commChannelId, "keep");
}

TEST(CourseEnvelopeRepliesTest, FinishAndDelayReadTheEnvelope)
{
    const char* text = R"({"hasError":true,"code":500,"message":"x"})";
    FinishCourseResponseEx finish;
    DelayCourseResponseEx delay;
    EXPECT_TRUE(finish.Deserialize(text));
    EXPECT_TRUE(delay.Deserialize(text));
    EXPECT_EQ(finish.GetParseObject().code, 500);
    EXPECT_TRUE(delay.GetParseObject().hasError);
    EXPECT_EQ(delay.GetParseObject().message, "x");
}

// Supplies only Deserialize, which these tests do not need, so that the inherited Serialize can be
// run on an object.
class EnterWriter : public EnterCourseRoomRequestEx {
public:
    bool Deserialize(const char*) override { return false; }
};

class FinishWriter : public FinishCourseRequestEx {
public:
    bool Deserialize(const char*) override { return false; }
};

// The token is set first but written last, so the order of keys does not depend on the order of
// the setters. A field never set is written as an empty text, not left out, and Chinese text goes
// out as UTF-8 without escapes.
TEST(CourseRequestWriterTest, CourseUuidBeforeToken)
{
    EnterWriter enter;
    EXPECT_EQ(enter.Serialize(), R"({"courseUuid":"","token":""})");
    EnterCourseRoomRequest r;
    r.set_token("t");
    r.set_courseUuid("课");
    enter.SetParseObject(r);
    EXPECT_EQ(enter.Serialize(), R"({"courseUuid":"课","token":"t"})");

    FinishWriter finish;
    FinishCourseRequest f;
    f.set_token("t");
    f.set_courseUuid("c");
    finish.SetParseObject(f);
    EXPECT_EQ(finish.Serialize(), R"({"courseUuid":"c","token":"t"})");
}

}  // namespace
}  // namespace velqo
