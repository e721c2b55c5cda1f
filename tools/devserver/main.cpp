// devserver: the development backend the client talks to (on loopback unless
// told otherwise).
#include "tools/brokeraccess/broker_files.h"
#include "tools/devserver/client_config_writer.h"
#include "tools/devserver/mosquitto_broker_access.h"
#include "tools/devserver/seed_data.h"
#include "tools/devserver/server_options.h"
#include "tools/devserver/server_runner.h"
#include "tools/turnaccess/turn_files.h"

#include <QDir>
#include <QGuiApplication>
#include <QRandomGenerator>

#include <cstdio>

namespace {

// The GUI application wants a private runtime folder; without one it warns
// on every start. One inside the data folder will do.
void ProvideRuntimeFolder(const std::string& data_folder)
{
    if (qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"))
        return;
    const QString folder =
        QDir(QString::fromStdString(data_folder)).absoluteFilePath(QStringLiteral("runtime"));
    if (QDir().mkpath(folder) &&
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder));
}

// The files of a private broker for run.sh, with a fresh administrator
// password each time (the folder is new for every run).
int WriteBrokerFiles(const velqo::ServerOptions& options)
{
    const std::string password = QString::number(QRandomGenerator::system()->generate64(), 16).toStdString() +
                                 QString::number(QRandomGenerator::system()->generate64(), 16).toStdString();
    std::string error;
    velqo::brokeraccess::BrokerFiles files(options.write_broker);
    if (options.broker_tls_port != 0)
        files.SetTlsListener(options.broker_tls_port, options.broker_tls_cert, options.broker_tls_key,
                             "0.0.0.0");
    if (files.Write(options.broker_port, "mirolan-admin", password, &error))
        return 0;
    std::fprintf(stderr, "devserver: %s\n", error.c_str());
    return 1;
}

// The files of a TURN relay for the calls between networks.
int WriteTurnFiles(const velqo::ServerOptions& options)
{
    velqo::turnaccess::TurnSettings settings;
    settings.listen_address = options.turn_listen_host;
    settings.port = options.turn_listen_port;
    settings.external_address = options.turn_external;
    settings.secret = options.turn_secret;
    settings.stun_port = options.turn_stun_port;
    settings.allowed_peer_ranges = options.turn_allowed_peers;
    settings.log_requests = options.turn_verbose;
    settings.allow_own_peers = options.turn_allow_own_peers;
    std::string error;
    if (velqo::turnaccess::TurnFiles(options.write_turn).Write(settings, &error))
        return 0;
    std::fprintf(stderr, "devserver: %s\n", error.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int k = 0; k < argc; ++k)
        arguments << QString::fromLocal8Bit(argv[k]);
    velqo::ServerOptions options;
    std::string message;
    if (!velqo::ServerOptions::Parse(arguments, options, message)) {
        std::fprintf(stderr, "devserver: %s\n", message.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(velqo::ServerOptions::HelpText().c_str(), stdout);
        return 0;
    }
    if (options.launch_link) {
        std::printf("%s\n", velqo::SeedData::TeachersLaunchLink(velqo::ServerClock::RealSeconds()).c_str());
        return 0;
    }
    if (!options.write_config.empty()) {
        std::string error;
        const velqo::ClientConfigTarget target{options.public_name, options.port, options.heartbeat_name,
                                               options.client_broker_tls_port, options.client_broker_ca};
        if (velqo::WriteClientConfig(options.write_config, target, error))
            return 0;
        std::fprintf(stderr, "devserver: %s\n", error.c_str());
        return 1;
    }
    if (!options.write_broker.empty())
        return WriteBrokerFiles(options);
    if (!options.write_turn.empty())
        return WriteTurnFiles(options);
    // The seeded pages are drawn with text, which needs a GUI application;
    // the server never shows anything.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ProvideRuntimeFolder(options.data_folder);
    QGuiApplication application(argc, argv);
    if (options.broker_host.empty()) {
        // No broker to provision: admissions stand as issued.
        velqo::NoBrokerAccess broker;
        return velqo::RunDevServer(options, broker);
    }
    std::string admin, password;
    if (!velqo::brokeraccess::BrokerFiles::ReadAdmin(options.broker_admin_file, &admin, &password)) {
        std::fprintf(stderr, "devserver: cannot read the broker administrator from %s\n",
                     options.broker_admin_file.c_str());
        return 2;
    }
    velqo::MosquittoBrokerAccess broker(options.broker_host, options.broker_port, admin, password);
    return velqo::RunDevServer(options, broker);
}
