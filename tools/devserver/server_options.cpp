#include "tools/devserver/server_options.h"

#include "tools/devserver/endpoint_table.h"

#include "platform/sigsdk/signal_options.h"

#include <QCommandLineParser>

#include <arpa/inet.h>
#include <netinet/in.h>

namespace velqo {

namespace {

bool ReadNumber(const QCommandLineParser& parser, const QString& name, int64_t low, int64_t high,
                int64_t& value)
{
    if (!parser.isSet(name))
        return true;
    bool ok = false;
    const qlonglong number = parser.value(name).toLongLong(&ok);
    if (!ok || number < low || number > high)
        return false;
    value = number;
    return true;
}

// Only loopback: the server never listens on a network.
bool IsLoopbackAddress(const std::string& text)
{
    in_addr address{};
    return ::inet_pton(AF_INET, text.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

void Describe(QCommandLineParser& parser)
{
    parser.setApplicationDescription(QStringLiteral("The development backend of Mirolan on loopback."));
    parser.addOption(
        {QStringLiteral("data"), QStringLiteral("Folder of the server's data."), QStringLiteral("folder")});
    parser.addOption({QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1; 0 picks a free one."),
                      QStringLiteral("port"), QString::number(kDevServerDefaultPort)});
    parser.addOption({QStringLiteral("now"), QStringLiteral("Start the clock at these seconds since 1970."),
                      QStringLiteral("seconds")});
    parser.addOption(
        {QStringLiteral("max-body"), QStringLiteral("Largest JSON body in bytes."), QStringLiteral("bytes")});
    parser.addOption(
        {QStringLiteral("max-upload"), QStringLiteral("Largest upload in bytes."), QStringLiteral("bytes")});
    parser.addOption({QStringLiteral("broker"),
                      QStringLiteral("Provision lesson admissions on the Mosquitto broker at host:port."),
                      QStringLiteral("host:port")});
    parser.addOption({QStringLiteral("broker-admin-file"),
                      QStringLiteral("The broker administrator's user name and password, one a line."),
                      QStringLiteral("file")});
    parser.addOption({QStringLiteral("heartbeat-port"),
                      QStringLiteral("Port of the heartbeat channel on 127.0.0.1; 0 picks a free one."),
                      QStringLiteral("port"), QString::number(kHeartbeatDefaultPort)});
    parser.addOption({QStringLiteral("heartbeat-host"),
                      QStringLiteral("Loopback address (127.x.y.z) of the heartbeat channel."),
                      QStringLiteral("address"), QString::fromLatin1(kDevServerHost)});
    parser.addOption({QStringLiteral("heartbeat-elsewhere"),
                      QStringLiteral("Answer every heartbeat that the account has logged in elsewhere.")});
    parser.addOption({QStringLiteral("write-broker"),
                      QStringLiteral("Write the files a private broker for --broker starts from and stop."),
                      QStringLiteral("folder")});
    parser.addOption({QStringLiteral("broker-tls"),
                      QStringLiteral("With --write-broker: a TLS listener on every address."),
                      QStringLiteral("port:certfile:keyfile")});
    parser.addOption({QStringLiteral("write-turn"),
                      QStringLiteral("Write the files a coturn relay for the calls starts from and stop."),
                      QStringLiteral("folder")});
    parser.addOption(
        {QStringLiteral("turn-secret"),
         QStringLiteral("The secret the relay's time-limited credentials are made with; serving, "
                        "each admission to a lesson carries credentials made with it."),
         QStringLiteral("secret")});
    parser.addOption({QStringLiteral("turn-listen"), QStringLiteral("The relay's address and port."),
                      QStringLiteral("address:port")});
    parser.addOption({QStringLiteral("turn-external"),
                      QStringLiteral("The public address of a relay behind a one-to-one translation."),
                      QStringLiteral("address")});
    parser.addOption({QStringLiteral("write-config"),
                      QStringLiteral("Write a client mirolan.cfg for the port and stop."),
                      QStringLiteral("file")});
}

bool ReadTurnOptions(const QCommandLineParser& parser, ServerOptions& options, std::string& message)
{
    options.write_turn = parser.value(QStringLiteral("write-turn")).toStdString();
    options.turn_secret = parser.value(QStringLiteral("turn-secret")).toStdString();
    options.turn_external = parser.value(QStringLiteral("turn-external")).toStdString();
    if (!options.write_turn.empty() && options.turn_secret.empty()) {
        message = "--write-turn needs --turn-secret";
        return false;
    }
    if (parser.isSet(QStringLiteral("turn-listen")) &&
        !sigsdk::ParseBrokerAddress(parser.value(QStringLiteral("turn-listen")).toStdString(),
                                    &options.turn_listen_host, &options.turn_listen_port)) {
        message = "--turn-listen takes address:port";
        return false;
    }
    return true;
}

bool ReadBrokerTls(const QCommandLineParser& parser, ServerOptions& options, std::string& message)
{
    if (!parser.isSet(QStringLiteral("broker-tls")))
        return true;
    const QStringList parts = parser.value(QStringLiteral("broker-tls")).split(QLatin1Char(':'));
    bool ok = false;
    const int port = parts.size() == 3 ? parts[0].toInt(&ok) : 0;
    if (!ok || port < 1 || port > 65535 || parts[1].isEmpty() || parts[2].isEmpty() ||
        options.write_broker.empty()) {
        message = "--broker-tls takes port:certfile:keyfile, with --write-broker";
        return false;
    }
    options.broker_tls_port = port;
    options.broker_tls_cert = parts[1].toStdString();
    options.broker_tls_key = parts[2].toStdString();
    return true;
}

}  // namespace

bool ServerOptions::Parse(const QStringList& arguments, ServerOptions& options, std::string& message)
{
    QCommandLineParser parser;
    Describe(parser);
    if (!parser.parse(arguments)) {
        message = parser.errorText().toStdString();
        return false;
    }
    int64_t port = kDevServerDefaultPort;
    int64_t heartbeat_port = kHeartbeatDefaultPort;
    int64_t now = 0;
    auto json = static_cast<int64_t>(options.limits.json);
    auto upload = static_cast<int64_t>(options.limits.upload);
    if (!ReadNumber(parser, QStringLiteral("port"), 0, 65535, port) ||
        !ReadNumber(parser, QStringLiteral("now"), 0, INT64_MAX / 1000, now) ||
        !ReadNumber(parser, QStringLiteral("max-body"), 1, INT32_MAX, json) ||
        !ReadNumber(parser, QStringLiteral("max-upload"), 1, INT64_MAX, upload) ||
        !ReadNumber(parser, QStringLiteral("heartbeat-port"), 0, 65535, heartbeat_port)) {
        message = "--port, --now, --max-body, --max-upload and --heartbeat-port take a number in range";
        return false;
    }
    options.port = static_cast<int>(port);
    options.heartbeat_port = static_cast<int>(heartbeat_port);
    options.heartbeat_elsewhere = parser.isSet(QStringLiteral("heartbeat-elsewhere"));
    options.heartbeat_host = parser.value(QStringLiteral("heartbeat-host")).toStdString();
    if (!IsLoopbackAddress(options.heartbeat_host)) {
        message = "--heartbeat-host takes a loopback address, 127.x.y.z";
        return false;
    }
    if (parser.isSet(QStringLiteral("now")))
        options.now = now;
    options.limits = BodyLimits{static_cast<std::size_t>(json), static_cast<std::size_t>(upload)};
    options.data_folder = parser.value(QStringLiteral("data")).toStdString();
    options.write_config = parser.value(QStringLiteral("write-config")).toStdString();
    options.write_broker = parser.value(QStringLiteral("write-broker")).toStdString();
    if (parser.isSet(QStringLiteral("broker")) &&
        (!sigsdk::ParseBrokerAddress(parser.value(QStringLiteral("broker")).toStdString(),
                                     &options.broker_host, &options.broker_port) ||
         (!parser.isSet(QStringLiteral("broker-admin-file")) && options.write_broker.empty()))) {
        message = "--broker takes host:port and needs --broker-admin-file";
        return false;
    }
    if (!options.write_broker.empty() && options.broker_host.empty()) {
        message = "--write-broker needs --broker host:port";
        return false;
    }
    options.broker_admin_file = parser.value(QStringLiteral("broker-admin-file")).toStdString();
    if (!ReadTurnOptions(parser, options, message) || !ReadBrokerTls(parser, options, message))
        return false;
    if (options.data_folder.empty() && options.write_config.empty() && options.write_broker.empty() &&
        options.write_turn.empty()) {
        message =
            "usage: devserver --data FOLDER [--port N] | --write-config FILE [--port N] | "
            "--write-broker FOLDER --broker HOST:PORT [--broker-tls PORT:CERT:KEY] | "
            "--write-turn FOLDER --turn-secret SECRET";
        return false;
    }
    return true;
}

}  // namespace velqo
