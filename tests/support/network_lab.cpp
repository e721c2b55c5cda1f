/*
 * Builds a small internet out of network namespaces by running ip, iptables, sysctl and tc as
 * root. Build creates the namespaces, then links, addresses, routes and firewall rules, and made_
 * records what exists so that Remove deletes just that. Run starts a command inside a namespace or
 * as it stands and leaves the output of a failure in error_. The calls that shape, open, move or
 * silence something edit what Build set up, so they need a built lab and rely on its device names,
 * chain names and rule numbers.
 */
#include "tests/support/network_lab.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <thread>

namespace velqo::test {

namespace {

constexpr char kIp[] = "/usr/sbin/ip";
constexpr char kIptables[] = "/usr/sbin/iptables";
constexpr char kTc[] = "/usr/sbin/tc";
constexpr char kNamespaces[] = "/run/netns";
constexpr char kOwnPrefix[] = "mlab";

const char* Suffix(NetworkLab::Place place)
{
    switch (place) {
        case NetworkLab::kPublic:
            return "pub";
        case NetworkLab::kRouterA:
            return "ra";
        case NetworkLab::kRouterB:
            return "rb";
        case NetworkLab::kHomeA:
            return "ha";
        case NetworkLab::kHomeB:
            return "hb";
    }
    return "";
}

// Runs command and waits; its output when it failed, else empty with ok set.
bool RunCommand(const std::vector<std::string>& command, std::string* output)
{
    // The arguments are passed one by one without a shell, so nothing in them needs quoting.
    QStringList arguments;
    for (size_t i = 1; i < command.size(); ++i)
        arguments << QString::fromStdString(command[i]);
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QString::fromStdString(command.front()), arguments);
    const bool finished = process.waitForFinished(10000);
    // A program that cannot start, takes over ten seconds, crashes or returns a nonzero code
    // counts as failed. On success output is not touched, so an older error text stays in it.
    if (finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return true;
    if (!finished)
        process.kill();
    QString text;
    for (const std::string& word : command)
        text += QString::fromStdString(word) + QLatin1Char(' ');
    *output = text.toStdString() + ": " + process.readAll().trimmed().toStdString();
    return false;
}

// Namespaces of ours that a test which did not end left behind.
void RemoveStale()
{
    const QStringList names = QDir(QString::fromLatin1(kNamespaces))
                                  .entryList({QString::fromLatin1(kOwnPrefix) + '*'}, QDir::Files);
    for (const QString& name : names) {
        // The name "mlab1234-ra" gives 1234. A name without a number there gives 0 and is left
        // alone.
        const pid_t owner =
            name.mid(static_cast<int>(qstrlen(kOwnPrefix))).section(QLatin1Char('-'), 0, 0).toInt();
        // Signal 0 delivers nothing and only tests whether the process exists. Namespaces with a
        // living owner stay, so tests that run side by side do not remove each other's.
        if (owner > 0 && owner != ::getpid() && ::kill(owner, 0) != 0) {
            std::string ignored;
            RunCommand({kIp, "netns", "del", name.toStdString()}, &ignored);
        }
    }
}

}  // namespace

// The pid keeps labs of different processes apart and tells RemoveStale whose they are. Two labs
// in one process share their names, so only one can be built at a time.
NetworkLab::NetworkLab() : prefix_(kOwnPrefix + std::to_string(::getpid()) + "-") {}

NetworkLab::~NetworkLab()
{
    Remove();
}

std::string NetworkLab::Unavailable()
{
    if (::geteuid() != 0)
        return "network namespaces need root";
    for (const char* program : {kIp, kIptables, kTc})
        if (!QFileInfo(QString::fromLatin1(program)).isExecutable())
            return std::string(program) + " is not installed";
    // Makes a namespace for real, since root in a container may still lack the right to. The
    // probe's destructor deletes it, which frees the name for a Build in the same process.
    NetworkLab probe;
    if (!probe.Run(kPublic, {kIp, "netns", "add", probe.Name(kPublic)}))
        return "cannot make a network namespace: " + probe.Error();
    // Recorded only after the add has worked, so that the destructor does not delete a namespace
    // of the same name made by another lab.
    probe.made_.push_back(kPublic);
    // A namespace alone is not enough: the routers also need the nat table and MASQUERADE, which
    // the kernel may not offer.
    if (!probe.Run(kPublic,
                   {"netns", kIptables, "-t", "nat", "-A", "POSTROUTING", "-o", "lo", "-j", "MASQUERADE"}))
        return "no address translation in a namespace: " + probe.Error();
    return std::string();
}

std::string NetworkLab::Name(Place place) const
{
    return prefix_ + Suffix(place);
}

std::vector<std::string> NetworkLab::Prefix(Place place) const
{
    return {kIp, "netns", "exec", Name(place)};
}

// A command starting with "netns" runs inside place, any other as it is.
bool NetworkLab::Run(Place place, const std::vector<std::string>& command)
{
    std::vector<std::string> full = command;
    // The leading "netns" is only a marker. For router A, {"netns", "sysctl", "-qw"} becomes ip
    // netns exec mlab1234-ra sysctl -qw. Commands with ip -n name their namespace themselves and
    // pass unchanged.
    if (!command.empty() && command.front() == "netns") {
        full = Prefix(place);
        full.insert(full.end(), command.begin() + 1, command.end());
    }
    return RunCommand(full, &error_);
}

bool NetworkLab::Inside(Place place, const std::function<void()>& function)
{
    const std::string path = std::string(kNamespaces) + "/" + Name(place);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error_ = "no namespace " + path;
        return false;
    }
    bool entered = false;
    // setns with CLONE_NEWNET moves only the calling thread, so a thread of its own enters and the
    // caller stays in its network. Joining it at once keeps the captured references valid.
    std::thread thread([&] {
        entered = ::setns(fd, CLONE_NEWNET) == 0;
        if (entered)
            function();
    });
    thread.join();
    ::close(fd);
    if (!entered)
        error_ = "cannot enter " + path;
    // True means that function ran, not that it achieved anything; function has to report its own
    // outcome.
    return entered;
}

