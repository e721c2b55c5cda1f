/*
 * Turns the command line into ServerOptions, or into a message saying why it cannot. One table of
 * options feeds both the Qt parser and the help text. Parse handles --help and --launch-link
 * first, then reads numbers, addresses, broker and relay settings, and last checks that some mode
 * of work was asked for. The order matters: the broker checks look at write_broker and
 * write_config, which must be filled before them. After a failure the options may be half filled,
 * so they are for use only when Parse returns true.
 */
#include "tools/devserver/server_options.h"

#include "tools/devserver/endpoint_table.h"

#include "platform/sigsdk/signal_options.h"
#include "tools/turnaccess/turn_files.h"

#include <QCommandLineParser>
#include <QRegularExpression>

#include <arpa/inet.h>
#include <netinet/in.h>

namespace velqo {

namespace {

// An option that was not given counts as success and leaves value at the default the caller put
// there. Both bounds are inclusive, and value changes only when the number is accepted: 70000 for
// a port with bounds 0 to 65535 returns false and keeps the old one.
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

// inet_pton returns 1 only for a full dotted address, so a name such as "localhost" is refused
// here.
bool IsIpv4Address(const std::string& text)
{
    in_addr address{};
    return ::inet_pton(AF_INET, text.c_str(), &address) == 1;
}

// Clients cannot be sent to this address although a socket can listen on it. It needs its own test
// because its digits and dots also pass IsHostName.
bool IsWildcard(const std::string& address)
{
    return address == "0.0.0.0";
}

// A host name or address that goes into URLs as it is.
bool IsHostName(const std::string& text)
{
    // The first and last characters must be letters or digits, with up to 251 between them, which
    // makes 253 at most. A colon or slash does not match, so a port or path cannot slip in with
    // the name.
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9.-]{0,251}[A-Za-z0-9])?$"));
    return name.match(QString::fromStdString(text)).hasMatch();
}

// Shared by the parser's description and HelpText.
constexpr char kDescription[] =
    "The development backend of Mirolan: serves on loopback unless --listen says otherwise, or writes the "
    "files of a client, a broker or a relay and stops.";

// One row per option. The names must agree with the literals the readers below ask for, and an
// option missing from the table makes the parser reject the command line that uses it.
struct OptionRow {
    const char* name;
    const char* value;  // nullptr: a switch
    const char* description;
};

// clang-format off
const OptionRow kOptions[] = {
    {"data", "folder", "Folder of the server's data (serving)."},
    {"port", "port", "HTTP port; 0 picks a free one (default 18680)."},
    {"listen", "address", "IPv4 address to serve HTTP and the heartbeat on (default 127.0.0.1; 0.0.0.0: every "
                          "address, with --public-name)."},
    {"public-name", "name", "Host name or address clients reach the server by: in the addresses of its answers "
                            "and in --write-config (default: the --listen address)."},
    {"now", "seconds", "Start the clock at these seconds since 1970."},
    {"max-body", "bytes", "Largest JSON body in bytes."},
    {"max-upload", "bytes", "Largest upload in bytes."},
    {"session-idle", "seconds", "A session unused (no call, no heartbeat) this long ends (default 7200)."},
    {"broker", "host:port", "Provision lesson admissions on the Mosquitto broker at host:port (with "
                            "--write-broker: its loopback listener)."},
    {"broker-admin-file", "file", "The broker administrator's user name and password, one a line."},
    {"heartbeat-port", "port", "Port of the heartbeat channel; 0 picks a free one (default 30000, where clients "
                               "look)."},
    {"heartbeat-host", "address", "IPv4 address of the heartbeat channel (default: the --listen address)."},
    {"heartbeat-elsewhere", nullptr, "Answer every heartbeat that the account has logged in elsewhere."},
    {"write-config", "file", "Write a client mirolan.cfg for --port and --public-name and stop."},
    {"broker-tls-port", "port", "With --write-config: the clients reach the broker over TLS on this port."},
    {"broker-ca", "file", "With --write-config: the CA file the broker's certificate must come from."},
    {"write-broker", "folder", "Write the files a private broker for --broker starts from and stop."},
    {"broker-tls", "port:certfile:keyfile", "With --write-broker: a TLS listener on every address."},
    {"write-turn", "folder", "Write the files a coturn relay for the calls starts from and stop."},
    {"turn-secret", "secret", "The secret the relay's time-limited credentials are made with; serving, each "
                              "admission to a lesson carries credentials made with it."},
    {"turn-listen", "address:port", "The relay's address and port (default 0.0.0.0:3478)."},
    {"turn-external", "address", "The public address of a relay behind a one-to-one translation."},
    {"turn-stun-port", "port", "The port of the STUN service beside the relay, on its address (default 3479; 0: "
                               "none). The clients' \"stun\" names it."},
    {"turn-allow-peer", "range", "A private range (from-to or address/bits) the relay may forward to after all; "
                                 "private peers are refused otherwise. May be repeated."},
    {"turn-verbose", nullptr, "The relay logs every request with its user (each allocation)."},
    {"turn-allow-own-peers", nullptr, "The relay may forward to its own addresses, which it refuses otherwise: "
                                      "members whose paths all run through it (relay_only) need it."},
    {"launch-link", nullptr, "Print a launch link (mirolan://...) of the seeded teacher into the seeded "
                             "upcoming lesson and stop; a server takes it for ten minutes."},
};
// clang-format on

