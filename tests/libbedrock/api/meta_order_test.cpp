/*
 * Pins the key order and the key set that records expose through Meta, for requests, list items
 * and nested replies. Records are filled, turned into compact JSON by MetaJson or into a key list
 * by MetaKeys, and compared with exact expected values. Since both helpers walk the tuple in
 * order, moving, adding or dropping a pair in one of these Meta functions makes a comparison fail.
 */
#include "libbedrock/api/course_list_records.h"
#include "libbedrock/api/course_room_records.h"
#include "libbedrock/api/courseware_replies.h"
#include "libbedrock/api/device_report_records.h"
#include "libbedrock/api/feedback_records.h"
#include "libbedrock/api/login_records.h"
#include "libbedrock/api/member_records.h"
#include "tests/libbedrock/api/meta_json.h"

#include <gtest/gtest.h>

namespace velqo {
namespace {

using test::MetaJson;
using test::MetaKeys;

// The setters run in another order than the keys come out: star is set second but written fourth,
// so the order comes from Meta and not from the calls.
TEST(MetaOrderTest, StudentCommentWritesStarAfterRemarkAndToken)
{
    StudentCommentRequest r;
    r.set_courseUuid("c");
    r.set_star("5");
    r.set_remark("好");
    r.set_classAppraiseStarUuids("a,b");
    r.set_token("t");
    EXPECT_EQ(MetaJson(r),
              R"({"courseUuid":"c","remark":"好","token":"t","star":"5","classAppraiseStarUuids":"a,b"})");
}

// Thirteen fields are set and ten are written. studentList, channelPatriarchId and classType get
// values on purpose, so that their absence from the text shows they are not part of Meta.
TEST(MetaOrderTest, CourseItemWritesItsTenKeys)
{
    CourseListResponse::Data::ListItem item;
    item.courseUuid = "u";
    item.courseDate = "d";
    item.startTime = "s";
    item.endTime = "e";
    item.subject = "数学";
    item.teacherName = "王";
    item.courseType = 2;
    item.studentList.emplace_back(1u, "not written");
    item.channelTeacherId = 4000000000u;
    item.classAppraiseUuid = "a";
    item.grade = "g";
    item.channelPatriarchId = 9;
    item.classType = "1T1";
    EXPECT_EQ(MetaJson(item),
              R"({"courseUuid":"u","courseDate":"d","startTime":"s","endTime":"e",)"
              R"("channelTeacherId":4000000000,"subject":"数学","teacherName":"王","grade":"g",)"
              R"("classAppraiseUuid":"a","courseType":2})");
}

// A nested record is written as an object inside its parent, through the same helper. Fields left
// unset still appear: width and height as 0, users as an id of 0 with an empty name, and an empty
// list as [].
TEST(MetaOrderTest, NestedReplyRecordsWriteEnvelopeThenData)
{
    CoursewareImgResponse r;
    r.hasError = true;
    r.code = 602;
    r.message = "m";
    r.data.coursewareUrl = "u";
    r.data.coursewarePath = "p";
    r.data.courseware_id = "c";
    EXPECT_EQ(MetaJson(r), R"({"hasError":true,"code":602,"message":"m","data":{"coursewareUrl":"u",)"
                           R"("coursewarePath":"p","width":0,"height":0,"courseware_id":"c"}})");

    AllAgoraUserInfoResponse users;
    users.data.tsUserList.emplace_back(7u, "t");
    EXPECT_EQ(MetaJson(users.data),
              R"({"teaUser":{"agoraUid":0,"name":""},"stuUser":{"agoraUid":0,"name":""},)"
              R"("patUser":{"agoraUid":0,"name":""},"ccUser":{"agoraUid":0,"name":""},)"
              R"("crUser":{"agoraUid":0,"name":""},"technicalAssistance":{"agoraUid":0,"name":""},)"
              R"("tsUserList":[{"agoraUid":7,"name":"t"}],"qcUserList":[]})");
}

TEST(MetaOrderTest, KeysOfLongRecordsAndBothOverloads)
{
    SaveDeviceInfoRequest device;
    const auto keys = MetaKeys(device.Meta());
    // The order counts as well as the names, because the vectors are compared position by
    // position. A new field needs its key here at the place it has in the tuple.
    const std::vector<std::string> expected = {"token",
                                               "computerModel",
                                               "operationSystem",
                                               "processor",
                                               "motherboard",
                                               "ram",
                                               "hardDisk",
                                               "graphicsCard",
                                               "monitor",
                                               "opticalDrive",
                                               "soundCard",
                                               "networkCard",
                                               "battery",
                                               "systemVersion",
                                               "computerName",
                                               "systemInstallationDate",
                                               "systemStartupTime",
                                               "manufacturer",
                                               "systemLanguage",
                                               "systemStructure",
                                               "ipAddress",
                                               "macAddress",
                                               "microphoneEquipment",
                                               "speakerEquipment",
                                               "cameraEquipment",
                                               "tabletDevice"};
    EXPECT_EQ(keys, expected);
    // The const reference picks the const overload of Meta, which must list the same keys in the
    // same order as the non-const one.
    const SaveDeviceInfoRequest& constDevice = device;
    EXPECT_EQ(MetaKeys(constDevice.Meta()), expected);

    // The non-const pairs reach the fields themselves.
    std::get<25>(device.Meta()).second = "none";
    // Meta returns a temporary tuple, so the write can reach the record only if the pair holds a
    // reference. Index 25 is the last of the 26 keys; a new pair placed before it would shift the
    // index.
    EXPECT_EQ(device.tabletDevice, "none");

    DelayCourseRequest delay;
    // The number is written without quotes, and the two texts that were never set are still sent
    // as empty strings.
    delay.set_overtime(15);
    EXPECT_EQ(MetaJson(delay), R"({"token":"","courseUuid":"","overtime":15})");
}

}  // namespace
}  // namespace velqo
