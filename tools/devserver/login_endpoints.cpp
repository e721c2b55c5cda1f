// The two login calls: teachers and students by phone number, staff by
// login name. The password arrives as the login hash of the account, the
// password and the request's time stamp; the server recomputes it. A hash
// is good only near the moment it was made (a launch link's hash would
// otherwise log in for ever), and failed logins slow the next ones down.

#include "tools/devserver/account_roles.h"
#include "tools/devserver/caller_checks.h"
#include "tools/devserver/endpoint_groups.h"

#include "libbedrock/api/login_records.h"
#include "libbedrock/password_hash.h"

#include <QString>
#include <QUuid>

#include <cstdlib>

namespace velqo {

namespace {

struct LoginAttempt {
    std::string account;  // phone or login name, as sent
    std::string password;
    std::string user_type;
    std::string timestamp;
    std::string device_type;
    std::string device_id;
};

// How far a login's time stamp may lie from the machine's clock, either way.
constexpr int64_t kStampWindowSeconds = 10 * 60;

HttpAnswer Refusal(int32_t code, const std::string& message)
{
    return ErrorReply(code, message);
}

// Seconds since 1970 as decimal text, within the window of now.
bool FreshStamp(const std::string& timestamp)
{
    bool ok = false;
    const qlonglong stamp = QString::fromStdString(timestamp).toLongLong(&ok);
    return ok && std::llabs(stamp - ServerClock::RealSeconds()) <= kStampWindowSeconds;
}

// The check a backend makes: the account exists, has the role asked for,
// and the hash matches the one made from its password and the sent time
// stamp. guessed: the refusal is a failed guess (no such account, a wrong
// password), not a right password for another role.
std::optional<HttpAnswer> CheckAttempt(const std::optional<AccountRow>& account, const LoginAttempt& attempt,
                                       bool staff, bool& guessed)
{
    guessed = true;
    if (!account || IsStaffRole(account->role) != staff)
        return Refusal(api_code::kAccountNotFound, "账号不存在");
    if (CryptPassword(attempt.account, account->password, attempt.timestamp) != attempt.password)
        return Refusal(api_code::kWrongPassword, "密码错误");
    guessed = false;
    if (RoleOfName(attempt.user_type) != account->role)
        return Refusal(api_code::kRoleMismatch, "账号角色不匹配");
    return std::nullopt;
}

HttpAnswer Welcome(ServerContext& context, const AccountRow& account, const LoginAttempt& attempt)
{
    const std::string token = QUuid::createUuid().toString(QUuid::Id128).toStdString();
    context.store.AddSession(token, account.uuid, attempt.device_type, attempt.device_id,
                             context.clock.NowMs());
    LoginResponse reply;
    reply.data.token = token;
    reply.data.userName = account.name;
    reply.data.loginName = account.login_name;
    reply.data.userType = RoleName(account.role);
    reply.data.phone = account.phone;
    reply.data.deviceType = attempt.device_type;
    reply.data.deviceId = attempt.device_id;
    reply.data.registerIMFlag = true;
    reply.data.userUuid = account.uuid;
    reply.data.agoraUid = account.agora_uid;
    reply.data.isFirst = context.store.CountLogin(account.uuid);
    return Reply(reply);
}

HttpAnswer LogIn(ServerContext& context, const LoginAttempt& attempt, bool staff, const std::string& peer)
{
    HttpAnswer refusal;
    if (!Required(attempt.account, staff ? "loginName" : "phone", refusal) ||
        !Required(attempt.password, "password", refusal) ||
        !Required(attempt.timestamp, "timestamp", refusal))
        return refusal;
    // Code 117: the login windows show its message as it is, on a line of
    // about fourteen characters.
    const auto wait = context.throttle.Wait(attempt.account, peer);
    if (wait.count() > 0)
        return Refusal(api_code::kWrongPassword,
                       "登录过于频繁，请" + std::to_string(wait.count()) + "秒后再试");
    if (!FreshStamp(attempt.timestamp))
        return Refusal(api_code::kWrongPassword, "本机时间有误，请校准后登录");
    const auto account = staff ? context.store.AccountByLoginName(attempt.account)
                               : context.store.AccountByPhone(attempt.account);
    bool guessed = false;
    if (auto refused = CheckAttempt(account, attempt, staff, guessed)) {
        if (guessed)
            context.throttle.Failed(attempt.account, peer);
        return *refused;
    }
    context.throttle.Succeeded(attempt.account, peer);
    return Welcome(context, *account, attempt);
}

template <typename Request>
LoginAttempt AttemptOf(const Request& request, const std::string& account)
{
    return LoginAttempt{account,           request.password,   request.userType,
                        request.timestamp, request.deviceType, request.deviceId};
}

HttpAnswer PhoneLogin(ServerContext& context, const ApiRequest& request)
{
    LoginRequest body;
    if (const auto error = request.ReadJson(body))
        return BadRequest(*error);
    return LogIn(context, AttemptOf(body, body.phone), false, request.Peer());
}

HttpAnswer StaffLogin(ServerContext& context, const ApiRequest& request)
{
    LoginRequestCRM body;
    if (const auto error = request.ReadJson(body))
        return BadRequest(*error);
    return LogIn(context, AttemptOf(body, body.loginName), true, request.Peer());
}

}  // namespace

void AddLoginEndpoints(RouteTable& routes)
{
    routes.Add(UrlConfigurator::req_login, PhoneLogin);
    routes.Add(UrlConfigurator::req_crm_login, StaffLogin);
}

}  // namespace velqo
