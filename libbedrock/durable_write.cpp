#include "libbedrock/durable_write.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velqo {

namespace {

// Files rewritten in place are read whole first, to put them back on failure.
constexpr off_t kMaxInPlaceBytes = off_t(16) << 20;

enum class Outcome { kWritten, kFailed, kFolderRefused };

// The folder would not take a new file or a rename, but the file itself may
// still be writable: a folder without write permission, a sticky folder, a
// file that is a mount point of its own.
bool IsFolderRefusal(int error)
{
    return error == EACCES || error == EPERM || error == EBUSY || error == EROFS;
}

// Writes size bytes at offset; returns how many were written before a failure.
size_t WriteAt(int fd, const char* data, size_t size, off_t offset)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(fd, data + done, size - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    return done;
}

bool ReadWhole(int fd, off_t size, std::string& out)
{
    if (size < 0 || size > kMaxInPlaceBytes)
        return false;
    out.resize(static_cast<size_t>(size));
    size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = ::pread(fd, out.data() + done, out.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// The file a write to path lands in: the final target when path is a link.
bool ResolveTarget(const std::string& path, std::string& target)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
        target = path;
        return true;
    }
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real)
        return false;  // a dangling link is not replaced by a file
    target = real;
    std::free(real);
    return true;
}

// The replacement keeps the owner and mode of the file it replaces.
void CopyOwnerAndMode(const std::string& target, int fd)
{
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) {
        ::fchmod(fd, 0644);
        return;
    }
    if (st.st_uid != ::geteuid() || st.st_gid != ::getegid())
        (void)::fchown(fd, st.st_uid, st.st_gid);
    ::fchmod(fd, st.st_mode & 07777);
}

Outcome ReplaceByRename(const std::string& target, const std::string& bytes)
{
    std::string temporary = target + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return IsFolderRefusal(errno) ? Outcome::kFolderRefused : Outcome::kFailed;
    CopyOwnerAndMode(target, fd);
    bool written = WriteAt(fd, bytes.data(), bytes.size(), 0) == bytes.size() && ::fsync(fd) == 0;
    written = ::close(fd) == 0 && written;
    if (!written) {
        ::unlink(temporary.c_str());
        return Outcome::kFailed;
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return IsFolderRefusal(error) ? Outcome::kFolderRefused : Outcome::kFailed;
    }
    return SyncParentFolder(target) ? Outcome::kWritten : Outcome::kFailed;
}

// Writes bytes over a file that holds old. What lies past the old end goes
// first, so a full disk or a size limit fails before an old byte is touched;
// a failure after that puts the old bytes back.
bool OverwriteKeepingOld(int fd, const std::string& old, const std::string& bytes)
{
    const off_t old_size = static_cast<off_t>(old.size());
    if (bytes.size() > old.size()) {
        const size_t tail = bytes.size() - old.size();
        if (WriteAt(fd, bytes.data() + old.size(), tail, old_size) != tail) {
            (void)::ftruncate(fd, old_size);
            return false;
        }
    }
    const size_t head = std::min(old.size(), bytes.size());
    const size_t written = WriteAt(fd, bytes.data(), head, 0);
    if (written != head ||
        (bytes.size() < old.size() && ::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0)) {
        WriteAt(fd, old.data(), written, 0);
        (void)::ftruncate(fd, old_size);
        return false;
    }
    return ::fsync(fd) == 0;
}

bool RewriteInPlace(const std::string& target, const std::string& bytes)
{
    const int fd = ::open(target.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    std::string old;
    bool written = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ReadWhole(fd, st.st_size, old) &&
                   OverwriteKeepingOld(fd, old, bytes);
    written = ::close(fd) == 0 && written;
    return written;
}

}  // namespace

bool SyncParentFolder(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Some file systems cannot sync a folder; their renames are as safe as they get.
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return synced;
}

bool SyncFileContent(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    return ::close(fd) == 0 && synced;
}

bool WriteFileDurably(const std::string& path, const std::string& bytes)
{
    std::string target;
    if (!ResolveTarget(path, target))
        return false;
    switch (ReplaceByRename(target, bytes)) {
        case Outcome::kWritten:
            return true;
        case Outcome::kFolderRefused:
            return RewriteInPlace(target, bytes);
        case Outcome::kFailed:
            break;
    }
    return false;
}

}  // namespace velqo