void Describe(QCommandLineParser& parser)
{
    parser.setApplicationDescription(QString::fromLatin1(kDescription));
    // This only registers the option: parse(), unlike process(), neither prints help nor exits, so
    // Parse tests for "help" itself.
    parser.addHelpOption();
    for (const OptionRow& row : kOptions) {
        QCommandLineOption option(QString::fromLatin1(row.name), QString::fromUtf8(row.description));
        // A value name is what makes the parser demand a value after the option; without one it is
        // a switch.
        if (row.value)
            option.setValueName(QString::fromLatin1(row.value));
        parser.addOption(option);
    }
}

// Apart from --turn-stun-port, settings not given keep their defaults or become empty. The secret
// is required only for writing relay files, but is also accepted alone, since a serving process
// uses it for admissions.
bool ReadTurnOptions(const QCommandLineParser& parser, ServerOptions& options, std::string& message)
{
    options.write_turn = parser.value(QStringLiteral("write-turn")).toStdString();
    options.turn_secret = parser.value(QStringLiteral("turn-secret")).toStdString();
    options.turn_external = parser.value(QStringLiteral("turn-external")).toStdString();
    options.turn_verbose = parser.isSet(QStringLiteral("turn-verbose"));
    options.turn_allow_own_peers = parser.isSet(QStringLiteral("turn-allow-own-peers"));
    // values() returns every occurrence of the repeatable option, where value() would give just
    // the last. The form NormalRange returns is what gets stored, and an empty result counts as a
    // refusal.
    for (const QString& range : parser.values(QStringLiteral("turn-allow-peer"))) {
        const std::string normal = turnaccess::TurnFiles::NormalRange(range.toStdString());
        if (normal.empty()) {
            message = "--turn-allow-peer takes a range, from-to or address/bits";
            return false;
        }
        options.turn_allowed_peers.push_back(normal);
    }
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
    int64_t stun_port = options.turn_stun_port;
    if (!ReadNumber(parser, QStringLiteral("turn-stun-port"), 0, 65535, stun_port) ||
        stun_port == options.turn_listen_port) {
        message = "--turn-stun-port takes a port other than the relay's, or 0";
        return false;
    }
    options.turn_stun_port = static_cast<int>(stun_port);
    return true;
}

