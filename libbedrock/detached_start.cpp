/*
 * Starts a child with posix_spawn and arranges for it to be reaped without blocking the caller.
 * StartDetached encodes the words of the command line, lets SpawnSettings prepare the child's
 * folder, descriptors, process group and signals, and spawns. After a successful spawn,
 * ReapWhenDone ties the child's pidfd to the application's event loop, which collects the exit
 * status later.
 */
#include "libbedrock/detached_start.h"

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QThread>

#include <csignal>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace velqo {

namespace {

// The child is ours until it ends; its pidfd tells the event loop when.
void ReapWhenDone(pid_t child)
{
    // The descriptor becomes readable when the child ends, which is what the notifier below waits
    // for. If it cannot be opened the child still runs, but nothing here reaps it.
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
    if (fd < 0)
        return;
    QCoreApplication* application = QCoreApplication::instance();
    // A socket notifier has to be created in the thread whose event loop serves it, and its parent
    // must live in that same thread.
    if (application == nullptr || application->thread() != QThread::currentThread()) {
        ::close(fd);  // init reaps it once we are gone
        return;
    }
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, application);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, fd, child] {
        // The pidfd stays readable after the child ends, so without this the signal could fire
        // again before the deferred deletion.
        notifier->setEnabled(false);
        ::waitpid(child, nullptr, WNOHANG);
        ::close(fd);
        // Deletion waits for the event loop because the notifier is still emitting its signal
        // here.
        notifier->deleteLater();
    });
}

// Owns the two posix_spawn objects for one spawn. A failing setup step clears ok_ and skips the
// later ones, so Ok() must be checked before the pointers are used.
class SpawnSettings {
public:
    explicit SpawnSettings(const QString& working_folder)
    {
        posix_spawn_file_actions_init(&actions_);
        posix_spawnattr_init(&attributes_);
        // An empty folder adds no action, and the child then starts in our current folder.
        if (!working_folder.isEmpty())
            ok_ = posix_spawn_file_actions_addchdir_np(&actions_,
                                                       QFile::encodeName(working_folder).constData()) == 0;
        ok_ = ok_ && posix_spawn_file_actions_addclosefrom_np(&actions_, 3) == 0;
        // Blocked and ignored signals survive an exec, so the child gets an empty mask and default
        // actions instead of ours.
        sigset_t none;
        sigemptyset(&none);
        sigset_t all;
        sigfillset(&all);
        ok_ = ok_ &&
              posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK |
                                                         POSIX_SPAWN_SETSIGDEF) == 0 &&
              posix_spawnattr_setpgroup(&attributes_, 0) == 0 &&
              posix_spawnattr_setsigmask(&attributes_, &none) == 0 &&
              posix_spawnattr_setsigdefault(&attributes_, &all) == 0;
    }
    ~SpawnSettings()
    {
        posix_spawn_file_actions_destroy(&actions_);
        posix_spawnattr_destroy(&attributes_);
    }
    // A copy would destroy the same spawn objects twice.
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;

    bool Ok() const { return ok_; }
    const posix_spawn_file_actions_t* Actions() const { return &actions_; }
    const posix_spawnattr_t* Attributes() const { return &attributes_; }

private:
    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attributes_;
    bool ok_ = true;
};

}  // namespace

bool StartDetached(const QString& program, const QStringList& arguments, const QString& working_folder,
                   qint64* pid)
{
    // The first word is both argv[0] and the file to execute; PATH is not searched.
    std::vector<std::string> words{QFile::encodeName(program).toStdString()};
    for (const QString& argument : arguments)
        words.push_back(argument.toLocal8Bit().toStdString());
    // These pointers lead into words, so words must be complete first: a later push_back could
    // move the strings and leave the pointers dangling.
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    const SpawnSettings settings(working_folder);
    if (program.isEmpty() || !settings.Ok())
        return false;
    pid_t child = 0;
    // The child shares our memory until its exec (no copy of our page
    // tables); a failed exec is reported here.
    if (posix_spawn(&child, argv[0], settings.Actions(), settings.Attributes(), argv.data(), environ) != 0)
        return false;
    ReapWhenDone(child);
    // Written only on success. The child cannot have been reaped by the notifier yet, since that
    // needs the event loop to run again.
    if (pid)
        *pid = child;
    return true;
}

}  // namespace velqo
