/*
 * Provokes real write errors from the kernel rather than simulating them. SmallDisk and
 * ScopedFileSizeLimit set up their condition in the constructor, record whether that worked, and
 * undo it in the destructor, so a test must ask IsMounted or IsActive first.
 * RunWithoutPermissionOverride confines its change to a thread that ends with the work.
 */
#include "tests/support/write_failures.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace velqo::test {

namespace {

constexpr char kFiller[] = "/.filler";

bool DropOverrideCapabilities()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
        data[cap / 32].effective &= ~(1u << (cap % 32));
    return ::syscall(SYS_capset, &header, data) == 0;
}

}  // namespace

SmallDisk::SmallDisk(const QString& folder, int kib) : folder_(folder)
{
    QDir().mkpath(folder);
    const QByteArray options = "size=" + QByteArray::number(kib) + "k,mode=0700";
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                options.constData()) == 0)
        mounted_ = true;
    else
        error_ = QStringLiteral("cannot mount a tmpfs: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
}

SmallDisk::~SmallDisk()
{
    // MNT_DETACH takes the mount off the folder even while files on it are still open; a plain
    // unmount would fail as busy.
    if (mounted_)
        ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
}

bool SmallDisk::Fill()
{
    const int fd = ::open(QFile::encodeName(folder_ + kFiller).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const std::vector<char> block(4096, 'f');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    // Read before close, which may overwrite errno. A write that stopped for another reason does
    // not count as full.
    const bool full = errno == ENOSPC;
    ::close(fd);
    return full;
}

void SmallDisk::Unfill()
{
    QFile::remove(folder_ + kFiller);
}

ScopedFileSizeLimit::ScopedFileSizeLimit(rlim_t bytes)
{
    if (::getrlimit(RLIMIT_FSIZE, &old_limit_) != 0)
        return;
    // Ignored before the limit drops, so that no write can meet the new limit with the signal
    // still deadly.
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = old_limit_;
    // Only the soft limit changes. The hard limit stays, so the destructor may raise the soft one
    // again without privileges.
    limit.rlim_cur = bytes;
    active_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

ScopedFileSizeLimit::~ScopedFileSizeLimit()
{
    if (active_)
        ::setrlimit(RLIMIT_FSIZE, &old_limit_);
    if (old_handler_ != SIG_ERR)
        std::signal(SIGXFSZ, old_handler_);
}

bool RunWithoutPermissionOverride(const std::function<void()>& work)
{
    bool dropped = false;
    std::thread thread([&] {
        dropped = DropOverrideCapabilities();
        if (dropped)
            work();
    });
    // Joining also makes it sound to read dropped, which the thread wrote through a reference.
    thread.join();
    return dropped;
}

}  // namespace velqo::test