// One command makes both ends of the veth pair, with b's end placed straight in its namespace.
// Each end is then brought up, as the pair carries nothing while one is down.
bool NetworkLab::Link(Place a, const std::string& a_name, Place b, const std::string& b_name)
{
    return Run(a, {kIp, "-n", Name(a), "link", "add", "name", a_name, "type", "veth", "peer", "name", b_name,
                   "netns", Name(b)}) &&
           Run(a, {kIp, "-n", Name(a), "link", "set", a_name, "up"}) &&
           Run(b, {kIp, "-n", Name(b), "link", "set", b_name, "up"});
}

bool NetworkLab::Address(Place place, const std::string& device, const std::string& address)
{
    return Run(place, {kIp, "-n", Name(place), "address", "add", address, "dev", device});
}

bool NetworkLab::Build()
{
    RemoveStale();
    for (Place place : {kPublic, kRouterA, kRouterB, kHomeA, kHomeB}) {
        if (!Run(place, {kIp, "netns", "add", Name(place)})) {
            // Remove discards its own output, so error_ still names the command that failed here.
            Remove();
            return false;
        }
        // Recorded before the settings below, so that a failure in one of them removes this
        // namespace too.
        made_.push_back(place);
        // IPv4 only: no address of the host's own networks leaks in.
        if (!Run(place, {"netns", "sysctl", "-qw", "net.ipv6.conf.all.disable_ipv6=1"}) ||
            !Run(place, {"netns", "sysctl", "-qw", "net.ipv6.conf.default.disable_ipv6=1"}) ||
            !Run(place, {kIp, "-n", Name(place), "link", "set", "lo", "up"})) {
            Remove();
            return false;
        }
    }
    struct Home {
        Place router, home;
        const char* wan;      // the router's public address
        const char* uplink;   // the public side's address towards it
        const char* lan;      // the router's address at home
        const char* machine;  // the home machine's
    };
    // The firewall rules below, SetDirectPath and PacketsBetweenHomes spell out these public
    // subnets again, and MoveHome builds on the home ones, so a change here has to be made there
    // too.
    const Home homes[] = {{kRouterA, kHomeA, "198.51.100.2", "198.51.100.1", "10.1.0.1", "10.1.0.2"},
                          {kRouterB, kHomeB, "203.0.113.2", "203.0.113.1", "10.2.0.1", "10.2.0.2"}};
    // The rest of the internet: what goes nowhere else vanishes there
    // quietly, as a private address sent out to the internet does.
    bool ok = Address(kPublic, "lo", std::string(kPublicAddress) + "/32") &&
              Link(kPublic, "world", kPublic, "void") && Address(kPublic, "world", "100.64.0.1/30") &&
              Run(kPublic, {kIp, "-n", Name(kPublic), "neigh", "add", "100.64.0.2", "lladdr",
                            "02:00:00:00:00:01", "dev", "world", "nud", "permanent"}) &&
              Run(kPublic, {kIp, "-n", Name(kPublic), "route", "add", "default", "via", "100.64.0.2"}) &&
              Run(kPublic, {"netns", "sysctl", "-qw", "net.ipv4.ip_forward=1"});
    for (const Home& h : homes) {
        const std::string towards = h.router == kRouterA ? "toa" : "tob";
        // The chain stops at the first failure, which keeps its text in error_. The order matters:
        // a default route needs its gateway's subnet on a device that is up, and the jump to
        // "shape" needs that chain to exist.
        ok = ok && Link(kPublic, towards, h.router, "wan") &&
             Address(kPublic, towards, std::string(h.uplink) + "/24") &&
             Address(h.router, "wan", std::string(h.wan) + "/24") && Link(h.router, "lan", h.home, "eth0") &&
             Address(h.router, "lan", std::string(h.lan) + "/24") &&
             Address(h.home, "eth0", std::string(h.machine) + "/24") &&
             Run(h.router, {kIp, "-n", Name(h.router), "route", "add", "default", "via", h.uplink}) &&
             Run(h.home, {kIp, "-n", Name(h.home), "route", "add", "default", "via", h.lan}) &&
             Run(h.router, {"netns", "sysctl", "-qw", "net.ipv4.ip_forward=1"}) &&
             Run(h.router,
                 {"netns", kIptables, "-t", "nat", "-A", "POSTROUTING", "-o", "wan", "-j", "MASQUERADE"}) &&
             Run(h.router, {"netns", kIptables, "-N", "shape"}) &&
             Run(h.router, {"netns", kIptables, "-A", "FORWARD", "-j", "shape"}) &&
             // A home router's stateful firewall: nothing new comes in from
             // outside. Dropped, an unasked packet leaves no connection
             // behind that would make the translation pick another port
             // for the home's own packets to its sender later.
             Run(h.router, {"netns", kIptables, "-A", "INPUT", "-i", "wan", "-m", "conntrack", "--ctstate",
                            "NEW", "-j", "DROP"}) &&
             Run(h.router, {"netns", kIptables, "-A", "FORWARD", "-i", "wan", "-m", "conntrack", "--ctstate",
                            "NEW", "-j", "DROP"});
    }
    // The public firewall: no router reaches the other directly (rules 1
    // and 2, which SetDirectPath turns).
    ok = ok &&
         Run(kPublic, {"netns", kIptables, "-A", "FORWARD", "-s", "198.51.100.0/24", "-d", "203.0.113.0/24",
                       "-j", "DROP"}) &&
         Run(kPublic, {"netns", kIptables, "-A", "FORWARD", "-s", "203.0.113.0/24", "-d", "198.51.100.0/24",
                       "-j", "DROP"});
    if (!ok)
        Remove();
    return ok;
}

