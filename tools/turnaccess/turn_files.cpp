#include "tools/turnaccess/turn_files.h"

#include <QDir>
#include <QSaveFile>

namespace velqo::turnaccess {

TurnFiles::TurnFiles(std::string folder) : folder_(std::move(folder)) {}

std::string TurnFiles::ConfigPath() const
{
    return folder_ + "/turnserver.conf";
}

std::string TurnFiles::LogPath() const
{
    return folder_ + "/turnserver.log";
}

std::string TurnFiles::PidPath() const
{
    return folder_ + "/turnserver.pid";
}

std::string TurnFiles::ConfigText(const TurnSettings& settings) const
{
    std::string text =
        "# Written by turnaccess: a TURN relay for calls between networks.\n"
        "listening-ip=" +
        settings.listen_address + "\nlistening-port=" + std::to_string(settings.port) +
        "\nrealm=" + settings.realm + "\nuse-auth-secret\nstatic-auth-secret=" + settings.secret +
        "\nmin-port=" + std::to_string(settings.min_relay_port) +
        "\nmax-port=" + std::to_string(settings.max_relay_port) +
        "\nfingerprint\nno-cli\nno-tls\nno-dtls\nno-multicast-peers\nno-tcp-relay\n"
        "stale-nonce=600\nlog-file=" +
        LogPath() + "\nsimple-log\npidfile=" + PidPath() + "\nuserdb=" + folder_ + "/turndb\n";
    if (!settings.external_address.empty())
        text += "external-ip=" + settings.external_address + "\n";
    if (settings.allow_loopback_peers)
        text += "allow-loopback-peers\n";
    else
        text += "denied-peer-ip=127.0.0.0-127.255.255.255\ndenied-peer-ip=::1\n";
    for (const std::string& range : settings.denied_peer_ranges)
        text += "denied-peer-ip=" + range + "\n";
    if (settings.log_requests)
        text += "verbose\n";
    return text;
}

bool TurnFiles::Write(const TurnSettings& settings, std::string* error) const
{
    if (settings.secret.empty()) {
        *error = "the relay needs a shared secret (--turn-secret)";
        return false;
    }
    if (settings.port < 1 || settings.port > 65535 || settings.min_relay_port < 1024 ||
        settings.max_relay_port > 65535 || settings.min_relay_port > settings.max_relay_port) {
        *error = "the relay's ports are out of range";
        return false;
    }
    if (!QDir().mkpath(QString::fromStdString(folder_))) {
        *error = "cannot create " + folder_;
        return false;
    }
    QSaveFile file(QString::fromStdString(ConfigPath()));
    const QByteArray content = QByteArray::fromStdString(ConfigText(settings));
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit()) {
        *error = "cannot write " + ConfigPath() + ": " + file.errorString().toStdString();
        return false;
    }
    // It holds the secret the credentials are made from.
    QFile::setPermissions(QString::fromStdString(ConfigPath()), QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

}  // namespace velqo::turnaccess
