// The server's own pieces, in process: the course items the list replies
// carry (read back by the client's parser), lesson keys, upload names and
// lesson-zone times.

#include "tools/devserver/lesson_access.h"
#include "tools/devserver/server_clock.h"
#include "tools/devserver/upload_names.h"
#include "tools/devserver/wire_records.h"

#include "tools/devserver/api_reply.h"

#include "libbedrock/api/course_list_records.h"

#include <gtest/gtest.h>

#include <set>

namespace velqo {
namespace {

// Sends the items through the server's Reply and hands the body to the client's parser, so a field
// the two sides spell or type differently comes out as a wrong value in the caller. A failed parse
// is only recorded, because a gtest ASSERT cannot be used in a function that returns a value;
// callers therefore check the list size before they index.
CourseListResponse ReadBack(const std::vector<CourseItemWire>& items)
{
    WireReply<CourseListWire> reply;
    reply.data.total = static_cast<int32_t>(items.size());
    reply.data.list = items;
    CourseListResponseEx parser;
    EXPECT_TRUE(parser.Deserialize(Reply(reply).body.c_str()));
    return parser.GetParseObject();
}

TEST(DevServerWire, OneToOneAndOneToManyCoursesReadBackAsTheirKind)
{
    CourseItemWire one;
    one.item.courseUuid = "c1";
    one.item.startTime = "09:00";
    one.item.channelTeacherId = 7;
    one.item.channelPatriarchId = 9;
    one.item.courseType = 1;
    one.channelStudentId = 8;
    one.studentName = "李小明";
    CourseItemWire many;
    many.item.courseUuid = "c2";
    // Filling studentList is what makes this the one-to-many kind; the item above leaves it unset
    // and carries its one student in its own two fields.
    many.studentList = std::vector<StudentWire>{{11, "甲"}, {12, "乙"}};
    CourseItemWire none;  // a one-to-many course nobody joined yet
    none.item.courseUuid = "c3";
    // Sets the list to a present but empty one. Left unset, the item would read back as "1T1" and
    // not as "1Tn" with no students.
    none.studentList.emplace();

    const CourseListResponse list = ReadBack({one, many, none});
    ASSERT_EQ(list.data.list.size(), 3u);
    const auto& a = list.data.list[0];
    EXPECT_EQ(a.classType, "1T1");
    // The parser turns the single student's two fields into a list of one, so client code can walk
    // studentList for both kinds.
    ASSERT_EQ(a.studentList.size(), 1u);
    EXPECT_EQ(a.studentList[0].channelStudentId, 8u);
    EXPECT_EQ(a.studentList[0].studentName, "李小明");
    EXPECT_EQ(a.channelTeacherId, 7u);
    EXPECT_EQ(a.channelPatriarchId, 9u);
    EXPECT_EQ(a.startTime, "09:00");
    const auto& b = list.data.list[1];
    EXPECT_EQ(b.classType, "1Tn");
    ASSERT_EQ(b.studentList.size(), 2u);
    EXPECT_EQ(b.studentList[1].studentName, "乙");
    EXPECT_EQ(list.data.list[2].classType, "1Tn");
    EXPECT_TRUE(list.data.list[2].studentList.empty());
}

TEST(DevServerWire, LessonKeysBelongToOneDataFolderAndOneAccount)
{
    const LessonAccessIssuer issuer("secret-a");
    // A second issuer with the same secret must give the same key, so keys depend on the secret
    // and the arguments, not on the object.
    const LessonAccessIssuer same("secret-a");
    const LessonAccessIssuer other("secret-b");
    EXPECT_EQ(issuer.SignalingKey(10001), same.SignalingKey(10001));
    EXPECT_NE(issuer.SignalingKey(10001), other.SignalingKey(10001));
    // The set drops duplicates, so a size of five proves that all five keys differ: two accounts'
    // signaling keys, and channel keys that change with the channel or with the account alone.
    std::set<std::string> keys{issuer.SignalingKey(10001), issuer.SignalingKey(20001),
                               issuer.ChannelKey("av-c1", 10001), issuer.ChannelKey("av-c2", 10001),
                               issuer.ChannelKey("av-c1", 20001)};
    EXPECT_EQ(keys.size(), 5u);
    for (const std::string& key : keys)
        EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos);

    // Issue must agree with the single-key calls: the channel key is made for "av-c1", the
    // prefixed name, not for the bare course id "c1".
    const LessonAccess access = issuer.Issue("c1", 10001, {10001, 20001});
    EXPECT_EQ(access.comm_channel, "av-c1");
    EXPECT_EQ(access.signalling_channel, "sig-c1");
    EXPECT_EQ(access.signaling_key, issuer.SignalingKey(10001));
    EXPECT_EQ(access.channel_key, issuer.ChannelKey("av-c1", 10001));
    EXPECT_EQ(access.member_uids, (std::vector<uint32_t>{10001, 20001}));
    EXPECT_NE(LessonAccessIssuer::NewSecret(), LessonAccessIssuer::NewSecret());
}

TEST(DevServerWire, UploadNamesAreOneSafeComponent)
{
    const struct {
        std::string given;
        std::string kept;
    } cases[] = {
        {"课件.pdf", "课件.pdf"},
        {"/home/user/docs/a.pptx", "a.pptx"},
        {"C:\\Users\\me\\b.docx", "b.docx"},
        {"../../etc/passwd", "passwd"},
        {"..", "fallback"},
        {"", "fallback"},
        {"a/..", "fallback"},
        {"x..y.pdf", "x__y.pdf"},
        {"c:d.pdf", "c_d.pdf"},
        {std::string(200, 'n') + ".pdf", std::string(116, 'n') + ".pdf"},
    };
    // Both slash kinds end a folder part, and a last part of ".." or nothing gives the fallback.
    // The long name has 204 characters and is kept as 116 + 4 = 120, cut from the stem so the
    // extension survives.
    for (const auto& c : cases)
        EXPECT_EQ(SafeUploadName(c.given, "fallback"), c.kept) << c.given;
}

TEST(DevServerWire, LessonTimesAreInUtcPlusEight)
{
    // 2024-03-01 16:30:00 UTC is 2024-03-02 00:30 in the lesson zone.
    const int64_t moment = 1709310600;
    // Adding eight hours to 16:30 gives 24:30, which must move the date on as well as the clock.
    EXPECT_EQ(LessonDate(moment), "2024-03-02");
    EXPECT_EQ(LessonClock(moment), "00:30");
    EXPECT_EQ(LessonMoment("2024-03-02", "00:30"), moment);
    EXPECT_EQ(LessonMoment("2024-03-02", "00:30:15"), moment + 15);
    // Text that does not fit gives -1: here the colon is missing, below it the date is not one.
    EXPECT_EQ(LessonMoment("2024-03-02", "0030"), -1);
    EXPECT_EQ(LessonMoment("soon", "00:30"), -1);
    const ServerClock pinned(moment);
    EXPECT_LE(pinned.NowSeconds() - moment, 1);
}

}  // namespace
}  // namespace velqo
