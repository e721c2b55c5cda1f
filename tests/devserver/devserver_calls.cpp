/*
 * Carries the tests' requests to a devserver and hands back parsed replies. Calls by role start
 * from the seeded account: LogIn picks the login request that suits the role, and TokenOf takes
 * the token from its reply. Calls that name a server or a full address go there instead of to the
 * shared server, which an environment registered in this translation unit provides.
 */
#include "tests/devserver/devserver_calls.h"

#include "tools/devserver/account_roles.h"
#include "tools/devserver/endpoint_table.h"

#include "libcomms/api_post_connects.h"
#include "libcomms/courseware_img_connect_ex.h"
#include "libcomms/http_method_connects.h"
#include "libcomms/struct_json_writer.h"

#include <QCryptographicHash>
#include <QFile>

namespace velqo::test {

namespace {

// Initialised before main runs, so the environment is registered before the first test; the
// pointer itself is not used again.
const auto* const g_environment = AddDevServerEnvironment();

}  // namespace

DevServerProcess& Server()
{
    return DevServerEnvironment::Server();
}

const SeedAccount& Seeded(int role)
{
    return SeedData::AccountOf(role);
}

LoginResponse LogIn(int role)
{
    const SeedAccount& account = Seeded(role);
    // Staff and phone accounts log in through different request classes, but both replies parse
    // into the same record, so callers need not know which was used.
    if (IsStaffRole(role))
        return Parse<LoginResponseEx>(
            Send<LoginConnectCRM>(StaffLoginRequest(account.account, account.password, RoleName(role))));
    return Parse<LoginResponseEx>(
        Send<LoginConnect>(PhoneLoginRequest(account.account, account.password, RoleName(role))));
}

// Logs in on every call and keeps nothing, so a test needing one token twice should store it.
std::string TokenOf(int role)
{
    return LogIn(role).data.token;
}

std::string Get(UrlConfigurator::Url key, const std::string& query)
{
    HttpGetConnect connect(UrlConfigurator::GetInstance()->GetUrl(key) + query);
    connect.connect();
    return connect.getResponse();
}

bool ParseServing(const QStringList& extra_arguments, ServerOptions& options, std::string& message)
{
    return ServerOptions::Parse(QStringList{"devserver", "--data", "/tmp/unused"} + extra_arguments, options,
                                message);
}

ExchangeOutcome HttpGet(const QString& url)
{
    // Redirects are refused, so a test sees the status of the address it asked for.
    return NetworkExchange::Get(QUrl(url), Redirects::kRefuse);
}

ExchangeOutcome HttpPostJson(const QString& url, const std::string& body)
{
    return NetworkExchange::PostJson(QUrl(url), QByteArray::fromStdString(body));
}

std::string LogInAt(const DevServerProcess& server, int role)
{
    return LogInAt(server.BaseUrl(), role);
}

EnterCourseRoomResponse EnterAt(const DevServerProcess& server, int role)
{
    return EnterAt(server.BaseUrl(), role);
}

QByteArray Md5Of(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly)
               ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5).toHex()
               : QByteArray();
}

CoursewareImgResponse FetchPage(const CoursewareImage& page, const QString& folder)
{
    CoursewareImgRequest request;
    request.set_coursewareImgUrl_(page.imageUrl);
    request.set_coursewareImgPath_((folder + "/" + QString::fromStdString(page.imageName)).toStdString());
    request.set_md5_(page.imageMd5);
    request.set_courware_id_(page.coursewareUuid);
    auto* fetch = new CoursewareImgConnectEx(request);
    const QByteArray expected = QByteArray::fromStdString(page.imageMd5);
    // The digest is captured by value, so the check does not depend on page.
    fetch->SetVerify([expected](const QString& path) { return Md5Of(path) == expected; });
    fetch->Connect(false);
    return Parse<CoursewareImgResponseEx>(fetch->GetResult().toStdString());
}

}  // namespace velqo::test
