// Logins through the facade against devserver: the hash the server
// recomputes from the sent time stamp, a fresh device GUID per login, the
// user type per role, and when the answer arrives.

#include "mirolan/session/user_manager.h"

#include "tests/mirolan/backend/backend_test_support.h"

#include "libbedrock/password_hash.h"
#include "libbedrock/time_stamps.h"
#include "libcomms/role_type.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace velqo::test {
namespace {

// Accepts only the form with braces and upper-case digits, anchored at both ends; a GUID in lower
// case or without braces fails.
bool IsGuid(const std::string& text)
{
    static const QRegularExpression guid(
        QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
    return guid.match(QString::fromStdString(text)).hasMatch();
}

TEST(UserTypeNameTest, RolesZeroToFourHaveTheirTypeAndOthersNone)
{
    EXPECT_EQ(GetUserTypeName(0), "teacher");
    EXPECT_EQ(GetUserTypeName(1), "student");
    EXPECT_EQ(GetUserTypeName(2), "monitor");
    EXPECT_EQ(GetUserTypeName(3), "cc");
    EXPECT_EQ(GetUserTypeName(4), "cr");
    // 5 is the first value past the named roles, and -1 and 1000 lie far outside. They must give
    // an empty name and not read past a table or fall back to another type.
    for (int role : {5, 9, 10, -1, 1000})
        EXPECT_EQ(GetUserTypeName(role), "") << role;
}

using LoginTest = BackendTest;

struct LoginCase {
    int role;          // the session's role
    // Differs from role where a row sends valid credentials under another role's user type.
    int account_role;  // whose phone and password are sent
    bool succeeds;
    // Compared in every row, so rows that succeed carry 200.
    int code;  // the server's code when refused
};

TEST_F(LoginTest, PhoneLoginPerRole)
{
    // Role 5 sends an empty user type: devserver refuses the role (132).
    const LoginCase cases[] = {{kRoleTeacher, kRoleTeacher, true, 200},
                               {kRoleStudent, kRoleStudent, true, 200},
                               {kRoleTechnicalSupport, kRoleTeacher, false, 132},
                               {kRoleStudent, kRoleTeacher, false, 132}};
    for (const LoginCase& row : cases) {
        SCOPED_TRACE(row.role);
        // ReqLogin takes no role; the user type follows the session's role, so this has to be set
        // before the request.
        UserManager::GetInstance()->SetRole(row.role);
        // Created anew for each row, so the count starts at zero, and before the request, because
        // a blocking login emits during the call.
        Received<LoginResponse> login(&BackendServer::SigReqLoginRet);
        const SeedAccount& account = Seeded(row.account_role);
        BackendServer::GetInstance()->ReqLogin(account.account, account.password, false);
        ASSERT_EQ(login.Count(), 1);
        const LoginResponse& reply = login.Last();
        EXPECT_EQ(reply.hasError, !row.succeeds) << reply.message;
        EXPECT_EQ(reply.code, row.code);
        if (row.succeeds) {
            EXPECT_EQ(reply.data.userType, GetUserTypeName(row.role));
            EXPECT_EQ(reply.data.deviceType, "PC");
            EXPECT_TRUE(IsGuid(reply.data.deviceId)) << reply.data.deviceId;
            EXPECT_EQ(UserManager::GetInstance()->GetToken(), reply.data.token);
        }
    }
}

TEST_F(LoginTest, AWrongPasswordIsRefusedAndStoresNothing)
{
    LogInAs(kRoleStudent);
    // A first login supplies a token to compare with. The receiver is created after it and so
    // counts the refused login alone.
    const std::string token = UserManager::GetInstance()->GetToken();
    Received<LoginResponse> login(&BackendServer::SigReqLoginRet);
    BackendServer::GetInstance()->ReqLogin(Seeded(kRoleStudent).account, "wrong", false);
    ASSERT_EQ(login.Count(), 1);
    EXPECT_TRUE(login.Last().hasError);
    EXPECT_EQ(login.Last().code, 117);
    EXPECT_EQ(login.Last().message, "密码错误");
    // The refused login leaves the earlier session's token in place and does not clear it.
    EXPECT_EQ(UserManager::GetInstance()->GetToken(), token);
}

TEST_F(LoginTest, EveryLoginCarriesAFreshDeviceGuid)
{
    UserManager::GetInstance()->SetRole(kRoleStudent);
    // ReqLogin and ReqLoginCRM answer through the same signal, so one receiver collects all four
    // replies in order: 0 and 1 are the phone logins, 2 and 3 the staff logins.
    Received<LoginResponse> login(&BackendServer::SigReqLoginRet);
    const SeedAccount& student = Seeded(kRoleStudent);
    BackendServer::GetInstance()->ReqLogin(student.account, student.password, false);
    BackendServer::GetInstance()->ReqLogin(student.account, student.password, false);
    const SeedAccount& monitor = Seeded(kRoleClassMonitor);
    UserManager::GetInstance()->SetRole(kRoleClassMonitor);
    BackendServer::GetInstance()->ReqLoginCRM(monitor.account, monitor.password, "monitor", false);
    BackendServer::GetInstance()->ReqLoginCRM(monitor.account, monitor.password, "monitor", false);
    // Fatal, because the indexes below would run past the end if a reply were absent.
    ASSERT_EQ(login.Count(), 4);
    for (const LoginResponse& reply : login.All()) {
        EXPECT_FALSE(reply.hasError) << reply.message;
        EXPECT_TRUE(IsGuid(reply.data.deviceId)) << reply.data.deviceId;
    }
    EXPECT_NE(login.All()[0].data.deviceId, login.All()[1].data.deviceId);
    EXPECT_NE(login.All()[2].data.deviceId, login.All()[3].data.deviceId);
}

TEST_F(LoginTest, StaffLoginOfEachStaffRole)
{
    for (int role : {kRoleClassMonitor, kRoleCourseAdviser, kRoleHeadTeacher, kRoleTechnicalSupport}) {
        SCOPED_TRACE(role);
        const LoginResponse reply = LogInAs(role);
        EXPECT_EQ(reply.data.loginName, Seeded(role).account);
        // The user mark is the account name for three of the staff roles and stays empty for
        // technical support.
        EXPECT_EQ(UserManager::GetInstance()->GetUserMark(),
                  role == kRoleTechnicalSupport ? QString() : QString::fromUtf8(Seeded(role).account));
    }
}

// A launch link's hash, made a few minutes before with its own time stamp,
// logs in; an hour old, or sent with another stamp, it does not.
TEST_F(LoginTest, AHashMadeEarlierLogsInWithItsOwnTimeStampWhileFresh)
{
    UserManager::GetInstance()->SetRole(kRoleTeacher);
    const SeedAccount& teacher = Seeded(kRoleTeacher);
    // Stamps count seconds: 300 is five minutes ago, 3600 an hour. The test fixes these two points
    // and leaves open where between them a hash expires.
    const std::string earlier = std::to_string(GetCurrentTimeStamp() - 300);
    const std::string long_ago = std::to_string(GetCurrentTimeStamp() - 3600);
    Received<LoginResponse> login(&BackendServer::SigReqLoginRet);
    BackendServer::GetInstance()->ReqLoginHashed(
        teacher.account, CryptPassword(teacher.account, teacher.password, earlier), earlier, false);
    // The hash was made with the stamp of five minutes ago but travels with the current one, so
    // the value the server recomputes differs and the login is refused.
    BackendServer::GetInstance()->ReqLoginHashed(
        teacher.account, CryptPassword(teacher.account, teacher.password, earlier), GetTimestamp(), false);
    BackendServer::GetInstance()->ReqLoginHashed(
        teacher.account, CryptPassword(teacher.account, teacher.password, long_ago), long_ago, false);
    ASSERT_EQ(login.Count(), 3);
    EXPECT_FALSE(login.All()[0].hasError) << login.All()[0].message;
    EXPECT_TRUE(login.All()[1].hasError);
    EXPECT_EQ(login.All()[1].code, 117);
    EXPECT_TRUE(login.All()[2].hasError);
    // A stale hash gives the same code as a wrong password, so a caller cannot tell the two apart
    // by it.
    EXPECT_EQ(login.All()[2].code, 117);
}

TEST_F(LoginTest, BlockingLoginHasEmittedWhenItReturnsAndAsynchronousAfter)
{
    UserManager::GetInstance()->SetRole(kRoleStudent);
    const SeedAccount& student = Seeded(kRoleStudent);
    Received<LoginResponse> login(&BackendServer::SigReqLoginRet);

    // The last argument selects the mode: false blocks until the answer has been emitted, true
    // returns at once. In the second case the returned true says nothing yet about the login's
    // success.
    EXPECT_TRUE(BackendServer::GetInstance()->ReqLogin(student.account, student.password, false));
    EXPECT_EQ(login.Count(), 1);

    // The answer comes from a worker thread, queued to this one: nothing can
    // have arrived before the call returns and this thread looks again.
    EXPECT_TRUE(BackendServer::GetInstance()->ReqLogin(student.account, student.password, true));
    EXPECT_EQ(login.Count(), 1);
    // The count goes on from the blocking login, so the asynchronous answer is the second one.
    ASSERT_TRUE(login.WaitFor(2));
    EXPECT_FALSE(login.Last().hasError) << login.Last().message;
    EXPECT_EQ(UserManager::GetInstance()->GetToken(), login.Last().data.token);
}

TEST_F(LoginTest, OnlyATeachersLoginAsksForTheCoursewareList)
{
    const QString list_path = "/api/courseware/list";
    // Requests are compared with this starting count, so entries already in the server's log do
    // not matter.
    const int before = RequestsTo(list_path);
    LogInAs(kRoleStudent);
    LogInAs(kRoleClassMonitor);
    // The server's log lags its answers a little.
    WaitUntil([&] { return false; }, 100);
    EXPECT_EQ(RequestsTo(list_path), before);

    // Created before the login, so that a list answer arriving early is not missed.
    Received<CoursewareListResponse> coursewares(&BackendServer::SigReqCoursewareListRet);
    LogInAs(kRoleTeacher);
    ASSERT_TRUE(coursewares.WaitFor(1));
    EXPECT_FALSE(coursewares.Last().hasError) << coursewares.Last().message;
    ASSERT_TRUE(WaitUntil([&] { return RequestsTo(list_path) == before + 1; }));
    // The condition is never true, so this waits the full 200 ms and gives a surplus second
    // request time to appear in the log. The wait above ends as soon as the first one is there.
    WaitUntil([&] { return false; }, 200);
    EXPECT_EQ(RequestsTo(list_path), before + 1);
    EXPECT_EQ(coursewares.Count(), 1);

    std::vector<Courseware> stored;
    UserManager::GetInstance()->GetCoursewareList(stored);
    EXPECT_EQ(stored.size(), coursewares.Last().data.size());
    // Guards the size comparison, which two empty lists would also pass.
    EXPECT_FALSE(stored.empty());
}

}  // namespace
}  // namespace velqo::test
