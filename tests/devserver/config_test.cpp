// The program folder's "mirolan.cfg" and the endpoint table behind it: every
// key points at devserver, and devserver answers every key.

#include "tests/devserver/devserver_calls.h"

#include "tools/devserver/endpoint_table.h"
#include "tools/devserver/route_table.h"

#include "libbedrock/application_config.h"
#include "libcomms/url_config_sources.h"

#include <libconfig.h++>

namespace velqo::test {
namespace {

TEST(DevServerConfig, TheProgramFolderPointsEveryEndpointAtTheDefaultPort)
{
    const std::string path = MIROLAN_PROGRAM_CONFIG;
    HttpRequestUrl urls;
    ASSERT_TRUE(UrlConfigFromLibConfig(path).GetConfigurator(urls));
    const std::string base = "http://127.0.0.1:" + std::to_string(kDevServerDefaultPort) + "/";
    for (std::size_t k = 0; k < kUrlKeyCount; ++k) {
        SCOPED_TRACE(UrlKeyName(k));
        const std::string value = UrlField(urls, k);
        if (k == UrlConfigurator::req_heartbeat) {
            EXPECT_EQ(value, "127.0.0.1");
            continue;
        }
        EXPECT_EQ(value.compare(0, base.size(), base), 0) << value;
        const Endpoint* endpoint = FindEndpoint(static_cast<UrlConfigurator::Url>(k));
        ASSERT_NE(endpoint, nullptr);
        // The client appends its query text directly to a GET endpoint.
        EXPECT_EQ(value.back() == '?', endpoint->method == EndpointMethod::kGet) << value;
    }
    // A fresh installation is the teacher's, not running, and finds its
    // reset-password page.
    const ApplicationConfigFile config(path);
    EXPECT_EQ(config.Role(), 0);
    EXPECT_FALSE(config.IsRunning());
    libconfig::Config file;
    file.readFile(path.c_str());
    EXPECT_EQ(std::string(file.lookup("application.login.resetpwd").c_str()),
              base.substr(0, base.size() - 1) + kResetPasswordPath);
    EXPECT_EQ(std::string(file.lookup("application.devicetest.speedtest").c_str()),
              base.substr(0, base.size() - 1) + kSpeedTestPath);
}

TEST(DevServerConfig, EveryEndpointKeyHasAHandlerAndAnswers)
{
    EXPECT_TRUE(RouteTable::Standard().Missing().empty());
    EXPECT_EQ(EndpointTable().size(), kUrlKeyCount - 1);  // all but the heartbeat host
    for (const Endpoint& endpoint : EndpointTable()) {
        SCOPED_TRACE(UrlKeyName(endpoint.key));
        const QString url = QString::fromStdString(UrlConfigurator::GetInstance()->GetUrl(endpoint.key));
        ASSERT_TRUE(url.startsWith(Server().BaseUrl()));
        const ExchangeOutcome outcome = endpoint.method == EndpointMethod::kGet ? HttpGet(url + "token=none")
                                        : endpoint.body == EndpointBody::kJson  ? HttpPostJson(url, "{}")
                                                                                : HttpPostJson(url, "");
        // Forms refuse a JSON body (400); everything else answers its own way.
        EXPECT_EQ(outcome.status, endpoint.body == EndpointBody::kMultipart ? 400 : 200);
        EXPECT_FALSE(outcome.body.isEmpty());
    }
}

TEST(DevServerConfig, WritesAConfigurationForAnyPort)
{
    const QString path = Server().DataFolder() + "-client.cfg";
    ASSERT_TRUE(Server().WriteClientConfig(path));
    HttpRequestUrl urls;
    ASSERT_TRUE(UrlConfigFromLibConfig(path.toStdString()).GetConfigurator(urls));
    EXPECT_EQ(urls.req_login, Server().Url("/api/user/login").toStdString());
    EXPECT_EQ(urls.req_login, UrlConfigurator::GetInstance()->GetUrl(UrlConfigurator::req_login));
}

}  // namespace
}  // namespace velqo::test
