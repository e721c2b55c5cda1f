/*
 * Turns one set of relay settings into coturn configuration files in a folder. Write checks the
 * settings first, then saves the text built by ConfigText and, when a STUN port is set, the text
 * from StunConfigText. ConfigText lists the peers to deny and to allow: NormalRange brings ranges
 * into one notation, OwnAddresses collects the host's addresses, and RangeWithout cuts those out
 * of the allowed ranges. The text builders do not check settings themselves, so they rely on the
 * tests in Write.
 */
#include "tools/turnaccess/turn_files.h"

#include <QDir>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QSaveFile>

#include <algorithm>

namespace velqo::turnaccess {

namespace {

// The last address of subnet, its prefix bits kept and the rest set.
QHostAddress LastOf(const QPair<QHostAddress, int>& subnet)
{
    if (subnet.first.protocol() == QAbstractSocket::IPv4Protocol) {
        const quint32 host_bits = subnet.second >= 32 ? 0 : (0xFFFFFFFFu >> subnet.second);
        return QHostAddress(subnet.first.toIPv4Address() | host_bits);
    }
    Q_IPV6ADDR bytes = subnet.first.toIPv6Address();
    // Bit 0 is the top bit of the first byte. For fe80::/10 the loop starts at byte 1 with mask
    // 0x20, which turns 0x80 into 0xbf and every later byte into 0xff.
    for (int bit = subnet.second; bit < 128; ++bit)
        bytes[bit / 8] = static_cast<quint8>(bytes[bit / 8] | (0x80 >> (bit % 8)));
    return QHostAddress(bytes);
}

std::string RangeText(quint32 from, quint32 to)
{
    const std::string first = QHostAddress(from).toString().toStdString();
    return from == to ? first : first + "-" + QHostAddress(to).toString().toStdString();
}

bool IsWildcard(const QHostAddress& address)
{
    return address == QHostAddress::AnyIPv4 || address == QHostAddress::AnyIPv6 ||
           address == QHostAddress::Any;
}

}  // namespace

std::vector<std::string> TurnFiles::OwnAddresses(const TurnSettings& settings)
{
    std::vector<std::string> own;
    const auto add = [&own](const QHostAddress& address) {
        QHostAddress plain = address;
        // An interface's link-local address carries a scope, as in fe80::1%eth0. Dropping it
        // leaves the bare address for the configuration and lets the same address on two
        // interfaces count once.
        plain.setScopeId(QString());
        const std::string text = plain.toString().toStdString();
        if (!plain.isNull() && std::find(own.begin(), own.end(), text) == own.end())
            own.push_back(text);
    };
    // Every address of this machine, whichever one the relay listens on: a
    // peer on another interface of the host is the host all the same.
    const QHostAddress listening(QString::fromStdString(settings.listen_address));
    // A wildcard means every interface and is no peer address; the loop below supplies the real
    // ones.
    if (!IsWildcard(listening))
        add(listening);
    for (const QHostAddress& address : QNetworkInterface::allAddresses())
        add(address);
    if (!settings.external_address.empty())
        add(QHostAddress(QString::fromStdString(settings.external_address)));
    return own;
}

std::vector<std::string> TurnFiles::RangeWithout(const std::string& range,
                                                 const std::vector<std::string>& addresses)
{
    // The range must be one that NormalRange accepts. A single address splits into one part, so
    // from and to are then equal.
    const QStringList ends = QString::fromStdString(NormalRange(range)).split(QLatin1Char('-'));
    const QHostAddress from(ends.front());
    const QHostAddress to(ends.back());
    if (from.protocol() != QAbstractSocket::IPv4Protocol)
        return {NormalRange(range)};
    std::vector<quint32> inside;
    for (const std::string& text : addresses) {
        const QHostAddress address(QString::fromStdString(text));
        if (address.protocol() == QAbstractSocket::IPv4Protocol &&
            address.toIPv4Address() >= from.toIPv4Address() && address.toIPv4Address() <= to.toIPv4Address())
            inside.push_back(address.toIPv4Address());
    }
    std::sort(inside.begin(), inside.end());
    std::vector<std::string> pieces;
    quint64 next = from.toIPv4Address();
    for (const quint32 hole : inside) {
        if (hole > next)
            pieces.push_back(RangeText(static_cast<quint32>(next), hole - 1));
        // The maximum keeps next in place when a hole appears twice.
        next = std::max<quint64>(next, quint64{hole} + 1);
    }
    if (next <= to.toIPv4Address())
        pieces.push_back(RangeText(static_cast<quint32>(next), to.toIPv4Address()));
    // Empty when the holes cover the whole range; ConfigText then writes no allowed line for it.
    return pieces;
}

const std::vector<std::string>& TurnFiles::PrivatePeerRanges()
{
    static const std::vector<std::string> ranges = {
        "10.0.0.0-10.255.255.255",
        "172.16.0.0-172.31.255.255",
        "192.168.0.0-192.168.255.255",
        "100.64.0.0-100.127.255.255",  // shared address space behind carriers' translation
        "169.254.0.0-169.254.255.255",
        "fc00::-fdff:ffff:ffff:ffff:ffff:ffff:ffff:ffff",
        "fe80::-febf:ffff:ffff:ffff:ffff:ffff:ffff:ffff",
    };
    return ranges;
}

std::string TurnFiles::NormalRange(const std::string& text)
{
    const QString range = QString::fromStdString(text).trimmed();
    if (range.contains(QLatin1Char('/'))) {
        const QPair<QHostAddress, int> subnet = QHostAddress::parseSubnet(range);
        // A failed parse gives a null address and a negative length.
        if (subnet.first.isNull() || subnet.second < 0)
            return std::string();
        return subnet.first.toString().toStdString() + "-" + LastOf(subnet).toString().toStdString();
    }
    // Addresses of neither family contain a hyphen, so it can only separate the two ends.
    const QStringList ends = range.split(QLatin1Char('-'));
    if (ends.size() > 2)
        return std::string();
    const QHostAddress from(ends.front());
    const QHostAddress to(ends.back());
    if (from.isNull() || to.isNull() || from.protocol() != to.protocol())
        return std::string();
    return ends.size() == 1 ? from.toString().toStdString()
                            : from.toString().toStdString() + "-" + to.toString().toStdString();
}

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

std::string TurnFiles::StunConfigPath() const
{
    return folder_ + "/stunserver.conf";
}

std::string TurnFiles::StunLogPath() const
{
    return folder_ + "/stunserver.log";
}

std::string TurnFiles::StunConfigText(const TurnSettings& settings) const
{
    // Log, pid file and user database have names of their own, so this service and the relay can
    // run from the same folder without sharing them.
    return "# Written by turnaccess: the STUN service beside the relay (binding requests only).\n"
           "listening-ip=" +
           settings.listen_address + "\nlistening-port=" + std::to_string(settings.stun_port) +
           "\nstun-only\nrealm=" + settings.realm +
           "\nno-cli\nno-tls\nno-dtls\nno-multicast-peers\nlog-file=" + StunLogPath() +
           "\nsimple-log\npidfile=" + folder_ + "/stunserver.pid\nuserdb=" + folder_ + "/stundb\n";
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
    text += "user-quota=" + std::to_string(settings.user_quota) +
            "\ntotal-quota=" + std::to_string(settings.total_quota) + "\n";
    if (settings.allow_loopback_peers)
        text += "allow-loopback-peers\n";
    else
        text += "denied-peer-ip=127.0.0.0-127.255.255.255\ndenied-peer-ip=::1\n";
    for (const std::string& range : PrivatePeerRanges())
        text += "denied-peer-ip=" + range + "\n";
    for (const std::string& range : settings.denied_peer_ranges)
        text += "denied-peer-ip=" + NormalRange(range) + "\n";
    // Loopback peers, when allowed, are this machine's anyway.
    std::vector<std::string> own;
    // With allow_own_peers the list stays empty, so own addresses are neither denied here nor cut
    // out below. The private ranges above remain denied, so an own address in one of them still
    // needs an allowed range.
    for (const std::string& address :
         settings.allow_own_peers ? std::vector<std::string>() : OwnAddresses(settings)) {
        if (!settings.allow_loopback_peers || !QHostAddress(QString::fromStdString(address)).isLoopback())
            own.push_back(address);
    }
    for (const std::string& address : own)
        text += "denied-peer-ip=" + address + "\n";
    // coturn lets an allowed range through whatever denies it: the relay's
    // own addresses are cut out of the allowed ranges.
    for (const std::string& range : settings.allowed_peer_ranges) {
        for (const std::string& piece : RangeWithout(range, own))
            text += "allowed-peer-ip=" + piece + "\n";
    }
    if (settings.log_requests)
        text += "verbose\n";
    return text;
}

bool TurnFiles::Write(const TurnSettings& settings, std::string* error) const
{
    // All settings are checked before the disk is touched, so refused settings leave existing
    // files as they were. The error pointer must not be null, since each failure writes through
    // it.
    if (settings.secret.empty()) {
        *error = "the relay needs a shared secret (--turn-secret)";
        return false;
    }
    // A STUN port of 0 passes and means no STUN service. The lowest and highest relay port may be
    // equal, which leaves a single port.
    if (settings.port < 1 || settings.port > 65535 || settings.stun_port < 0 || settings.stun_port > 65535 ||
        settings.stun_port == settings.port || settings.min_relay_port < 1024 ||
        settings.max_relay_port > 65535 || settings.min_relay_port > settings.max_relay_port) {
        *error = "the relay's ports are out of range";
        return false;
    }
    if (settings.user_quota < 1 || settings.total_quota < settings.user_quota) {
        *error = "the relay's quotas must allow one credential at least one allocation";
        return false;
    }
    for (const auto* ranges : {&settings.denied_peer_ranges, &settings.allowed_peer_ranges}) {
        for (const std::string& range : *ranges) {
            // ConfigText writes the result of NormalRange unchecked, so an unreadable range has to
            // be stopped here or it would end up as a line without a value.
            if (NormalRange(range).empty()) {
                *error = "not an address range: " + range + " (from-to, or address/bits)";
                return false;
            }
        }
    }
    if (!QDir().mkpath(QString::fromStdString(folder_))) {
        *error = "cannot create " + folder_;
        return false;
    }
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed write keeps
    // the previous configuration.
    QSaveFile file(QString::fromStdString(ConfigPath()));
    const QByteArray content = QByteArray::fromStdString(ConfigText(settings));
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit()) {
        *error = "cannot write " + ConfigPath() + ": " + file.errorString().toStdString();
        return false;
    }
    // It holds the secret the credentials are made from.
    QFile::setPermissions(QString::fromStdString(ConfigPath()), QFile::ReadOwner | QFile::WriteOwner);
    if (settings.stun_port == 0)
        return true;
    // The relay's configuration is already in place at this point, so a failure from here on
    // returns false with that file replaced.
    QSaveFile stun(QString::fromStdString(StunConfigPath()));
    const QByteArray stun_content = QByteArray::fromStdString(StunConfigText(settings));
    if (!stun.open(QIODevice::WriteOnly) || stun.write(stun_content) != stun_content.size() ||
        !stun.commit()) {
        *error = "cannot write " + StunConfigPath() + ": " + stun.errorString().toStdString();
        return false;
    }
    return true;
}

}  // namespace velqo::turnaccess
