/*
 * Runs one client program as a child process and drives it by text: commands go to its standard
 * input as lines, and answers are picked out of its standard error, which is written to a log
 * file. Start comes first, as it builds the program folder and environment and creates the process
 * that the commands write to. A command is then sent by Ask and matched by Answer. The reading
 * side shares Output(), which keeps the decoded text, the byte position and the decoder between
 * calls, so repeated looks cost only the newly written part.
 */
#include "tests/lesson/lesson_client.h"

#include "tests/lesson/first_paint_watch.h"

#include "tests/support/dev_server_process.h"
#include "tests/support/wait_until.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTextCodec>
#include <QThread>

#include <algorithm>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace velqo::test {

namespace {

// A short write counts as a failure too. What the file held before is replaced.
bool WriteFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// A file that is missing or can't be opened gives the same empty result as an empty one.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The updater and the crash sender are not part of a lesson.
constexpr char kIdleProgram[] = "#!/bin/sh\nexit 0\n";

}  // namespace

// With root "/tmp/t" and name "student" the program folder is /tmp/t/student and the log
// /tmp/t/student.stderr. The log lies beside the folder, so remaking the folder leaves it alone.
LessonClient::LessonClient(const QString& root, const QString& name, int role)
    : root_(root),
      name_(name),
      role_(role),
      folder_(root + QLatin1Char('/') + name),
      log_(root + QLatin1Char('/') + name + QStringLiteral(".stderr"))
{
}

LessonClient::~LessonClient()
{
    if (Running())
        Stop(2000);
    if (write_watch_ >= 0)
        close(write_watch_);
}

