#pragma once
// Ways to make file writes fail for real, so tests can check that a failed
// write loses nothing: a full file system, a file-size limit, and a folder
// the writer may not change.

#include <QString>

#include <functional>
#include <sys/resource.h>

namespace velqo::test {

// A small tmpfs mounted on a folder; needs root and a kernel that lets this
// process mount. Unmounted again on destruction.
class SmallDisk {
public:
    SmallDisk(const QString& folder, int kib);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool IsMounted() const { return mounted_; }
    // Why the mount failed, for a skip message.
    QString Error() const { return error_; }
    // Takes every free block with one filler file; true when the disk is full.
    bool Fill();
    // Frees what Fill took.
    void Unfill();

private:
    QString folder_;
    bool mounted_ = false;
    QString error_;
};

// Lowers this process's file-size limit and ignores SIGXFSZ, so a write past
// the limit fails with EFBIG instead of ending the process. Both are restored
// on destruction. Affects every thread: use it only around the write tested.
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(rlim_t bytes);
    ~ScopedFileSizeLimit();
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

    bool IsActive() const { return active_; }

private:
    struct rlimit old_limit_ {};
    void (*old_handler_)(int) = nullptr;
    bool active_ = false;
};

// Runs work on a thread of its own whose permission checks are not bypassed:
// as root the thread gives up the capabilities that override file modes
// (they are per thread on Linux), so a folder of mode 0555 refuses it as it
// would refuse a user. False when they could not be given up; work then did
// not run.
bool RunWithoutPermissionOverride(const std::function<void()>& work);

}  // namespace velqo::test
