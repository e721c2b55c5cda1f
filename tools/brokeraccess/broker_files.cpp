#include "tools/brokeraccess/broker_files.h"

#include "platform/sigsdk/signal_errors.h"
#include "tools/brokeraccess/dynsec_password.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <cstdint>

#include <pwd.h>
#include <unistd.h>

namespace velqo::brokeraccess {

namespace {

constexpr char kAdminRole[] = "admin";
constexpr char kControlTopics[] = "$CONTROL/dynamic-security/#";

bool WriteFile(const QString& path, const QByteArray& content, std::string* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit()) {
        *error = "cannot write " + path.toStdString() + ": " + file.errorString().toStdString();
        return false;
    }
    return true;
}

QJsonObject Acl(const char* type, const char* topic)
{
    return {{QStringLiteral("acltype"), QString::fromLatin1(type)},
            {QStringLiteral("topic"), QString::fromLatin1(topic)},
            {QStringLiteral("allow"), true}};
}

}  // namespace

BrokerFiles::BrokerFiles(std::string folder) : folder_(std::move(folder)) {}

void BrokerFiles::SetTlsListener(int port, std::string cert_file, std::string key_file, std::string address)
{
    tls_port_ = port;
    tls_cert_file_ = std::move(cert_file);
    tls_key_file_ = std::move(key_file);
    tls_address_ = std::move(address);
}

std::string BrokerFiles::TlsListenerLines(std::string* error) const
{
    if (tls_port_ == 0)
        return std::string();
    const QString cert = QString::fromStdString(folder_ + "/tls-cert.pem");
    const QString key = QString::fromStdString(folder_ + "/tls-key.pem");
    QFile::remove(cert);
    QFile::remove(key);
    if (!QFile::copy(QString::fromStdString(tls_cert_file_), cert) ||
        !QFile::copy(QString::fromStdString(tls_key_file_), key) ||
        !QFile::setPermissions(key, QFile::ReadOwner | QFile::WriteOwner)) {
        *error = "cannot copy the broker's certificate " + tls_cert_file_ + " and key " + tls_key_file_;
        return std::string();
    }
    return "listener " + std::to_string(tls_port_) + " " + tls_address_ + "\ncertfile " + cert.toStdString() +
           "\nkeyfile " + key.toStdString() + "\n";
}

std::string BrokerFiles::ConfigPath() const
{
    return folder_ + "/mosquitto.conf";
}

std::string BrokerFiles::StorePath() const
{
    return folder_ + "/dynsec.json";
}

std::string BrokerFiles::LogPath() const
{
    return folder_ + "/mosquitto.log";
}

std::string BrokerFiles::RetainedPath() const
{
    return folder_ + "/retained";
}

void BrokerFiles::SetRateBound(double messages_per_s, double message_burst, double bytes_per_s,
                               double byte_burst)
{
    rate_lines_ = "plugin_opt_messages_per_s " + std::to_string(messages_per_s) +
                  "\nplugin_opt_message_burst " + std::to_string(message_burst) +
                  "\nplugin_opt_bytes_per_s " + std::to_string(bytes_per_s) + "\nplugin_opt_byte_burst " +
                  std::to_string(byte_burst) + "\n";
}

std::string BrokerFiles::FindGuard()
{
    // Beside the running program (devserver in the build or as installed);
    // else where the build put it.
    const QString beside = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const QString installed = QFileInfo(beside).absolutePath() + QStringLiteral("/mirolan_broker_guard.so");
    if (QFile::exists(installed))
        return installed.toStdString();
#ifdef MIROLAN_BROKER_GUARD
    if (QFile::exists(QStringLiteral(MIROLAN_BROKER_GUARD)))
        return MIROLAN_BROKER_GUARD;
#endif
    return std::string();
}

// The broker's user may not reach the build's folders: the guard is read
// from the broker's own.
std::string BrokerFiles::CopyGuard(std::string* error) const
{
    const std::string found = FindGuard();
    const QString copy = QString::fromStdString(folder_ + "/mirolan_broker_guard.so");
    if (found.empty()) {
        *error = "the broker guard plugin (mirolan_broker_guard.so) is not built";
        return std::string();
    }
    QFile::remove(copy);
    if (!QFile::copy(QString::fromStdString(found), copy)) {
        *error = "cannot copy the broker guard plugin " + found;
        return std::string();
    }
    return copy.toStdString();
}

std::string BrokerFiles::AdminPath() const
{
    return folder_ + "/admin";
}

bool BrokerFiles::ReadAdmin(const std::string& path, std::string* user, std::string* password)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = file.readAll().split('\n');
    if (lines.size() < 2 || lines[0].isEmpty() || lines[1].isEmpty())
        return false;
    *user = lines[0].toStdString();
    *password = lines[1].toStdString();
    return true;
}

