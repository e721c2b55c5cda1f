// Where devserver serves and the names it gives clients: its options (every
// one in --help), the addresses in its answers and in the configurations it
// writes, for loopback and for a name that clients elsewhere reach it by.
#include "tests/devserver/devserver_calls.h"
#include "tools/devserver/server_options.h"

#include "tools/devserver/endpoint_table.h"

#include "libbedrock/api/courseware_replies.h"
#include "libcomms/struct_json_writer.h"
#include "libcomms/url_config_sources.h"
#include "tests/support/test_environment.h"

#include <libconfig.h++>

#include <QProcess>
#include <QUrl>

#include <string>
#include <vector>

namespace velqo::test {
namespace {

// Checks how the serving options turn into a listening address and a public name, and that this
// name reaches the clients. The first tests parse option lists in-process and compare the
// resulting ServerOptions or the error text. The later ones run the program itself: for its help
// page, as a server whose courseware addresses are fetched, and as a one-off writer of
// configuration files that are read back. A server and the writer are separate runs, so port and
// public name have to be passed to both.
TEST(DevServerOptions, TheTableOfOptionsIsReadAsDocumented)
{
    const struct {
        QStringList arguments;
        std::string error;  // empty: valid; else a text the message holds
        std::string listen = "127.0.0.1";
        std::string name = "127.0.0.1";
        std::string heartbeat = "127.0.0.1";
        std::string heartbeat_name = "127.0.0.1";
    } cases[] = {
        {{}, ""},
        {{"--listen", "192.0.2.1"}, "", "192.0.2.1", "192.0.2.1", "192.0.2.1", "192.0.2.1"},
        {{"--listen", "192.0.2.1", "--public-name", "lesson.example.org"},
         "",
         "192.0.2.1",
         "lesson.example.org",
         "192.0.2.1",
         "lesson.example.org"},
        {{"--listen", "0.0.0.0", "--public-name", "lesson.example.org"},
         "",
         "0.0.0.0",
         "lesson.example.org",
         "0.0.0.0",
         "lesson.example.org"},
        // Servers side by side on loopback: the heartbeat's own address is named.
        {{"--heartbeat-host", "127.0.72.1"}, "", "127.0.0.1", "127.0.0.1", "127.0.72.1", "127.0.72.1"},
        {{"--listen", "0.0.0.0", "--public-name", "203.0.113.7", "--heartbeat-host", "0.0.0.0"},
         "",
         "0.0.0.0",
         "203.0.113.7",
         "0.0.0.0",
         "203.0.113.7"},
        {{"--listen", "0.0.0.0"}, "--public-name"},
        {{"--listen", "lesson.example.org"}, "--listen"},
        {{"--listen", ""}, "--listen"},
        {{"--public-name", "lesson example"}, "--public-name"},
        {{"--public-name", "http://lesson.example.org"}, "--public-name"},
        {{"--public-name", "lesson.example.org:80"}, "--public-name"},
        {{"--heartbeat-host", "localhost"}, "--heartbeat-host"},
        {{"--turn-allow-peer", "lan"}, "--turn-allow-peer"},
        {{"--broker-tls-port", "8883"}, "--broker-ca"},
        {{"--broker-tls-port", "8883", "--broker-ca", "ca.pem"}, "--write-config"},
        {{"--no-such-option"}, "no-such-option"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        ServerOptions options;
        std::string message;
        const bool valid = ParseServing(c.arguments, options, message);
        EXPECT_EQ(valid, c.error.empty()) << message;
        if (!c.error.empty()) {
            EXPECT_NE(message.find(c.error), std::string::npos) << message;
            // After a refused parse the options are not looked at; only the message counts, and it
            // has to name the option at fault.
            continue;
        }
        EXPECT_EQ(options.listen_host, c.listen);
        EXPECT_EQ(options.public_name, c.name);
        EXPECT_EQ(options.heartbeat_host, c.heartbeat);
        EXPECT_EQ(options.heartbeat_name, c.heartbeat_name);
    }
}

TEST(DevServerOptions, TheRelayAndClientFileOptionsAreKept)
{
    ServerOptions options;
    std::string message;
    ASSERT_TRUE(ServerOptions::Parse(
        {"devserver", "--write-turn", "/tmp/unused", "--turn-secret", "s", "--turn-allow-peer", "10.9.0.0/16",
         "--turn-allow-peer", "192.168.5.0-192.168.5.255", "--turn-verbose", "--turn-allow-own-peers"},
        options, message))
        << message;
    EXPECT_EQ(options.turn_allowed_peers,
              (std::vector<std::string>{"10.9.0.0-10.9.255.255", "192.168.5.0-192.168.5.255"}));
    EXPECT_TRUE(options.turn_verbose);
    EXPECT_TRUE(options.turn_allow_own_peers);
    // The option was not given, so this is the default.
    EXPECT_EQ(options.turn_stun_port, 3479);
    ServerOptions no_stun;
    ASSERT_TRUE(ServerOptions::Parse(
        {"devserver", "--write-turn", "/tmp/unused", "--turn-secret", "s", "--turn-stun-port", "0"}, no_stun,
        message));
    // Zero is a value of its own and is kept, not replaced by the default 3479.
    EXPECT_EQ(no_stun.turn_stun_port, 0);
    // The relay listens on 3479 here and the STUN port asks for the same number, so parsing must
    // fail and name the STUN option.
    ServerOptions clash;
    EXPECT_FALSE(ServerOptions::Parse({"devserver", "--write-turn", "/tmp/unused", "--turn-secret", "s",
                                       "--turn-listen", "0.0.0.0:3479", "--turn-stun-port", "3479"},
                                      clash, message));
    EXPECT_NE(message.find("--turn-stun-port"), std::string::npos) << message;

    // The same TLS port and authority that the table above refuses are accepted here, because
    // --write-config comes with them. The heartbeat name follows --public-name although no
    // heartbeat option is given.
    ServerOptions client;
    ASSERT_TRUE(
        ServerOptions::Parse({"devserver", "--write-config", "/tmp/unused.cfg", "--public-name",
                              "lesson.example.org", "--broker-tls-port", "8883", "--broker-ca", "ca.pem"},
                             client, message))
        << message;
    EXPECT_EQ(client.client_broker_tls_port, 8883);
    EXPECT_EQ(client.client_broker_ca, "ca.pem");
    EXPECT_EQ(client.heartbeat_name, "lesson.example.org");
}

// Every option the parser takes is on the help page, and the page is
// printed without serving.
TEST(DevServerOptions, HelpPrintsEveryOption)
{
    QProcess help;
    help.start(DevServerProcess::Program(), {"--help"});
    // A program that went on to serve would not exit, and the test would stop here after ten
    // seconds.
    ASSERT_TRUE(help.waitForFinished(10000));
    EXPECT_EQ(help.exitCode(), 0);
    const QString text = QString::fromUtf8(help.readAllStandardOutput());
    // The list is kept by hand: an option added to the parser is checked only once it is added
    // here too.
    for (const char* option : {"--help",
                               "--data",
                               "--port",
                               "--listen",
                               "--public-name",
                               "--now",
                               "--max-body",
                               "--max-upload",
                               "--broker",
                               "--broker-admin-file",
                               "--heartbeat-port",
                               "--heartbeat-host",
                               "--heartbeat-elsewhere",
                               "--write-config",
                               "--broker-tls-port",
                               "--broker-ca",
                               "--write-broker",
                               "--broker-tls",
                               "--write-turn",
                               "--turn-secret",
                               "--turn-listen",
                               "--turn-external",
                               "--turn-stun-port",
                               "--turn-allow-peer",
                               "--turn-verbose",
                               "--turn-allow-own-peers",
                               "--launch-link"}) {
        // The name must be followed by a space or a line end. Otherwise "--broker" would be found
        // inside "--broker-ca", and its own missing entry would go unnoticed.
        EXPECT_TRUE(text.contains(QLatin1String(option) + QLatin1Char('\n')) ||
                    text.contains(QLatin1String(option) + QLatin1Char(' ')))
            << option << "\n"
            << text.toStdString();
    }
}

// What a courseware list answers with: its documents' addresses.
std::vector<std::string> CoursewareUrls(const DevServerProcess& server)
{
    CoursewareListRequest request;
    // The token comes from the same server that gets the request below, as each test case runs a
    // process of its own.
    request.set_token(LogInAt(server, kRoleTeacher));
    const QString path = QString::fromStdString(FindEndpoint(UrlConfigurator::req_courseware_list)->path);
    const auto reply = Parse<CoursewareListResponseEx>(
        HttpPostJson(server.Url(path), StructJsonWriter().Serialize(request)).body.toStdString());
    // Nothing is checked here: a reply without documents gives an empty list, and the caller has
    // to assert against that.
    std::vector<std::string> urls;
    for (const Courseware& courseware : reply.data)
        urls.push_back(courseware.coursewareUrl);
    return urls;
}

// The answers and a configuration written for the server name the address
// clients reach it by, never the loopback one it might listen on.
TEST(DevServerServing, AnswersAndConfigurationsNameTheAddressClientsReach)
{
    const struct {
        QStringList arguments;
        QString name;
    } cases[] = {
        {{}, "127.0.0.1"},
        {{"--listen", "127.0.0.9"}, "127.0.0.9"},
        {{"--listen", "127.0.0.9", "--public-name", "lesson.example.test"}, "lesson.example.test"},
        {{"--public-name", "192.0.2.1"}, "192.0.2.1"},
    };
    const QString folder = TestEnvironment::MakeFolder(QStringLiteral("serving-address"));
    // Numbers the files 1.cfg, 2.cfg and so on, so a case cannot pass by reading what an earlier
    // one wrote.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        DevServerProcess server;
        ASSERT_TRUE(server.Start(c.arguments)) << server.Log().toStdString();
        // The expected address joins the case's public name with the port the process really
        // serves on.
        const QString base = QStringLiteral("http://%1:%2").arg(c.name).arg(server.Port());
        EXPECT_EQ(server.PublicUrl(), base);

        const std::vector<std::string> urls = CoursewareUrls(server);
        // With no addresses the loop below would check nothing and still pass.
        ASSERT_FALSE(urls.empty());
        for (const std::string& url : urls) {
            EXPECT_TRUE(QString::fromStdString(url).startsWith(base + "/files/")) << url;
            // The path is one the server hands out.
            const ExchangeOutcome file = HttpGet(server.BaseUrl() + QUrl(QString::fromStdString(url)).path());
            // Only the path of the handed-out address is fetched, through BaseUrl, since a name
            // like lesson.example.test need not lead to this machine.
            EXPECT_EQ(file.status, 200) << url;
        }

        const QString config = QStringLiteral("%1/%2.cfg").arg(folder).arg(++n);
        QStringList write{"--write-config", config, "--port", QString::number(server.Port())};
        // The writing run knows nothing of the running server, so it is told the name even where
        // the server took it from --listen, as with 127.0.0.9.
        if (c.name != QLatin1String("127.0.0.1"))
            write << "--public-name" << c.name;
        ASSERT_EQ(QProcess::execute(DevServerProcess::Program(), write), 0);
        HttpRequestUrl written;
        ASSERT_TRUE(UrlConfigFromLibConfig(config.toStdString()).GetConfigurator(written));
        EXPECT_EQ(written.req_login, (base + "/api/user/login").toStdString());
        // The heartbeat entry is the bare host, with neither scheme nor port, unlike the full
        // login address.
        EXPECT_EQ(written.req_heartbeat, c.name.toStdString());
        // The file is read a second time with libconfig itself to reach the application.rtc
        // settings. A missing setting makes lookup throw, which fails the test.
        libconfig::Config file;
        file.readFile(config.toUtf8().constData());
        EXPECT_EQ(std::string(file.lookup("application.rtc.broker").c_str()),
                  c.name.toStdString() + ":" + std::to_string(kDevBrokerDefaultPort));
        // Without TLS options the key is left out altogether, not written as zero.
        EXPECT_FALSE(file.exists("application.rtc.broker_tls_port"));
    }
}

TEST(DevServerServing, AConfigurationForTlsNamesThePortAndTheAuthority)
{
    const QString config = TestEnvironment::MakeFolder(QStringLiteral("tls-config")) + "/mirolan.cfg";
    // No server is needed to write a configuration. The test creates no ca.pem either: the name is
    // only expected to arrive in the file as given.
    ASSERT_EQ(QProcess::execute(DevServerProcess::Program(),
                                {"--write-config", config, "--public-name", "lesson.example.org",
                                 "--broker-tls-port", "8883", "--broker-ca", "ca.pem"}),
              0);
    libconfig::Config file;
    file.readFile(config.toUtf8().constData());
    // The TLS port does not replace the plain one: the broker entry keeps the default port, and
    // 8883 stands under its own key.
    EXPECT_EQ(std::string(file.lookup("application.rtc.broker").c_str()),
              "lesson.example.org:" + std::to_string(kDevBrokerDefaultPort));
    // A libconfig setting converts to several number types, so the cast picks the one to compare.
    EXPECT_EQ(static_cast<int>(file.lookup("application.rtc.broker_tls_port")), 8883);
    EXPECT_EQ(std::string(file.lookup("application.rtc.broker_ca").c_str()), "ca.pem");
}

}  // namespace
}  // namespace velqo::test