// Stops at the first step that fails and leaves the folder half made; the next start removes it
// before building again.
bool LessonClient::MakeProgramFolder(const DevServerProcess& server)
{
    // Made anew at each start; the user's data beside it stays, as a
    // returning user's does.
    QDir(folder_).removeRecursively();
    if (!QDir().mkpath(folder_))
        return false;
    const QDir built(QStringLiteral(MIROLAN_PROGRAM_DIR));
    for (const QString& library : built.entryList({QStringLiteral("*.so")}, QDir::Files)) {
        if (left_out_.contains(library))
            continue;
        if (!QFile::link(built.filePath(library), folder_ + QLatin1Char('/') + library))
            return false;
    }
    // A data folder the build doesn't have is passed over, but one that exists and can't be linked
    // fails the start.
    for (const char* data : {"skins", "html", "audio", "wav"}) {
        if (built.exists(QLatin1String(data)) &&
            !QFile::link(built.filePath(QLatin1String(data)),
                         folder_ + QLatin1Char('/') + QLatin1String(data)))
            return false;
    }
    // A copy: the client finds its program folder through its own file.
    if (!QFile::copy(built.filePath(QStringLiteral("mirolan")), folder_ + QStringLiteral("/mirolan")))
        return false;
    for (const char* stand_in : {"update", "faultmailer"}) {
        const QString path = folder_ + QLatin1Char('/') + QLatin1String(stand_in);
        if (!WriteFile(path, kIdleProgram) ||
            !QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            return false;
    }
    const QString config = folder_ + QStringLiteral("/mirolan.cfg");
    if (!server.WriteClientConfig(config))
        return false;
    QString text = QString::fromUtf8(ReadFile(config));
    // With role_ 5, "role = 2;" becomes "role = 5;": the first group keeps the name and spacing,
    // and a negative number is replaced as well. The word boundary keeps longer names such as
    // "user_role" untouched.
    text.replace(QRegularExpression(QStringLiteral("(\\brole\\s*=\\s*)-?\\d+;")),
                 QStringLiteral("\\1%1;").arg(role_));
    // The device test counts as done: the lesson starts at once.
    const QString data = root_ + QLatin1Char('/') + name_ + QStringLiteral("-appdata/mirolan");
    return WriteFile(config, text.toUtf8()) && QDir().mkpath(data) &&
           WriteFile(data + QStringLiteral("/setting.cfg"),
                     "application : { device : { first = false; }; };\n");
}

// True means that the process was started, not that the client is ready for anything yet.
bool LessonClient::Start(const DevServerProcess& server, const QString& broker_address,
                         const QStringList& arguments)
{
    if (!MakeProgramFolder(server)) {
        // Written to the log because Output() reads from there, so the caller finds the reason in
        // the usual place.
        WriteFile(log_, "the program folder could not be made\n");
        return false;
    }
    const QString runtime = root_ + QLatin1Char('/') + name_ + QStringLiteral("-run");
    QDir().mkpath(runtime);
    // A runtime directory has to be accessible to its owner alone, and mkpath doesn't ensure that.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString home = root_ + QLatin1Char('/') + name_;
    environment.insert(QStringLiteral("APPDATA"), home + QStringLiteral("-appdata"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("-data"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("-config"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("HOME"), home + QStringLiteral("-home"));
    environment.insert(QStringLiteral("MIROLAN_RTC_BROKER"), broker_address);
    environment.insert(QStringLiteral("MIROLAN_RTC_TEST_DEVICES"), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    environment.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--disable-gpu"));
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(MIROLAN_LESSON_DRIVER));
    // Applied last, so a variable set through SetEnvironment wins over the inherited ones and over
    // those above.
    for (auto it = environment_.cbegin(); it != environment_.cend(); ++it)
        environment.insert(it.key(), it.value());
    output_decoder_.reset();  // the file starts again
    process_ = std::make_unique<QProcess>();
    process_->setProcessEnvironment(environment);
    process_->setWorkingDirectory(root_);
    process_->setStandardOutputFile(ConsoleFile());
    process_->setStandardErrorFile(log_);
    // The prefix execs the client: its process id stays the client's.
    QStringList words;
    // The first word of the prefix is the program to start, so only the rest become arguments: "ip
    // netns exec lab" starts ip with netns, exec, lab, the client's path and then its own
    // arguments.
    for (size_t i = 1; i < prefix_.size(); ++i)
        words << QString::fromStdString(prefix_[i]);
    words << folder_ + QStringLiteral("/mirolan") << arguments;
    started_ns_ = MonotonicNs();
    // Without a prefix the client's path is taken off the front of words; the list is passed by
    // reference, so start sees only what remains.
    process_->start(prefix_.empty() ? words.takeFirst() : QString::fromStdString(prefix_.front()), words);
    return process_->waitForStarted(30000);
}

bool LessonClient::Command(const QString& command, int timeout_ms)
{
    return Answer(command, Ask(command), timeout_ms);
}

int LessonClient::Ask(const QString& command)
{
    // Taken before the command is sent, so even an immediate answer lies behind it. It counts
    // characters of decoded text, not bytes as WrittenBytes does.
    const int from = Output().size();
    process_->write((command + QLatin1Char('\n')).toUtf8());
    process_->waitForBytesWritten(5000);
    return from;
}

// Answers are told apart by the verb alone: for "click A B" the first "driver: click ok ..." or
// "driver: click failed ..." line after from is taken, and the words behind the result become the
// detail.
bool LessonClient::Answer(const QString& command, int from, int timeout_ms)
{
    const QString verb = command.section(QLatin1Char(' '), 0, 0);
    // A whole line: the client may be writing it while it is read.
    const QRegularExpression answer(
        QStringLiteral("^driver: %1 (ok|failed) ?(.*)\\n").arg(QRegularExpression::escape(verb)),
        QRegularExpression::MultilineOption);
    QRegularExpressionMatch match;
    const bool answered = WaitUntil(
        [&] {
            // The output is searched before the process is checked, and a client that has ended
            // stops the wait early instead of using up the timeout.
            match = answer.match(Output().mid(from));
            return match.hasMatch() || !Running();
        },
        timeout_ms);
    if (!answered || !match.hasMatch()) {
        last_detail_ = QStringLiteral("no answer");
        return false;
    }
    last_detail_ = match.captured(2);
    return match.captured(1) == QLatin1String("ok");
}

qint64 LessonClient::WrittenBytes() const
{
    return QFileInfo(log_).size();
}

bool LessonClient::AwaitWriteBeyond(qint64 bytes, int timeout_ms) const
{
    // One watch for the client's life: set up between a command and its
    // answer, it would run while what the command started is timed.
    if (write_watch_ < 0) {
        // Non-blocking, so that the draining loop below ends once no event is left.
        write_watch_ = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        if (write_watch_ >= 0 &&
            inotify_add_watch(write_watch_, QFile::encodeName(log_).constData(), IN_MODIFY) < 0) {
            // Without a watch, as when the log doesn't exist yet, this call falls back to polling
            // the size and the next one tries to set it up again.
            close(write_watch_);
            write_watch_ = -1;
        }
    }
    if (write_watch_ < 0)
        return WaitUntil([&] { return WrittenBytes() > bytes; }, timeout_ms);
    QElapsedTimer timer;
    timer.start();
    // The size is looked at after each wake: a write before the wait, whose
    // event is still unread or already read, is not missed.
    while (WrittenBytes() <= bytes && timer.elapsed() < timeout_ms) {
        pollfd ready{write_watch_, POLLIN, 0};
        if (poll(&ready, 1, int(std::max<qint64>(0, timeout_ms - timer.elapsed()))) > 0) {
            char events[4096];
            // Empties the queue; events left in it would make the next poll return at once.
            while (read(write_watch_, events, sizeof(events)) > 0) {
            }
        }
    }
    // Looked at once more, so a write that came just as the time ran out still counts.
    return WrittenBytes() > bytes;
}

bool LessonClient::WaitForOutput(const QString& text, int timeout_ms, int from) const
{
    return WaitUntil([&] { return Output().mid(from).contains(text); }, timeout_ms);
}

bool LessonClient::WaitForPageText(const QString& widget, const QString& selector, const QString& text,
                                   int timeout_ms)
{
    // Only the pauses count towards timeout_ms: 20000 allows up to 200 tries, and the time each
    // Command takes comes on top.
    for (int waited = 0; waited < timeout_ms; waited += 100) {
        if (Command(QStringLiteral("page-text %1 %2").arg(widget, selector)) && LastDetail().contains(text))
            return true;
        QThread::msleep(100);
    }
    return false;
}

int LessonClient::WaitForExit(int timeout_ms)
{
    if (!process_ || !process_->waitForFinished(timeout_ms) || process_->exitStatus() != QProcess::NormalExit)
        return -1;
    return process_->exitCode();
}

// A client that has already ended isn't signalled, and its exit code is returned directly; -1
// means it was never started.
int LessonClient::Stop(int grace_ms)
{
    if (!process_)
        return -1;
    if (process_->state() != QProcess::NotRunning) {
        process_->terminate();
        if (!process_->waitForFinished(grace_ms)) {
            process_->kill();
            process_->waitForFinished(5000);
        }
    }
    return process_->exitCode();
}

qint64 LessonClient::Pid() const
{
    return Running() ? process_->processId() : 0;
}

bool LessonClient::Running() const
{
    return process_ && process_->state() != QProcess::NotRunning;
}

QString LessonClient::Output() const
{
    QFile file(log_);
    if (!file.open(QIODevice::ReadOnly))
        return output_;
    // A new run of the process starts the file again.
    if (file.size() < output_read_ || !output_decoder_) {
        // A log shorter than what was read has been started again. Start also drops the decoder,
        // which covers a new log that has already outgrown the old position.
        output_.clear();
        output_read_ = 0;
        output_decoder_ = std::make_unique<QTextDecoder>(QTextCodec::codecForName("UTF-8"));
    }
    if (file.size() > output_read_ && file.seek(output_read_)) {
        const QByteArray more = file.readAll();
        // Advances by the bytes really read, as the client may have written more since the size
        // was checked: from 1000, a read of 200 moves it to 1200.
        output_read_ += more.size();
        // The decoder keeps a character cut at the end for the next read.
        output_ += output_decoder_->toUnicode(more);
    }
    return output_;
}

QString LessonClient::ConsoleOutput() const
{
    return QString::fromUtf8(ReadFile(ConsoleFile()));
}

}  // namespace velqo::test