bool BrokerFiles::WriteAdmin(const std::string& admin_user, const std::string& admin_password,
                             std::string* error) const
{
    const QString path = QString::fromStdString(AdminPath());
    return WriteFile(path, QByteArray::fromStdString(admin_user + "\n" + admin_password + "\n"), error) &&
           QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

std::string BrokerFiles::FindPlugin()
{
    const QStringList candidates =
        QDir(QStringLiteral("/usr/lib")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& folder : candidates) {
        const QString path =
            QStringLiteral("/usr/lib/") + folder + QStringLiteral("/mosquitto_dynamic_security.so");
        if (QFile::exists(path))
            return path.toStdString();
    }
    return std::string();
}

bool BrokerFiles::Write(int port, const std::string& admin_user, const std::string& admin_password,
                        std::string* error) const
{
    if (!QDir().mkpath(QString::fromStdString(folder_))) {
        *error = "cannot create " + folder_;
        return false;
    }
    if (!QFile::exists(QString::fromStdString(StorePath())) &&
        !(WriteStore(admin_user, admin_password, error) && WriteAdmin(admin_user, admin_password, error)))
        return false;
    // The administrator the store was made with, when it was.
    std::string admin = admin_user;
    std::string password;
    ReadAdmin(AdminPath(), &admin, &password);
    return WriteConfig(port, admin, error) && HandToBroker(error);
}

bool BrokerFiles::WriteConfig(int port, const std::string& admin_user, std::string* error) const
{
    const std::string plugin = FindPlugin();
    if (plugin.empty()) {
        *error = "mosquitto's dynamic-security plugin is not installed";
        return false;
    }
    const std::string guard = CopyGuard(error);
    if (guard.empty())
        return false;
    std::string tls_lines = TlsListenerLines(error);
    if (tls_port_ != 0 && tls_lines.empty())
        return false;
    const std::string config =
        "# Written by brokeraccess: a private broker on loopback.\n"
        "per_listener_settings false\n"
        "allow_anonymous false\n"
        // Kept sessions and what is queued for them outlive a restart of
        // the broker; saved every half minute besides at its end, so a
        // broker that dies loses that much at most.
        "persistence true\n"
        "persistence_location " +
        folder_ +
        "/\n"
        "autosave_interval 30\n"
        // A member's message is at most the cap: a larger payload is refused
        // with "packet too large", a larger packet ends its connection.
        "message_size_limit " +
        std::to_string(sigsdk::kMaxMessageSize) + "\nmax_packet_size " +
        std::to_string(sigsdk::kMaxPacketSize) +
        "\n"
        // Strokes and chat lines are small and each waited for: one is
        // sent at once, not held until the last one is acknowledged (a
        // round trip, seconds behind a narrow way's queue). The members'
        // own ends do the same.
        "set_tcp_nodelay true\n"
        // A member who reads slowly for a while, or is away, keeps what
        // the others send meanwhile: the guard holds each account to a
        // lesson's pace, so these bounds hold more than one member can send
        // while a session is kept (the signalling client asks for ten
        // minutes). A session goes when its client asks, and after an hour
        // whatever it asked (the broker counts this bound in hours).
        "persistent_client_expiration 1h\n"
        "max_queued_messages 100000\n"
        "max_queued_bytes " +
        std::to_string(std::uint64_t{512} * sigsdk::kMaxMessageSize) +
        "\n"
        "listener " +
        std::to_string(port) +
        " 127.0.0.1\n"
        // The guard first: it judges the client id before the
        // dynamic-security plugin judges the password.
        "plugin " +
        guard + "\nplugin_opt_admin " + admin_user + "\nplugin_opt_retained_file " + RetainedPath() + "\n" +
        rate_lines_ + "plugin " + plugin + "\nplugin_opt_config_file " + StorePath() + "\nlog_dest file " +
        LogPath() + "\nlog_type error\nlog_type warning\nlog_type notice\nlog_type information\n" + tls_lines;
    return WriteFile(QString::fromStdString(ConfigPath()), QByteArray::fromStdString(config), error);
}

bool BrokerFiles::WriteStore(const std::string& admin_user, const std::string& admin_password,
                             std::string* error) const
{
    QJsonObject admin{{QStringLiteral("username"), QString::fromStdString(admin_user)},
                      {QStringLiteral("roles"), QJsonArray{QJsonObject{{"rolename", kAdminRole}}}}};
    DynsecPassword::Make(QByteArray::fromStdString(admin_password)).AddTo(admin);
    const QJsonObject role{{QStringLiteral("rolename"), kAdminRole},
                           {QStringLiteral("acls"), QJsonArray{Acl("publishClientSend", kControlTopics),
                                                               Acl("publishClientReceive", kControlTopics),
                                                               Acl("subscribePattern", kControlTopics)}}};
    const QJsonObject defaults{{QStringLiteral("publishClientSend"), false},
                               {QStringLiteral("publishClientReceive"), true},
                               {QStringLiteral("subscribe"), false},
                               {QStringLiteral("unsubscribe"), true}};
    const QJsonObject store{{QStringLiteral("clients"), QJsonArray{admin}},
                            {QStringLiteral("roles"), QJsonArray{role}},
                            {QStringLiteral("defaultACLAccess"), defaults}};
    const QString path = QString::fromStdString(StorePath());
    // Password hashes: for the broker's eyes only.
    return WriteFile(path, QJsonDocument(store).toJson(), error) &&
           QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

bool BrokerFiles::HandToBroker(std::string* error) const
{
    if (::geteuid() != 0)
        return true;  // the broker runs as us
    const passwd* user = ::getpwnam("mosquitto");
    if (!user)
        return true;  // no user to drop to: the broker stays root
    const QString folder = QString::fromStdString(folder_);
    QStringList paths{folder};
    for (const QString& name : QDir(folder).entryList(QDir::Files))
        paths << folder + QLatin1Char('/') + name;
    for (const QString& path : paths) {
        if (::chown(QFile::encodeName(path).constData(), user->pw_uid, user->pw_gid) != 0) {
            *error = "cannot hand " + path.toStdString() + " to the mosquitto user";
            return false;
        }
    }
    // The folder's parents must let that user through.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                      QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    return true;
}

}  // namespace velqo::brokeraccess