void NetworkLab::Remove()
{
    std::string ignored;
    // One failed deletion does not keep the others from being tried. With made_ cleared, the
    // destructor's call after an explicit Remove does nothing.
    for (Place place : made_)
        RunCommand({kIp, "netns", "del", Name(place)}, &ignored);
    made_.clear();
}

bool NetworkLab::ShapeUplink(Place router, int rate_kbit, double loss)
{
    std::string ignored;
    // Takes off the queue of an earlier call, as the new one is added and not replaced. This fails
    // when there is none, as on the first call, so the message is thrown away instead of going to
    // error_.
    RunCommand({kIp, "netns", "exec", Name(router), kTc, "qdisc", "del", "dev", "wan", "root"}, &ignored);
    // The queue works on what leaves "wan", so the rate bounds what the home sends, not what it
    // receives.
    if (rate_kbit > 0 &&
        !Run(router, {"netns", kTc, "qdisc", "add", "dev", "wan", "root", "tbf", "rate",
                      std::to_string(rate_kbit) + "kbit", "burst", "16kb", "latency", "200ms"}))
        return false;
    if (!Run(router, {"netns", kIptables, "-F", "shape"}))
        return false;
    // Forwarded packets pass "shape" in both directions. With a loss of 0.1, a request and its
    // answer both get through in 0.9 * 0.9 = 81 of 100 cases. The flush above makes a new loss
    // replace the old one.
    return loss <= 0 || Run(router, {"netns", kIptables, "-A", "shape", "-m", "statistic", "--mode", "random",
                                     "--probability", std::to_string(loss), "-j", "DROP"});
}

