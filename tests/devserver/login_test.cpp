// Logins of every seeded role through the client's request classes: the
// server recomputes the login hash from the account's password and the sent
// time stamp.

#include "tests/devserver/devserver_calls.h"

#include "tools/devserver/account_roles.h"

#include "libbedrock/password_hash.h"
#include "libcomms/api_post_connects.h"

namespace velqo::test {
namespace {

LoginResponse Attempt(int role, const std::string& account, const std::string& password,
                      const std::string& user_type)
{
    if (IsStaffRole(role))
        return Parse<LoginResponseEx>(Send<LoginConnectCRM>(StaffLoginRequest(account, password, user_type)));
    return Parse<LoginResponseEx>(Send<LoginConnect>(PhoneLoginRequest(account, password, user_type)));
}

TEST(DevServerLogin, EveryRoleWithItsPasswordAndWithAWrongOne)
{
    for (const SeedAccount& account : SeedData::Accounts()) {
        SCOPED_TRACE(account.account);
        const LoginResponse right =
            Attempt(account.role, account.account, account.password, RoleName(account.role));
        EXPECT_FALSE(right.hasError);
        EXPECT_EQ(right.code, 200);
        EXPECT_EQ(right.data.token.size(), 32u);
        EXPECT_EQ(right.data.userName, account.name);
        EXPECT_EQ(right.data.userType, RoleName(account.role));
        EXPECT_EQ(right.data.userUuid, account.uuid);
        EXPECT_EQ(right.data.agoraUid, account.agora_uid);
        EXPECT_EQ(IsStaffRole(account.role) ? right.data.loginName : right.data.phone, account.account);
        EXPECT_EQ(right.data.deviceType, "PC");
        EXPECT_TRUE(right.data.registerIMFlag);

        const LoginResponse wrong = Attempt(account.role, account.account,
                                            std::string(account.password) + "x", RoleName(account.role));
        EXPECT_TRUE(wrong.hasError);
        EXPECT_EQ(wrong.code, 117);
        EXPECT_EQ(wrong.message, "密码错误");
        EXPECT_TRUE(wrong.data.token.empty());
    }
}

TEST(DevServerLogin, TwoLoginsGetTwoTokens)
{
    EXPECT_NE(TokenOf(kRoleStudent), TokenOf(kRoleStudent));
}

TEST(DevServerLogin, TheHashIsCheckedAgainstTheSentTimeStamp)
{
    const SeedAccount& teacher = Seeded(kRoleTeacher);
    LoginRequest moved = PhoneLoginRequest(teacher.account, teacher.password, "teacher");
    moved.set_timestamp(std::to_string(std::stoll(moved.timestamp) + 1));
    EXPECT_EQ(Parse<LoginResponseEx>(Send<LoginConnect>(moved)).code, 117);

    // A hash made long ago with its own time stamp (a launch link) is good.
    LoginRequest old = moved;
    old.set_timestamp("1500000000");
    old.set_password(CryptPassword(teacher.account, teacher.password, "1500000000"));
    EXPECT_FALSE(Parse<LoginResponseEx>(Send<LoginConnect>(old)).hasError);
}

TEST(DevServerLogin, UnknownAccountsAndForeignRolesAreRefusedWithTheirCodes)
{
    const SeedAccount& teacher = Seeded(kRoleTeacher);
    const SeedAccount& monitor = Seeded(kRoleClassMonitor);
    struct Case {
        int role;
        std::string account;
        std::string password;
        std::string user_type;
        int code;
    };
    const Case cases[] = {
        {kRoleTeacher, "13000000000", "teacher123", "teacher", 116},
        {kRoleTeacher, teacher.account, teacher.password, "student", 132},
        {kRoleTeacher, teacher.account, teacher.password, "", 132},
        {kRoleTeacher, monitor.account, monitor.password, "monitor", 116},  // staff by the phone login
        {kRoleClassMonitor, teacher.account, teacher.password, "teacher", 116},
        {kRoleClassMonitor, monitor.account, monitor.password, "cc", 132},
        {kRoleClassMonitor, monitor.account, monitor.password, "MONITOR", 200},  // the older window's codes
        {kRoleTeacher, teacher.account, "", "teacher", 117},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.account + " as " + c.user_type);
        const LoginResponse reply = Attempt(c.role, c.account, c.password, c.user_type);
        EXPECT_EQ(reply.code, c.code) << reply.message;
        EXPECT_EQ(reply.hasError, c.code != 200);
    }
}

TEST(DevServerLogin, AnEmptyPasswordFieldIsABadRequest)
{
    LoginRequest request = PhoneLoginRequest(Seeded(kRoleTeacher).account, "teacher123", "teacher");
    request.set_password("");
    const LoginResponse reply = Parse<LoginResponseEx>(Send<LoginConnect>(request));
    EXPECT_TRUE(reply.hasError);
    EXPECT_EQ(reply.code, 400);
}

}  // namespace
}  // namespace velqo::test
