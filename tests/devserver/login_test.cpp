// Logins of every seeded role through the client's request classes: the
// server recomputes the login hash from the account's password and the sent
// time stamp, takes it only near its own clock, and slows guessing down.

#include "tests/devserver/devserver_calls.h"

#include "tools/devserver/account_roles.h"

#include "libbedrock/password_hash.h"
#include "libcomms/api_post_connects.h"
#include "libcomms/struct_json_writer.h"
#include "tests/support/wait_until.h"

#include <QDateTime>
#include <QProcess>
#include <QUrlQuery>

namespace velqo::test {
namespace {

// Logs in through the client's own request classes and checks what devserver answers for right,
// wrong, stale and malformed logins. The role given to Attempt picks the endpoint and the request
// built for it, and the reply comes back parsed as one common LoginResponse. Most tests send to
// the server behind Send and use the seeded accounts; the slow-down test starts its own process
// and posts to it directly. Code 117 stands for several refusals, so tests that must tell them
// apart also check the message.
LoginResponse Attempt(int role, const std::string& account, const std::string& password,
                      const std::string& user_type)
{
    // The branch looks at the role alone, never at the account or user_type, so a caller can send
    // a staff account through the phone login, or a teacher through the staff one, to see it
    // refused.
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
        // Staff accounts come back in loginName and the others in phone, so the field to compare
        // depends on the role.
        EXPECT_EQ(IsStaffRole(account.role) ? right.data.loginName : right.data.phone, account.account);
        EXPECT_EQ(right.data.deviceType, "PC");
        EXPECT_TRUE(right.data.registerIMFlag);

        // The appended "x" makes the password wrong whatever the seeded one is, while account and
        // user type stay right. The refusal can then only come from the password.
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
    // Both calls name the same role, so a token derived from the account alone would come out
    // equal and fail here.
    EXPECT_NE(TokenOf(kRoleStudent), TokenOf(kRoleStudent));
}

TEST(DevServerLogin, TheHashIsCheckedAgainstTheSentTimeStamp)
{
    const SeedAccount& teacher = Seeded(kRoleTeacher);
    LoginRequest moved = PhoneLoginRequest(teacher.account, teacher.password, "teacher");
    // Only the stamp moves, by one second; the hash still covers the old one. A stamp of
    // 1700000000 goes out as 1700000001, far inside the ten minutes, so the refusal comes from the
    // hash and not from the clock check.
    moved.set_timestamp(std::to_string(std::stoll(moved.timestamp) + 1));
    EXPECT_EQ(Parse<LoginResponseEx>(Send<LoginConnect>(moved)).code, 117);
}

// A hash is taken only within ten minutes of the server's clock, either
// way: a launch link made long ago (or a client whose clock is far off)
// does not log in.
TEST(DevServerLogin, AHashIsTakenOnlyNearTheServersClock)
{
    const SeedAccount& teacher = Seeded(kRoleTeacher);
    // The clock is read once for the whole table. The cases at 540 and 660 seconds lie a minute
    // either side of the 600 second limit, so a slow run has that long before a case could tip
    // over.
    const int64_t now = QDateTime::currentSecsSinceEpoch();
    const struct {
        std::string stamp;
        bool taken;
    } cases[] = {
        {std::to_string(now), true},
        {std::to_string(now - 9 * 60), true},
        {std::to_string(now + 9 * 60), true},
        {std::to_string(now - 11 * 60), false},
        {std::to_string(now + 11 * 60), false},
        {"1500000000", false},
        {std::to_string(now) + "000", false},  // milliseconds are no seconds
        {"soon", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stamp);
        LoginRequest request = PhoneLoginRequest(teacher.account, teacher.password, "teacher");
        request.set_timestamp(c.stamp);
        // The hash is made anew for the case's stamp, even for "soon". With the request's original
        // hash each changed stamp would fail as a wrong password, and the table would say nothing
        // about the clock.
        request.set_password(CryptPassword(teacher.account, teacher.password, c.stamp));
        const LoginResponse reply = Parse<LoginResponseEx>(Send<LoginConnect>(request));
        EXPECT_EQ(!reply.hasError, c.taken) << reply.message;
        if (!c.taken) {
            EXPECT_EQ(reply.code, 117);
            // A wrong password gives 117 as well; only the text about the machine's own time shows
            // that the clock check refused.
            EXPECT_NE(reply.message.find("本机时间"), std::string::npos) << reply.message;
        }
    }
}

// Past a few wrong passwords an account must wait before its next attempt,
// the right password included; other accounts go on, and after the wait the
// right password is taken.
TEST(DevServerLogin, WrongPasswordsSlowTheAccountDown)
{
    DevServerProcess server;
    ASSERT_TRUE(server.Start()) << server.Log().toStdString();
    const SeedAccount& student = Seeded(kRoleStudent);
    // Each call builds a new request, so its stamp is current even after the wait. It posts to
    // this test's server by address, because Send takes no server to send to.
    const auto attempt = [&](const std::string& password) {
        const LoginRequest request = PhoneLoginRequest(student.account, password, "student");
        return Parse<LoginResponseEx>(
            HttpPostJson(server.Url("/api/user/login"), StructJsonWriter().Serialize(request))
                .body.toStdString());
    };
    // All six guesses must get the plain wrong-password answer, so the wait may begin only after
    // the sixth. The seventh attempt, with the right password, is the first to meet it.
    for (int wrong = 0; wrong < 6; ++wrong)
        EXPECT_EQ(attempt("guess").message, "密码错误") << wrong;
    const LoginResponse waiting = attempt(student.password);
    EXPECT_TRUE(waiting.hasError);
    EXPECT_EQ(waiting.code, 117);
    EXPECT_NE(waiting.message.find("秒后再试"), std::string::npos) << waiting.message;
    EXPECT_FALSE(LogInAt(server, kRoleTeacher).empty());
    // The right password is tried repeatedly until it is taken or five seconds pass. Attempts
    // refused during the wait must therefore not keep pushing its end further out.
    EXPECT_TRUE(WaitUntil([&] { return !attempt(student.password).hasError; }, 5000));
}

// The link devserver prints logs the teacher in with its hash and time
// stamp, as the client's launch does, and names the lesson it may enter.
TEST(DevServerLogin, ThePrintedLaunchLinkLogsInAndEnters)
{
    QProcess printer;
    printer.start(DevServerProcess::Program(), {QStringLiteral("--launch-link")});
    ASSERT_TRUE(printer.waitForFinished(30000));
    ASSERT_EQ(printer.exitCode(), 0);
    const QString link = QString::fromUtf8(printer.readAllStandardOutput()).trimmed();
    ASSERT_TRUE(link.startsWith(QStringLiteral("mirolan://"))) << link.toStdString();
    // The text after the scheme is itself the query, with no host or question mark before it. A
    // missing key reads as an empty string.
    const QUrlQuery query(link.mid(QStringLiteral("mirolan://").size()));
    const auto value = [&](const char* key) {
        return query.queryItemValue(QLatin1String(key)).toStdString();
    };
    EXPECT_EQ(value("user"), Seeded(kRoleTeacher).account);

    // "unused" only fills the request; the link's hash and stamp then replace what was built from
    // it. Both must be taken over together, since the hash is valid for that stamp alone.
    LoginRequest login = PhoneLoginRequest(value("user"), "unused", "teacher");
    login.set_password(value("userPwd"));
    login.set_timestamp(value("timestemp"));
    const LoginResponse reply = Parse<LoginResponseEx>(Send<LoginConnect>(login));
    ASSERT_FALSE(reply.hasError) << reply.message;
    EnterCourseRoomRequest enter;
    enter.set_token(reply.data.token);
    enter.set_courseUuid(value("courseUuid"));
    const auto entered = Parse<EnterCourseRoomResponseEx>(Send<EnterCourseRoomConnect>(enter));
    EXPECT_FALSE(entered.hasError) << entered.message;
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
    // 116 means the endpoint does not know the account, 132 that it does but the user type does
    // not fit, an empty type included. A monitor on the phone login thus gets 116, not 132. The
    // last row's empty password is still hashed into a filled field, so it gets 117 and not 400.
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
    // The field is emptied after the request is built, so no hash goes out at all. That is a
    // malformed request with code 400, unlike the hash of an empty password, which is judged and
    // gets 117.
    request.set_password("");
    const LoginResponse reply = Parse<LoginResponseEx>(Send<LoginConnect>(request));
    EXPECT_TRUE(reply.hasError);
    EXPECT_EQ(reply.code, 400);
}

}  // namespace
}  // namespace velqo::test
