/*
 * Runs a turnserver process for a test, with a second one for STUN when the settings ask for it.
 * Start picks a port where none is given and calls Launch, which writes the configuration files,
 * starts the children and polls with TurnProbe until the relay answers. The two pids are the
 * shared state: zero means no child, and Stop can be called at any time, as Launch and the
 * destructor do.
 */
#include "tests/support/turn_relay.h"

#include "tests/support/child_process.h"
#include "tests/support/turn_probe.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QUdpSocket>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace velqo::test {

namespace {

constexpr char kRelay[] = "/usr/bin/turnserver";

}  // namespace

int TurnRelay::FreePort()
{
    // The system picks a UDP port and TCP then tries the same number. Both sockets close on
    // return, so the port is free for the relay but not reserved.
    for (int attempt = 0; attempt < 20; ++attempt) {
        QUdpSocket udp;
        if (!udp.bind(QHostAddress(QHostAddress::LocalHost), 0))
            continue;
        QTcpServer tcp;
        if (tcp.listen(QHostAddress(QHostAddress::LocalHost), udp.localPort()))
            return udp.localPort();
    }
    return 0;
}

TurnRelay::TurnRelay()
{
    std::string pattern = "/tmp/mirolan-turn-XXXXXX";
    if (::mkdtemp(pattern.data()))
        folder_ = pattern;
}

TurnRelay::~TurnRelay()
{
    Stop();
    if (!folder_.empty() && !qEnvironmentVariableIsSet("MIROLAN_KEEP_TEST_FILES"))
        QDir(QString::fromStdString(folder_)).removeRecursively();
}

bool TurnRelay::Start(turnaccess::TurnSettings settings, const std::vector<std::string>& prefix)
{
    // A free port may be taken between choosing it and the relay binding it
    // (other tests' connections come from the same range): a chosen one gets
    // a few tries.
    const bool choose = settings.port == 0;
    for (int attempt = 0; attempt < (choose ? 3 : 1); ++attempt) {
        if (choose)
            settings.port = FreePort();
        if (Launch(settings, prefix))
            return true;
    }
    return false;
}

bool TurnRelay::Launch(const turnaccess::TurnSettings& settings, const std::vector<std::string>& prefix)
{
    // Ends the children of an earlier launch before their pids are overwritten.
    Stop();
    settings_ = settings;
    const turnaccess::TurnFiles files(folder_);
    if (folder_.empty() || !files.Write(settings_, &error_))
        return false;
    std::vector<std::string> command = prefix;
    command.insert(command.end(), {kRelay, "-c", files.ConfigPath()});
    const pid_t pid = StartChildProcess(std::move(command));
    if (pid < 0) {
        error_ = "cannot start turnserver";
        return false;
    }
    pid_ = pid;
    if (settings_.stun_port != 0) {
        std::vector<std::string> stun = prefix;
        stun.insert(stun.end(), {kRelay, "-c", files.StunConfigPath()});
        stun_pid_ = StartChildProcess(std::move(stun));
        if (stun_pid_ < 0) {
            // Back to zero, the mark for no child; Stop then ends the relay started above.
            stun_pid_ = 0;
            error_ = "cannot start the STUN service";
            Stop();
            return false;
        }
    }
    if (!prefix.empty())
        return true;  // elsewhere: its user waits for it
    const TurnProbe probe(settings_.listen_address, settings_.port);
    for (int attempt = 0; attempt < 50; ++attempt) {
        // Fifty waits of up to 100 ms give the relay about five seconds.
        if (probe.Answers(100))
            return true;
        int status = 0;
        // waitpid has reaped the child here, so its pid may be reused by the system; zeroing it
        // keeps Stop from ending a stranger.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = 0;
            break;
        }
    }
    error_ = "turnserver did not answer on port " + std::to_string(settings_.port) + ": " + Log();
    Stop();
    return false;
}

void TurnRelay::Stop()
{
    for (pid_t* pid : {&pid_, &stun_pid_}) {
        if (*pid > 0)
            EndChildProcess(*pid);
        *pid = 0;
    }
}

std::string TurnRelay::Log(int tail_chars) const
{
    QFile file(QString::fromStdString(turnaccess::TurnFiles(folder_).LogPath()));
    if (!file.open(QIODevice::ReadOnly))
        return std::string();
    const QByteArray text = file.readAll();
    return (tail_chars > 0 ? text.right(tail_chars) : text).toStdString();
}

}  // namespace velqo::test
