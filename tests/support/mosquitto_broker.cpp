/*
 * Runs a real mosquitto process for a test, from writing its configuration to ending it. Start
 * picks the ports and calls Launch, which writes the files, starts the child and polls until both
 * the log and the port show that it is up. The provisioning calls share one administrator
 * connection, which needs a started broker and is dropped with it on Stop. A pid_ above zero marks
 * a broker as running, and error_ keeps the reason of the last failure. Settings such as UseTls
 * are read during the start, so they have to come before it.
 */
#include "tests/support/mosquitto_broker.h"

#include "tests/support/child_process.h"
#include "tools/brokeraccess/broker_admin.h"
#include "tools/brokeraccess/broker_files.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTcpServer>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace velqo::test {

namespace {

constexpr char kAdminUser[] = "mirolan-admin";
constexpr char kBroker[] = "/usr/sbin/mosquitto";

// Listening on port 0 makes the system choose a free port. The server closes on return, so the
// number is free at that moment but not reserved. Gives 0 when listening fails.
int FreeLoopbackPort()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 0;
    return server.serverPort();
}

// A completed TCP connection is enough. No MQTT is spoken, so this alone cannot tell the broker
// from another program.
bool PortAnswers(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool answered = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return answered;
}

// Two 64-bit random numbers in hex, up to 32 digits together; leading zeros are dropped, so the
// length varies.
std::string RandomSecret()
{
    return QString::number(QRandomGenerator::system()->generate64(), 16).toStdString() +
           QString::number(QRandomGenerator::system()->generate64(), 16).toStdString();
}

}  // namespace

MosquittoBroker::MosquittoBroker() : admin_password_(RandomSecret())
{
    // Not below the test's TMPDIR: that folder is private to root.
    std::string pattern = "/tmp/mirolan-broker-XXXXXX";
    // mkdtemp replaces the X's in place. On failure folder_ stays empty, which Start turns into an
    // error.
    if (::mkdtemp(pattern.data()))
        folder_ = pattern;
}

MosquittoBroker::~MosquittoBroker()
{
    // Closed while the broker can still answer; Stop would drop it only after the process has
    // ended.
    admin_.reset();
    Stop();
    if (!folder_.empty() && !qEnvironmentVariableIsSet("MIROLAN_KEEP_TEST_FILES"))
        QDir(QString::fromStdString(folder_)).removeRecursively();
}

bool MosquittoBroker::Start()
{
    if (pid_ > 0)
        return true;
    if (folder_.empty()) {
        error_ = "cannot create the broker folder";
        return false;
    }
    // A port picked free may be taken before the broker binds it: try anew.
    const bool fixed_port = port_ != 0;
    // A nonzero port_ from an earlier start is kept, so that Address() stays valid over a restart;
    // then there is one attempt only. Otherwise each of the five attempts draws new ports.
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (!fixed_port) {
            port_ = FreeLoopbackPort();
            if (!tls_cert_file_.empty())
                tls_port_ = FreeLoopbackPort();
        }
        if (Launch())
            return true;
        if (fixed_port)
            return false;
    }
    return false;
}

// Launch calls this after Write and before the child starts, on each launch, because Write
// produces the configuration anew. The file is read whole before it is emptied and rewritten
// through the same handle.
bool MosquittoBroker::RemoveSizeCaps(const brokeraccess::BrokerFiles& files)
{
    QFile file(QString::fromStdString(files.ConfigPath()));
    if (!file.open(QIODevice::ReadWrite)) {
        error_ = "cannot rewrite the broker configuration";
        return false;
    }
    QByteArray kept;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.startsWith("max_packet_size") && !line.startsWith("message_size_limit"))
            kept += line + '\n';
    file.resize(0);
    file.seek(0);
    return file.write(kept) == kept.size();
}

bool MosquittoBroker::Launch()
{
    brokeraccess::BrokerFiles files(folder_);
    if (tls_port_ != 0)
        files.SetTlsListener(tls_port_, tls_cert_file_, tls_key_file_, tls_address_);
    // Empty unless SetRateBound was called, which stores four values in the order used here.
    if (rate_bound_.size() == 4)
        files.SetRateBound(rate_bound_[0], rate_bound_[1], rate_bound_[2], rate_bound_[3]);
    if (!files.Write(port_, kAdminUser, admin_password_, &error_) || (uncapped_ && !RemoveSizeCaps(files)))
        return false;
    // Counted before the child starts, so that a line from an earlier run in the same log does not
    // pass for this one's. With 1 found here, WaitForPort waits for a second.
    const int running_before = RunningLines();
    const pid_t pid = StartChildProcess({kBroker, "-c", files.ConfigPath()});
    if (pid < 0) {
        error_ = "cannot start mosquitto";
        return false;
    }
    pid_ = pid;
    if (WaitForPort(5000, running_before))
        return true;
    // Stop does nothing more if WaitForPort has already found the child ended and set pid_ to
    // zero.
    error_ = "mosquitto did not take connections on port " + std::to_string(port_) + ": " + Log();
    Stop();
    return false;
}

