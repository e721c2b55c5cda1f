/*
 * Logs a seeded account in on a devserver and takes it into a course room, each step being one
 * JSON post. The endpoint table supplies the path, the seed data the account for a role, and the
 * role decides between the phone form and the staff form of the login. Entering starts with a
 * login of its own, whose token goes into the second request.
 */
#include "tests/support/dev_server_admission.h"

#include "tools/devserver/account_roles.h"
#include "tools/devserver/endpoint_table.h"
#include "tools/devserver/seed_data.h"

#include "libbedrock/password_hash.h"
#include "libbedrock/time_stamps.h"
#include "libcomms/network_exchange.h"
#include "libcomms/struct_json_writer.h"

#include <QUrl>

namespace velqo::test {

namespace {

QByteArray PostTo(const QString& base_url, UrlConfigurator::Url key, const std::string& body)
{
    // The entry is used at once, so key has to be one that the table holds.
    const QString path = QString::fromStdString(FindEndpoint(key)->path);
    return NetworkExchange::PostJson(QUrl(base_url + path), QByteArray::fromStdString(body)).body;
}

}  // namespace

LoginRequest PhoneLoginRequest(const std::string& phone, const std::string& password,
                               const std::string& user_type)
{
    // One stamp serves both the password and the timestamp field; two separate calls could give
    // different values that no longer belong together.
    const std::string stamp = GetTimestamp();
    LoginRequest request;
    request.set_phone(phone);
    request.set_password(CryptPassword(phone, password, stamp));
    request.set_deviceType("PC");
    request.set_userType(user_type);
    request.set_timestamp(stamp);
    request.set_deviceId("{00000000-0000-0000-0000-000000000001}");
    return request;
}

LoginRequestCRM StaffLoginRequest(const std::string& name, const std::string& password,
                                  const std::string& user_type)
{
    // Derived from the phone request, so the login name takes the phone's place in CryptPassword
    // and the password stays paired with its stamp.
    const LoginRequest phone = PhoneLoginRequest(name, password, user_type);
    LoginRequestCRM request;
    request.set_loginName(name);
    request.set_password(phone.password);
    request.set_deviceType(phone.deviceType);
    request.set_userType(user_type);
    request.set_timestamp(phone.timestamp);
    request.set_deviceId(phone.deviceId);
    return request;
}

std::string LogInAt(const QString& base_url, int role)
{
    const SeedAccount& account = SeedData::AccountOf(role);
    const bool staff = IsStaffRole(role);
    // The form chosen here has to match the endpoint chosen below; both follow the same staff
    // flag.
    const std::string body = staff ? StructJsonWriter().Serialize(
                                         StaffLoginRequest(account.account, account.password, RoleName(role)))
                                   : StructJsonWriter().Serialize(PhoneLoginRequest(
                                         account.account, account.password, RoleName(role)));
    LoginResponseEx reply;
    if (!reply.Deserialize(
            PostTo(base_url, staff ? UrlConfigurator::req_crm_login : UrlConfigurator::req_login, body)
                .toStdString()
                .c_str()))
        return std::string();
    return reply.GetParseObject().data.token;
}

EnterCourseRoomResponse EnterAt(const QString& base_url, int role)
{
    EnterCourseRoomRequest request;
    // An empty token from a failed login is sent like any other, so the caller has to judge by the
    // response.
    request.set_token(LogInAt(base_url, role));
    request.set_courseUuid(SeedData::kUpcomingCourse);
    EnterCourseRoomResponseEx reply;
    reply.Deserialize(
        PostTo(base_url, UrlConfigurator::req_enter_course_room, StructJsonWriter().Serialize(request))
            .toStdString()
            .c_str());
    return reply.GetParseObject();
}

}  // namespace velqo::test
