/*
 * Checks how login replies are read and how a login request is written, comparing parsed fields
 * and exact output text. Reply cases mostly go through ParseData, which wraps a data fragment in a
 * successful envelope and hands back the parsed part. The request case fills a record, gives it to
 * a writer and compares the JSON. The last case prints a user record through its Meta to pin the
 * constructor's argument order.
 */
#include "libbedrock/api/login_records.h"
#include "libbedrock/api/session_records.h"
#include "tests/libbedrock/api/meta_json.h"

#include <gtest/gtest.h>

#include <string>

namespace velqo {
namespace {

// The fragment is pasted in as raw JSON, so a text value must bring its own quotes. The check is
// an EXPECT because gtest's ASSERT macros need a function that returns void.
LoginResponse::Data ParseData(const std::string& data)
{
    LoginResponseEx parser;
    const std::string text = "{\"hasError\":false,\"code\":200,\"message\":\"ok\",\"data\":" + data + "}";
    EXPECT_TRUE(parser.Deserialize(text.c_str()));
    return parser.GetParseObject().get_data();
}

// Keys missing from a data object read as empty or false. That includes registerIMFlag, which is
// true when data is no object at all.
TEST(LoginResponseTest, OnlyTokenAndUidGiven)
{
    const LoginResponse::Data d = ParseData(R"({"token":"t","agoraUid":123456789})");
    EXPECT_EQ(d.token, "t");
    EXPECT_EQ(d.agoraUid, 123456789u);
    EXPECT_EQ(d.userName, "");
    EXPECT_EQ(d.loginName, "");
    EXPECT_EQ(d.userUuid, "");
    EXPECT_FALSE(d.registerIMFlag);
    EXPECT_FALSE(d.isFirst);
}

TEST(LoginResponseTest, FieldRules)
{
    struct Case {
        const char* data;
        uint32_t agoraUid;
        bool registerIMFlag;
        bool isFirst;
        const char* loginName;
    };
    // Ids round and clamp to the uint32_t range: 12.5 gives 13, -5 gives 0 and 1e12 gives the
    // maximum. isFirst is loose, so 1 and "no" are true while "FALSE" is false, but registerIMFlag
    // needs a JSON true.
    const Case cases[] = {
        {R"({"agoraUid":"42"})", 42, false, false, ""},
        {R"({"agoraUid":12.5})", 13, false, false, ""},
        {R"({"agoraUid":-5})", 0, false, false, ""},
        {R"({"agoraUid":1e12})", UINT32_MAX, false, false, ""},
        {R"({"isFirst":1})", 0, false, true, ""},
        {R"({"isFirst":"no"})", 0, false, true, ""},
        {R"({"isFirst":"FALSE"})", 0, false, false, ""},
        {R"({"isFirst":0})", 0, false, false, ""},
        {R"({"isFirst":null})", 0, false, false, ""},
        {R"({"registerIMFlag":1})", 0, false, false, ""},
        {R"({"registerIMFlag":"true"})", 0, false, false, ""},
        {R"({"registerIMFlag":true})", 0, true, false, ""},
        {R"({"loginName":null})", 0, false, false, ""},
        {R"({"loginName":7})", 0, false, false, ""},
        {R"({"loginName":"王老师😀"})", 0, false, false, "王老师😀"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        const LoginResponse::Data d = ParseData(c.data);
        EXPECT_EQ(d.agoraUid, c.agoraUid);
        EXPECT_EQ(d.registerIMFlag, c.registerIMFlag);
        EXPECT_EQ(d.isFirst, c.isFirst);
        EXPECT_EQ(d.loginName, c.loginName);
    }
}

TEST(LoginResponseTest, DataOfAnotherShapeKeepsDefaults)
{
    for (const char* data : {"[]", "\"x\"", "null"}) {
        SCOPED_TRACE(data);
        const LoginResponse::Data d = ParseData(data);
        EXPECT_TRUE(d.registerIMFlag);
        EXPECT_EQ(d.agoraUid, 0u);
        EXPECT_EQ(d.token, "");
    }
    LoginResponseEx parser;
    // Success means that the text was a JSON object, not that the login was accepted: this error
    // reply without data still parses.
    EXPECT_TRUE(parser.Deserialize("{\"hasError\":true,\"code\":601}"));
    EXPECT_TRUE(parser.GetParseObject().data.registerIMFlag);
    EXPECT_FALSE(parser.Deserialize("not json"));
}

// The writer leaves Deserialize to a subclass.
class LoginWriter : public LoginRequestEx {
public:
    bool Deserialize(const char*) override { return false; }
};

TEST(LoginRequestTest, WritesSixSortedKeysWithoutToken)
{
    LoginRequest r;
    r.set_phone("13800000000");
    r.set_password("p\"w");
    r.set_deviceType("PC");
    r.set_userType("teacher");
    r.set_timestamp("1700000000");
    // Set to a non-empty value, so its absence from the output can't be put down to an empty
    // field.
    r.set_token("secret");
    r.set_deviceId("{guid}");
    LoginWriter writer;
    writer.SetParseObject(r);
    EXPECT_EQ(writer.Serialize(),
              R"({"deviceId":"{guid}","deviceType":"PC","password":"p\"w","phone":"13800000000",)"
              R"("timestamp":"1700000000","userType":"teacher"})");
}

// Eight texts of one type in a row: a swapped pair would go unseen by the
// compiler, so every position is checked.
TEST(UserInfoTest, ElevenValueConstructorFillsTheFieldOfEachPosition)
{
    // The texts all differ, so a swap shows in the output. 4000000000 lies above the int32_t
    // maximum of 2147483647, so a signed field would print another number.
    const UserInfo user("t", "n", "teacher", "138", "1", "uu", "PC", "dev", 4000000000u, "login", true);
    EXPECT_EQ(test::MetaJson(user), R"({"token_":"t","userName_":"n","userType_":"teacher","phone_":"138",)"
                                    R"("registerIMFlag_":"1","userUuid_":"uu","user_device_type_":"PC",)"
                                    R"("user_device_id_":"dev","agoraUid_":4000000000,"login_name_":"login",)"
                                    R"("isFirst_":true})");
}

}  // namespace
}  // namespace velqo