// Needs write_broker to be filled already, since the listener belongs to the broker files being
// written.
bool ReadBrokerTls(const QCommandLineParser& parser, ServerOptions& options, std::string& message)
{
    if (!parser.isSet(QStringLiteral("broker-tls")))
        return true;
    const QStringList parts = parser.value(QStringLiteral("broker-tls")).split(QLatin1Char(':'));
    bool ok = false;
    // Splitting at colons must give exactly three parts, so neither file path may contain one.
    // With any other count ok stays false, and the condition below stops before it indexes
    // parts[1] or parts[2]. "8883:a.crt:a.key" gives port 8883 and the two file names.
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

// Where the server serves and the names clients reach it by.
bool ReadAddresses(const QCommandLineParser& parser, ServerOptions& options, std::string& message)
{
    if (parser.isSet(QStringLiteral("listen")))
        options.listen_host = parser.value(QStringLiteral("listen")).toStdString();
    if (!IsIpv4Address(options.listen_host)) {
        message = "--listen takes an IPv4 address (0.0.0.0: every address)";
        return false;
    }
    const bool named = parser.isSet(QStringLiteral("public-name"));
    // With neither option given, both names are the loopback default. With only --listen, clients
    // are told the listening address itself.
    options.public_name =
        named ? parser.value(QStringLiteral("public-name")).toStdString() : options.listen_host;
    if (!IsHostName(options.public_name) || IsWildcard(options.public_name)) {
        message = named ? "--public-name takes a host name or address"
                        : "--listen 0.0.0.0 needs --public-name, the name clients reach the server by";
        return false;
    }
    const bool own_heartbeat = parser.isSet(QStringLiteral("heartbeat-host"));
    options.heartbeat_host =
        own_heartbeat ? parser.value(QStringLiteral("heartbeat-host")).toStdString() : options.listen_host;
    if (!IsIpv4Address(options.heartbeat_host)) {
        message = "--heartbeat-host takes an IPv4 address";
        return false;
    }
    // A configuration names the heartbeat's own address only where the
    // clients can reach it by that.
    options.heartbeat_name =
        own_heartbeat && !IsWildcard(options.heartbeat_host) ? options.heartbeat_host : options.public_name;
    return true;
}

// Both options or neither: without them the port stays 0 and the function succeeds. Needs
// write_config to be filled already, because the values only go into a client's configuration.
bool ReadClientBroker(const QCommandLineParser& parser, ServerOptions& options, std::string& message)
{
    const bool port_set = parser.isSet(QStringLiteral("broker-tls-port"));
    const bool ca_set = parser.isSet(QStringLiteral("broker-ca"));
    if (!port_set && !ca_set)
        return true;
    bool ok = false;
    // When only --broker-ca was given, the text is empty, ok becomes false and the pair is
    // refused.
    const int port = parser.value(QStringLiteral("broker-tls-port")).toInt(&ok);
    options.client_broker_ca = parser.value(QStringLiteral("broker-ca")).toStdString();
    if (!port_set || !ca_set || !ok || port < 1 || port > 65535 || options.client_broker_ca.empty() ||
        options.write_config.empty()) {
        message = "--broker-tls-port PORT and --broker-ca FILE go together, with --write-config";
        return false;
    }
    options.client_broker_tls_port = port;
    return true;
}

}  // namespace

// Written from the table: the parser's own help needs an application object.
std::string ServerOptions::HelpText()
{
    std::string text = std::string("usage: devserver [options]\n") + kDescription + "\n\nOptions:\n";
    // Added by hand because help is registered by addHelpOption and has no row in the table.
    text += "  -h, --help\n      Print these options and stop.\n";
    for (const OptionRow& row : kOptions) {
        text += std::string("  --") + row.name;
        // A row with a value prints as "  --port <port>", a switch as its bare name; the
        // description follows on an indented line.
        if (row.value)
            text += std::string(" <") + row.value + ">";
        text += std::string("\n      ") + row.description + "\n";
    }
    return text;
}

