/*
 * Checks the two replies that name the members of a classroom, one with bare ids and one with id
 * and name pairs, and the copying of the record that gathers classroom data. Both parsers are
 * reused for several replies in a row, because what a new reply does to values already held is the
 * main point. The rules differ: id lists are replaced, while user lists grow.
 */
#include "libbedrock/api/classroom_records.h"
#include "libbedrock/api/member_records.h"

#include <gtest/gtest.h>

#include <vector>

namespace velqo {
namespace {

TEST(AllAgoraUidResponseTest, IdsAndLists)
{
    AllAgoraUidResponseEx parser;
    // Old values are planted first, so that a field the parser leaves alone can be told from one
    // it resets.
    ClassroomAllAgoraUid::Data before;
    before.techAgoraUid = 77;
    before.qcAgoraUidList = {9, 9};
    before.tsAgoraUidList = {8};
    parser.GetParseObjectRef().set_data(before);
    ASSERT_TRUE(parser.Deserialize(R"({"hasError":false,"code":200,"data":{
        "teaAgoraUid":1,"stuAgoraUid":"2","patAgoraUid":3.5,"ccAgoraUid":null,"crAgoraUid":-1,
        "tsAgoraUidList":[1,"2",null,3.5,-8,"x"],"qcAgoraUidList":null}})"));
    const ClassroomAllAgoraUid::Data d = parser.GetParseObject().get_data();
    EXPECT_EQ(d.teaAgoraUid, 1u);
    EXPECT_EQ(d.stuAgoraUid, 2u);
    EXPECT_EQ(d.patAgoraUid, 4u);
    EXPECT_EQ(d.ccAgoraUid, 0u);
    EXPECT_EQ(d.crAgoraUid, 0u);
    // The reply has no techAgoraUid, so the planted 77 survives; a missing id is not reset to 0.
    EXPECT_EQ(d.techAgoraUid, 77u);
    // An unusable element becomes 0 and keeps its place, so six elements in give six out: null, -8
    // and "x" turn into 0, and 3.5 rounds to 4.
    EXPECT_EQ(d.tsAgoraUidList, (std::vector<uint32_t>{1, 2, 0, 4, 0, 0}));
    EXPECT_TRUE(d.qcAgoraUidList.empty());

    // A missing list empties too; a data array changes nothing.
    ASSERT_TRUE(parser.Deserialize(R"({"data":{"qcAgoraUidList":[5]}})"));
    EXPECT_TRUE(parser.GetParseObject().data.tsAgoraUidList.empty());
    EXPECT_EQ(parser.GetParseObject().data.qcAgoraUidList, (std::vector<uint32_t>{5}));
    ASSERT_TRUE(parser.Deserialize(R"({"data":[1]})"));
    EXPECT_EQ(parser.GetParseObject().data.qcAgoraUidList, (std::vector<uint32_t>{5}));
}

TEST(AllAgoraUserResponseTest, MembersAndAppendedLists)
{
    AllAgoraUserResponseEx parser;
    ASSERT_TRUE(parser.Deserialize(R"({"hasError":false,"code":200,"data":{
        "teaUser":{"agoraUid":1,"name":"王老师"},"stuUser":{"agoraUid":"2","name":"小明"},
        "patUser":{"agoraUid":3,"name":null},"ccUser":"x",
        "technicalAssistance":{"agoraUid":6,"name":"技术"},
        "tsUserList":[{"agoraUid":10,"name":"t1"},{"agoraUid":11,"name":"t2"}],
        "qcUserList":[{"agoraUid":20,"name":"q1"}]}})"));
    const ClassroomAllAgoraUser users = parser.GetParseObject().get_data();
    EXPECT_EQ(users.get_teacher().agoraUid, 1u);
    EXPECT_EQ(users.get_teacher().name, "王老师");
    EXPECT_EQ(users.get_student().agoraUid, 2u);
    EXPECT_EQ(users.get_parent().agoraUid, 3u);
    EXPECT_EQ(users.get_parent().name, "");
    EXPECT_EQ(users.get_cc().agoraUid, 0u);
    EXPECT_EQ(users.get_cr().agoraUid, 0u);
    EXPECT_EQ(users.get_cr().name, "");
    EXPECT_EQ(users.get_technical().name, "技术");
    ASSERT_EQ(users.tsUserList.size(), 2u);
    EXPECT_EQ(users.tsUserList[1].name, "t2");
    ASSERT_EQ(users.qcUserList.size(), 1u);

    // The second reply appends: 2 held users plus 2 new ones make 4, with the bare 5 stored as a
    // default user. An object in place of qcUserList adds nothing.
    ASSERT_TRUE(parser.Deserialize(R"({"data":{"tsUserList":[{"agoraUid":12,"name":"t3"},5],
        "qcUserList":{"agoraUid":1}}})"));
    const ClassroomAllAgoraUser again = parser.GetParseObject().data;
    ASSERT_EQ(again.tsUserList.size(), 4u);
    EXPECT_EQ(again.tsUserList[2].agoraUid, 12u);
    EXPECT_EQ(again.tsUserList[3].agoraUid, 0u);
    EXPECT_EQ(again.qcUserList.size(), 1u);
    // Single users are not kept like the lists: this reply has no teaUser, so the teacher from the
    // first one is reset.
    EXPECT_EQ(again.get_teacher().agoraUid, 0u);

    ASSERT_TRUE(parser.Deserialize(R"({"data":[]})"));
    EXPECT_EQ(parser.GetParseObject().data.tsUserList.size(), 4u);
}

// One value is planted in each of the four parts, so a part left out of the copy would show up as
// its default.
TEST(ClassRoomModuleInfoTest, CopiesEveryPart)
{
    ClassRoomModuleInfo info;
    info.recordId_ = "42";
    info.course_.studentList.emplace_back(5u, "s");
    info.agoraUids_.tsAgoraUidList = {1, 2};
    info.agoraUsers_.set_cc(ClassroomAllAgoraUser::AgoraUser(3, "cc"));
    const ClassRoomModuleInfo copy = info;
    EXPECT_EQ(copy.recordId_, "42");
    ASSERT_EQ(copy.course_.studentList.size(), 1u);
    EXPECT_EQ(copy.course_.studentList[0].studentName, "s");
    EXPECT_EQ(copy.agoraUids_.tsAgoraUidList.size(), 2u);
    EXPECT_EQ(copy.agoraUsers_.get_cc().name, "cc");
}

}  // namespace
}  // namespace velqo
