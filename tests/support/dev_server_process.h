#pragma once

#include <QDeadlineTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace velqo::test {

// A devserver of the test's own: its data folder (a fresh one unless given),
// ephemeral ports (HTTP and heartbeat, on loopback unless the arguments say
// otherwise) that the server announces,
// stopped by its pid when the object goes. Starting again on the same folder
// keeps the data.
class DevServerProcess {
public:
    DevServerProcess();
    explicit DevServerProcess(QString data_folder);
    ~DevServerProcess();
    DevServerProcess(const DevServerProcess&) = delete;
    DevServerProcess& operator=(const DevServerProcess&) = delete;

    // Before Start: the program runs under prefix ("ip netns exec <name>"),
    // in a network the test reaches from inside it.
    void RunIn(std::vector<std::string> prefix) { prefix_ = std::move(prefix); }
    // Starts devserver on --port 0 --heartbeat-port 0 with the extra
    // arguments (which may name other ports) and waits until it answers;
    // false (with the reason in Log()) when it does not.
    bool Start(const QStringList& extra_arguments = QStringList(), int timeout_ms = 30000);
    // SIGTERM to its pid, SIGKILL after a grace time; true when it ended by
    // itself with exit code 0.
    bool Stop();
    bool Running() const;

    quint16 Port() const { return port_; }
    quint16 HeartbeatPort() const { return heartbeat_port_; }
    // The loopback address the heartbeat channel listens on.
    QString HeartbeatHost() const { return heartbeat_host_; }
    qint64 Pid() const;
    // "http://<address>:<port>" on the address it listens on (127.0.0.1
    // when on every address), for the test to reach it.
    QString BaseUrl() const;
    // "http://<public name>:<port>", as its answers and written
    // configurations name it.
    QString PublicUrl() const;
    QString Url(const QString& path) const;
    QString DataFolder() const { return data_folder_; }
    // What the server wrote to standard error: one line per request.
    QString Log() const;

    // Writes a client "mirolan.cfg" pointing every endpoint at this server.
    bool WriteClientConfig(const QString& path) const;

    static QString Program();

private:
    bool ReadAnnouncedPorts(int timeout_ms);
    QString ReadLine(const QDeadlineTimer& deadline);
    bool Answers(int timeout_ms) const;

    QString data_folder_;
    QString log_file_;
    std::unique_ptr<QProcess> process_;
    quint16 port_ = 0;
    quint16 heartbeat_port_ = 0;
    QString heartbeat_host_ = QStringLiteral("127.0.0.1");
    QString address_ = QStringLiteral("127.0.0.1");
    std::vector<std::string> prefix_;
    QString public_name_ = QStringLiteral("127.0.0.1");
};

// One devserver for a whole test binary, with "mirolan.cfg" beside the
// binary pointing at it before the first test (client code reads its
// endpoint table from there once per process). In one file of the binary:
//     const auto* const g_devserver = velqo::test::AddDevServerEnvironment();
// and in the tests: velqo::test::DevServerEnvironment::Server().
class DevServerEnvironment : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;
    static DevServerProcess& Server();
    static QString ConfigPath();
};

::testing::Environment* AddDevServerEnvironment();

}  // namespace velqo::test