bool NetworkLab::SetDirectPath(bool open)
{
    const char* verdict = open ? "ACCEPT" : "DROP";
    // Replacing by number keeps the two rules in places 1 and 2 for the next call. Another rule
    // inserted ahead of them in this chain would be overwritten instead.
    return Run(kPublic, {"netns", kIptables, "-R", "FORWARD", "1", "-s", "198.51.100.0/24", "-d",
                         "203.0.113.0/24", "-j", verdict}) &&
           Run(kPublic, {"netns", kIptables, "-R", "FORWARD", "2", "-s", "203.0.113.0/24", "-d",
                         "198.51.100.0/24", "-j", verdict});
}

std::string NetworkLab::MoveHome(Place home)
{
    if (home != kHomeA && home != kHomeB)
        return std::string();
    const Place router = home == kHomeA ? kRouterA : kRouterB;
    const std::string net = std::string("10.") + (home == kHomeA ? "1." : "2.");
    int& subnet = subnet_[home == kHomeA ? 0 : 1];
    const std::string old_machine = net + std::to_string(subnet) + ".2/24";
    ++subnet;
    const std::string gateway = net + std::to_string(subnet) + ".1";
    const std::string machine = net + std::to_string(subnet) + ".2";
    // The new addresses come first because the default route needs a gateway on a connected
    // subnet. The old address goes last, so the machine has one throughout. The router's
    // MASQUERADE rule names no source subnet and so covers the new one.
    const bool moved = Address(router, "lan", gateway + "/24") && Address(home, "eth0", machine + "/24") &&
                       Run(home, {kIp, "-n", Name(home), "route", "replace", "default", "via", gateway}) &&
                       Run(home, {kIp, "-n", Name(home), "address", "del", old_machine, "dev", "eth0"});
    return moved ? machine : std::string();
}

bool NetworkLab::SetSilent(Place home, int port, bool silent)
{
    if (home != kHomeA && home != kHomeB)
        return false;
    // -I puts a rule ahead of the others, and -D deletes one rule with the same match. Lifting the
    // silence therefore takes the same port as before, and a home silenced twice has to be
    // released twice.
    const std::string action = silent ? "-I" : "-D";
    std::vector<std::string> out{"netns", kIptables, action, "OUTPUT", "-o", "eth0"};
    std::vector<std::string> in{"netns", kIptables, action, "INPUT", "-i", "eth0"};
    if (port > 0) {
        const std::string number = std::to_string(port);
        out.insert(out.end(), {"-d", kPublicAddress, "-p", "tcp", "--dport", number});
        in.insert(in.end(), {"-s", kPublicAddress, "-p", "tcp", "--sport", number});
    }
    out.insert(out.end(), {"-j", "DROP"});
    in.insert(in.end(), {"-j", "DROP"});
    return Run(home, out) && Run(home, in);
}

long NetworkLab::PacketsBetweenHomes()
{
    QProcess process;
    // Started directly because RunCommand discards the output of a command that succeeds.
    process.start(QString::fromLatin1(kIp),
                  {QStringLiteral("netns"), QStringLiteral("exec"), QString::fromStdString(Name(kPublic)),
                   QString::fromLatin1(kIptables), QStringLiteral("-L"), QStringLiteral("FORWARD"),
                   QStringLiteral("-v"), QStringLiteral("-n"), QStringLiteral("-x")});
    if (!process.waitForFinished(10000))
        return -1;
    long packets = 0;
    // Both rules name both subnets, one rule for each direction, so the sum covers both ways. The
    // packet count is the first column, and -x prints it in full, as a shortened 12K would not
    // convert to a number.
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.contains(QLatin1String("198.51.100.0/24")) && line.contains(QLatin1String("203.0.113.0/24")))
            packets += line.simplified().section(QLatin1Char(' '), 0, 0).toLong();
    return packets;
}

}  // namespace velqo::test