bool ServerOptions::Parse(const QStringList& arguments, ServerOptions& options, std::string& message)
{
    QCommandLineParser parser;
    Describe(parser);
    // Unknown options and missing values end here, even when --help is also present.
    if (!parser.parse(arguments)) {
        message = parser.errorText().toStdString();
        return false;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        options.help = true;
        return true;
    }
    // Returns before any other option is examined, so --data is not required and the rest of the
    // options keep their defaults.
    if (parser.isSet(QStringLiteral("launch-link"))) {
        options.launch_link = true;
        return true;
    }
    // The numbers are held in 64 bits until their ranges are checked, so the later casts to int
    // cannot cut off a large input. These starting values are the defaults ReadNumber leaves in
    // place.
    int64_t port = kDevServerDefaultPort;
    int64_t heartbeat_port = kHeartbeatDefaultPort;
    int64_t now = 0;
    int64_t session_idle = options.session_idle_seconds;
    auto json = static_cast<int64_t>(options.limits.json);
    auto upload = static_cast<int64_t>(options.limits.upload);
    // The bound on --now exists because ServerClock multiplies the seconds by 1000; anything
    // larger would overflow 64 bits. Port 0 is allowed and asks for a free port, while sizes and
    // the idle time start at 1.
    if (!ReadNumber(parser, QStringLiteral("port"), 0, 65535, port) ||
        !ReadNumber(parser, QStringLiteral("now"), 0, INT64_MAX / 1000, now) ||
        !ReadNumber(parser, QStringLiteral("max-body"), 1, INT32_MAX, json) ||
        !ReadNumber(parser, QStringLiteral("max-upload"), 1, INT64_MAX, upload) ||
        !ReadNumber(parser, QStringLiteral("heartbeat-port"), 0, 65535, heartbeat_port) ||
        !ReadNumber(parser, QStringLiteral("session-idle"), 1, INT32_MAX, session_idle)) {
        message =
            "--port, --now, --max-body, --max-upload, --heartbeat-port and --session-idle take a number in range";
        return false;
    }
    options.port = static_cast<int>(port);
    options.session_idle_seconds = session_idle;
    options.heartbeat_port = static_cast<int>(heartbeat_port);
    options.heartbeat_elsewhere = parser.isSet(QStringLiteral("heartbeat-elsewhere"));
    if (!ReadAddresses(parser, options, message))
        return false;
    // Set only when given, so that --now 0, the start of 1970, differs from following the system
    // clock.
    if (parser.isSet(QStringLiteral("now")))
        options.now = now;
    options.limits = BodyLimits{static_cast<std::size_t>(json), static_cast<std::size_t>(upload)};
    options.data_folder = parser.value(QStringLiteral("data")).toStdString();
    options.write_config = parser.value(QStringLiteral("write-config")).toStdString();
    options.write_broker = parser.value(QStringLiteral("write-broker")).toStdString();
    // Serving with a broker needs the administrator's file, but writing a broker's files does not.
    // This is why write_broker is read just above.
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
    // The first reader that fails stops the chain, so its message is the one the user sees.
    if (!ReadTurnOptions(parser, options, message) || !ReadBrokerTls(parser, options, message) ||
        !ReadClientBroker(parser, options, message))
        return false;
    // At least one of the four modes must be named. Supporting options such as --port or
    // --turn-secret do not count, so giving only those prints the usage.
    if (options.data_folder.empty() && options.write_config.empty() && options.write_broker.empty() &&
        options.write_turn.empty()) {
        message =
            "usage: devserver --data FOLDER [--port N] [--listen ADDRESS --public-name NAME] | "
            "--write-config FILE [--port N] [--public-name NAME] | "
            "--write-broker FOLDER --broker HOST:PORT [--broker-tls PORT:CERT:KEY] | "
            "--write-turn FOLDER --turn-secret SECRET | --launch-link (--help: every option)";
        return false;
    }
    return true;
}

}  // namespace velqo