// The broker writes this once all its listeners are open.
int MosquittoBroker::RunningLines() const
{
    const std::string log = Log();
    int lines = 0;
    // Counts matches, not lines; going on from at + 1 steps past the one just found.
    for (size_t at = log.find(" running"); at != std::string::npos; at = log.find(" running", at + 1))
        ++lines;
    return lines;
}

// A port picked free can be taken by another program before the broker
// binds it: then that program answers on it while the broker fails. Only
// the broker's own word that it runs tells them apart.
bool MosquittoBroker::WaitForPort(int timeout_ms, int running_before)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // WNOHANG gives 0 while the child lives. Once it is reaped the system may reuse its pid,
        // so pid_ must be cleared or a later Stop or Pause could signal a stranger.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = 0;  // ended: the port was taken, or the configuration refused
            return false;
        }
        if (RunningLines() > running_before && PortAnswers(port_))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// Only stores the values. Start picks a TLS port together with the plain one, and only if
// cert_file is not empty.
void MosquittoBroker::UseTls(const std::string& cert_file, const std::string& key_file,
                             const std::string& address)
{
    tls_cert_file_ = cert_file;
    tls_key_file_ = key_file;
    tls_address_ = address;
}

void MosquittoBroker::Pause()
{
    if (pid_ > 0)
        ::kill(pid_, SIGSTOP);
}

void MosquittoBroker::Resume()
{
    if (pid_ > 0)
        ::kill(pid_, SIGCONT);
}

void MosquittoBroker::Stop()
{
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGCONT);  // a paused broker could not end
    EndChildProcess(pid_);
    pid_ = 0;
    admin_.reset();
}

std::string MosquittoBroker::Address() const
{
    return "127.0.0.1:" + std::to_string(port_);
}

std::string MosquittoBroker::Log() const
{
    // A log that cannot be opened reads as empty, so RunningLines finds 0 before the broker has
    // written one.
    QFile file(QString::fromStdString(brokeraccess::BrokerFiles(folder_).LogPath()));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

std::string MosquittoBroker::AdminFile() const
{
    return brokeraccess::BrokerFiles(folder_).AdminPath();
}

brokeraccess::BrokerAdmin* MosquittoBroker::Admin()
{
    if (!admin_) {
        auto admin =
            std::make_unique<brokeraccess::BrokerAdmin>("127.0.0.1", port_, kAdminUser, admin_password_);
        // A failed connection is not kept, so the next call tries afresh.
        if (!admin->Connect(&error_))
            return nullptr;
        admin_ = std::move(admin);
    }
    return admin_.get();
}

bool MosquittoBroker::Provision(const std::string& channel,
                                const std::vector<brokeraccess::LessonMember>& members)
{
    brokeraccess::BrokerAdmin* admin = Admin();
    return admin && brokeraccess::ProvisionLesson(*admin, channel, members, &error_);
}

bool MosquittoBroker::ProvisionCall(const std::string& channel,
                                    const std::vector<brokeraccess::CallMember>& members)
{
    brokeraccess::BrokerAdmin* admin = Admin();
    return admin && brokeraccess::ProvisionCall(*admin, channel, members, &error_);
}

// Uid 7 becomes member "7" with key "sk-7" on channel and caller 7 with key "ck-7" on call. If the
// first step fails, the second is not tried.
bool MosquittoBroker::ProvisionLesson(const std::string& channel, const std::string& call,
                                      const std::vector<uint32_t>& uids)
{
    std::vector<brokeraccess::LessonMember> members;
    std::vector<brokeraccess::CallMember> callers;
    for (uint32_t uid : uids) {
        members.push_back({std::to_string(uid), "sk-" + std::to_string(uid)});
        callers.push_back({uid, "ck-" + std::to_string(uid)});
    }
    return Provision(channel, members) && ProvisionCall(call, callers);
}

}  // namespace velqo::test
