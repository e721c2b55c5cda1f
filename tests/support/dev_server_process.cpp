/*
 * Runs the devserver as a child process and learns from its standard output where it listens.
 * Start passes port 0, reads the real ports from two announcement lines and, unless a prefix
 * command is set, waits for a first HTTP answer; the URLs are meaningful once it has returned
 * true. Stop ends the process and clears the ports, and both the destructor and a new Start go
 * through it. The environment class shares one server across the test program and writes the
 * client configuration beside the executable.
 */
#include "tests/support/dev_server_process.h"

#include "tests/support/test_environment.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTcpSocket>

namespace velqo::test {

namespace {

constexpr int kStopGraceMs = 10000;

QString FreshFolder()
{
    // Numbered, so that servers started by one test program share neither a data folder nor the
    // log named after it.
    static int count = 0;
    return TestEnvironment::MakeFolder(QStringLiteral("devserver_%1").arg(++count));
}

std::unique_ptr<DevServerProcess> g_server;

}  // namespace

DevServerProcess::DevServerProcess() : DevServerProcess(FreshFolder()) {}

// The log path is built from the member, as the parameter has already been moved from;
// data_folder_ therefore has to be declared before log_file_.
DevServerProcess::DevServerProcess(QString data_folder)
    : data_folder_(std::move(data_folder)), log_file_(data_folder_ + ".log")
{
}

DevServerProcess::~DevServerProcess()
{
    Stop();
}

QString DevServerProcess::Program()
{
    return QStringLiteral(MIROLAN_DEVSERVER_PROGRAM);
}

bool DevServerProcess::Start(const QStringList& extra_arguments, int timeout_ms)
{
    Stop();
    process_ = std::make_unique<QProcess>();
    // Appended, so that Log still shows the earlier runs after a restart.
    process_->setStandardErrorFile(log_file_, QIODevice::Append);
    QStringList words;
    for (size_t i = 1; i < prefix_.size(); ++i)
        words << QString::fromStdString(prefix_[i]);
    words << Program() << "--data" << data_folder_ << "--port"
          << "0"
          << "--heartbeat-port"
          << "0" << extra_arguments;
    // Without a prefix the devserver's path is taken off the list and started. With a prefix of
    // two words, a and b, the program is a, and its arguments are b, the devserver's path and then
    // the options.
    if (prefix_.empty())
        process_->start(words.takeFirst(), words);
    else
        process_->start(QString::fromStdString(prefix_.front()), words);
    // In a network of its own it cannot be reached from here: its
    // announcement comes once it listens.
    if (!process_->waitForStarted(timeout_ms) || !ReadAnnouncedPorts(timeout_ms) ||
        (prefix_.empty() && !Answers(timeout_ms))) {
        Stop();
        return false;
    }
    return true;
}

QString DevServerProcess::ReadLine(const QDeadlineTimer& deadline)
{
    // A complete line that is already buffered is returned even if the process has ended.
    // Otherwise the wait goes in slices of 100 ms, so that an exit or the deadline is noticed;
    // both give an empty string.
    while (!process_->canReadLine()) {
        if (process_->state() != QProcess::Running || deadline.hasExpired())
            return QString();
        process_->waitForReadyRead(100);
    }
    return QString::fromUtf8(process_->readLine());
}

bool DevServerProcess::ReadAnnouncedPorts(int timeout_ms)
{
    // "listening on http://<name>:<port>/", with " (on <address>)" when it
    // listens on an address other than its name.
    static const QRegularExpression announced(
        QStringLiteral("listening on http://([^:/]+):(\\d+)/(?: \\(on ([0-9.]+)\\))?"));
    static const QRegularExpression heartbeat(QStringLiteral("heartbeat on ([0-9.]+):(\\d+)"));
    // One deadline covers both lines, which are read in the order the server prints them.
    const QDeadlineTimer deadline(timeout_ms);
    const QRegularExpressionMatch match = announced.match(ReadLine(deadline));
    // toUShort gives 0 for a number above 65535, which the return below treats like a missing
    // line.
    port_ = match.hasMatch() ? match.captured(2).toUShort() : 0;
    public_name_ = match.captured(1);
    const QString bound = match.captured(3).isEmpty() ? match.captured(1) : match.captured(3);
    // The wildcard address is for listening, not for connecting, so the server is reached over
    // loopback.
    address_ = bound == QLatin1String("0.0.0.0") ? QStringLiteral("127.0.0.1") : bound;
    const QRegularExpressionMatch heartbeat_match = heartbeat.match(ReadLine(deadline));
    if (heartbeat_match.hasMatch())
        heartbeat_host_ = heartbeat_match.captured(1);
    heartbeat_port_ = heartbeat_match.hasMatch() ? heartbeat_match.captured(2).toUShort() : 0;
    return port_ != 0 && heartbeat_port_ != 0;
}

// Any HTTP answer will do: the server is serving.
bool DevServerProcess::Answers(int timeout_ms) const
{
    QTcpSocket socket;
    socket.connectToHost(address_, port_);
    if (!socket.waitForConnected(timeout_ms))
        return false;
    // HTTP/1.0 requires no Host header, and the empty line ends the request. Each of the waits may
    // take the full timeout_ms.
    socket.write("GET / HTTP/1.0\r\n\r\n");
    return socket.waitForBytesWritten(timeout_ms) && socket.waitForReadyRead(timeout_ms) &&
           socket.readAll().startsWith("HTTP/1.");
}

// True only when a running server ends within the grace period with exit code 0. Having nothing to
// stop, a server that had already ended and one that had to be killed all give false.
bool DevServerProcess::Stop()
{
    if (!process_)
        return false;
    bool clean = false;
    if (process_->state() != QProcess::NotRunning) {
        process_->terminate();
        if (!process_->waitForFinished(kStopGraceMs)) {
            process_->kill();
            process_->waitForFinished(kStopGraceMs);
        } else {
            clean = process_->exitStatus() == QProcess::NormalExit && process_->exitCode() == 0;
        }
    }
    process_.reset();
    port_ = 0;
    heartbeat_port_ = 0;
    return clean;
}

bool DevServerProcess::Running() const
{
    return process_ && process_->state() == QProcess::Running;
}

qint64 DevServerProcess::Pid() const
{
    return process_ ? process_->processId() : 0;
}

QString DevServerProcess::BaseUrl() const
{
    return QStringLiteral("http://%1:%2").arg(address_).arg(port_);
}

// Uses the announced name, which can differ from the address that BaseUrl connects to.
QString DevServerProcess::PublicUrl() const
{
    return QStringLiteral("http://%1:%2").arg(public_name_).arg(port_);
}

QString DevServerProcess::Url(const QString& path) const
{
    return BaseUrl() + path;
}

QString DevServerProcess::Log() const
{
    QFile file(log_file_);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool DevServerProcess::WriteClientConfig(const QString& path) const
{
    // Runs the program a second time, just to write the file, and waits for it. The server has to
    // be started first, since the port is 0 before that.
    return QProcess::execute(Program(),
                             {"--write-config", path, "--port", QString::number(port_), "--heartbeat-host",
                              heartbeat_host_, "--public-name", public_name_}) == 0;
}

void DevServerEnvironment::SetUp()
{
    g_server = std::make_unique<DevServerProcess>();
    ASSERT_TRUE(g_server->Start()) << g_server->Log().toStdString();
    ASSERT_TRUE(g_server->WriteClientConfig(ConfigPath()));
}

void DevServerEnvironment::TearDown()
{
    QFile::remove(ConfigPath());
    g_server.reset();
}

DevServerProcess& DevServerEnvironment::Server()
{
    // Valid only between SetUp and TearDown, while the shared server exists.
    return *g_server;
}

QString DevServerEnvironment::ConfigPath()
{
    return QCoreApplication::applicationDirPath() + "/mirolan.cfg";
}

::testing::Environment* AddDevServerEnvironment()
{
    // GoogleTest takes ownership of the environment and deletes it.
    return ::testing::AddGlobalTestEnvironment(new DevServerEnvironment);
}

}  // namespace velqo::test
