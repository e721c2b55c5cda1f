#include "libbedrock/regular_file.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velqo {

bool ReadRegularFile(const QString& path, qint64 max_bytes, QByteArray& bytes)
{
    // Non-blocking, so a FIFO without a writer cannot hold the open.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= max_bytes;
    QByteArray read;
    qint64 done = 0;
    // Read one byte past the limit, so a file that grew meanwhile is seen.
    while (ok && done <= max_bytes) {
        if (done == read.size())
            read.resize(
                static_cast<int>(qMin<qint64>(max_bytes + 1, qMax<qint64>(st.st_size + 1, done * 2 + 1))));
        const ssize_t n = ::read(fd, read.data() + done, static_cast<size_t>(read.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        done += n;
    }
    ok = ok && done <= max_bytes;
    read.resize(static_cast<int>(qMin(done, max_bytes)));
    ::close(fd);
    if (ok)
        bytes = read;
    return ok;
}

}  // namespace velqo
