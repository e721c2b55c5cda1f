/*
 * Unpacks ZIP members through minizip into folders and files below one target folder. ExtractAll
 * and ExtractOne only move the archive's current position; ExtractCurrent then checks the member
 * there, creates its parent folders and has WriteFile store the data. A member must therefore be
 * selected before ExtractCurrent runs. The member and byte counters live as long as the object, so
 * the limits cover all calls on it together.
 */
#include "libbedrock/zip_extractor.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <minizip/unzip.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace velqo {

namespace {

constexpr uint32_t kDosDirectory = 0x10;

bool IsLink(const QString& path)
{
    // lstat looks at the link itself, where stat would report on what it points to. A path that
    // does not exist counts as no link.
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Unix mode bits when the archive stored them, else 0.
uint32_t UnixMode(const unz_file_info64& info)
{
    // The high byte of the version field names the system that made the entry, and ZipWriter
    // stores 3 there. The mode is in the upper 16 bits of the attributes: 0x81A40000 gives 0x81A4,
    // which is 0100644, a regular file with mode 0644.
    const uint32_t host = static_cast<uint32_t>(info.version >> 8);
    const uint32_t mode = static_cast<uint32_t>(info.external_fa >> 16);
    return (host == 3 || host == 19) ? mode : 0;
}

// Closes the temporary file and removes it unless it was renamed.
struct TempFile {
    QByteArray path;
    int fd = -1;
    bool kept = false;
    ~TempFile()
    {
        if (fd >= 0)
            ::close(fd);
        // The path is empty when no temporary file was created, and then there is nothing to
        // remove.
        if (!kept && !path.isEmpty())
            ::unlink(path.constData());
    }
};

}  // namespace

ZipExtractor::ZipExtractor(const QString& archive, const QString& target, ZipLimits limits)
    : target_(QDir::cleanPath(target)), limits_(limits)
{
    // With an empty target, member paths would start at the file system root, so the archive is
    // not opened and both extract methods return false.
    if (!archive.isEmpty() && !target.isEmpty())
        handle_ = unzOpen64(QFile::encodeName(archive).constData());
}

ZipExtractor::~ZipExtractor()
{
    if (handle_)
        unzClose(handle_);
}

bool ZipExtractor::IsSafeMemberName(const QByteArray& name)
{
    if (name.isEmpty() || name.startsWith('/') || name.contains('\\') || name.contains('\0'))
        return false;
    if (name.size() >= 2 && name.at(1) == ':')
        return false;
    // Only a whole part equal to ".." is refused; a name such as "a..b" passes.
    for (const QByteArray& part : name.split('/')) {
        if (part == "..")
            return false;
    }
    return true;
}

bool ZipExtractor::ExtractAll()
{
    if (!handle_ || !QDir().mkpath(target_))
        return false;
    bool all = true;
    int status = unzGoToFirstFile(handle_);
    for (; status == UNZ_OK; status = unzGoToNextFile(handle_)) {
        const Result result = ExtractCurrent();
        // A reached limit ends the run at once, while a refused or failed member only spoils the
        // result and the walk goes on.
        if (result == Result::kLimit)
            return false;
        all = all && result == Result::kDone;
    }
    // Only the end of the list ends a walk well; any other status is a
    // damaged archive whose remaining members were never reached.
    return all && status == UNZ_END_OF_LIST_OF_FILE;
}

bool ZipExtractor::ExtractOne(const QString& name)
{
    if (!handle_ || !QDir().mkpath(target_))
        return false;
    if (unzLocateFile(handle_, name.toUtf8().constData(), 1) != UNZ_OK)
        return false;
    return ExtractCurrent() == Result::kDone;
}

ZipExtractor::Result ZipExtractor::ExtractCurrent()
{
    // Members are counted before any check, so refused ones count too. With a limit of 3 the
    // fourth member stops the run.
    if (++members_ > limits_.max_members)
        return Result::kLimit;
    unz_file_info64 info{};
    char raw[4096];
    // A name that does not fit into the buffer would be cut and could then denote another path, so
    // the member fails instead.
    if (unzGetCurrentFileInfo64(handle_, &info, raw, sizeof raw, nullptr, 0, nullptr, 0) != UNZ_OK ||
        info.size_filename >= sizeof raw)
        return Result::kFailed;
    const QByteArray name(raw, static_cast<int>(info.size_filename));
    const uint32_t mode = UnixMode(info);
    if (!IsSafeMemberName(name) || S_ISLNK(mode))
        return Result::kRefused;
    // Folds repeated slashes and "." parts, so "a//./b" becomes "a/b". A name such as "./" shrinks
    // to "." and leaves nothing to create.
    const QString relative = QDir::cleanPath(QString::fromUtf8(name));
    if (relative == QLatin1String("."))
        return Result::kRefused;
    // Any one of the three signs is enough, because archives without Unix modes can mark a folder
    // only by the slash or the DOS attribute.
    const bool folder = name.endsWith('/') || S_ISDIR(mode) || (info.external_fa & kDosDirectory) != 0;
    if (folder)
        return MakeFolders(relative) ? Result::kDone : Result::kRefused;
    // For "a/b/c.txt" the last slash is at 3, so "a/b" is created first.
    const int slash = relative.lastIndexOf(QLatin1Char('/'));
    if (slash > 0 && !MakeFolders(relative.left(slash)))
        return Result::kRefused;
    return WriteFile(relative, mode);
}

// Creates target/relative one level at a time, refusing to pass through a
// link or a file.
bool ZipExtractor::MakeFolders(const QString& relative)
{
    QString path = target_;
    for (const QString& part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path += QLatin1Char('/') + part;
        if (IsLink(path))
            return false;
        const QByteArray native = QFile::encodeName(path);
        // EEXIST is accepted here because the lstat below decides whether the existing entry is a
        // real folder.
        if (::mkdir(native.constData(), 0755) != 0 && errno != EEXIST)
            return false;
        struct stat st {};
        if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
            return false;
    }
    return true;
}

ZipExtractor::Result ZipExtractor::WriteFile(const QString& relative, uint32_t mode)
{
    const QByteArray final_path = QFile::encodeName(target_ + QLatin1Char('/') + relative);
    TempFile temp;
    temp.path = final_path + ".partXXXXXX";
    // Replaces the XXXXXX in temp.path with the name it really used, which rename and the
    // destructor need later. The file lies in the folder of its target, so rename stays within one
    // directory.
    temp.fd = ::mkstemp(temp.path.data());
    if (temp.fd < 0) {
        temp.path.clear();
        return Result::kFailed;
    }
    if (unzOpenCurrentFile(handle_) != UNZ_OK)
        return Result::kFailed;
    std::vector<char> block(256 * 1024);
    int got = 0;
    while ((got = unzReadCurrentFile(handle_, block.data(), static_cast<unsigned>(block.size()))) > 0) {
        // Counts the bytes really unpacked, not the size the archive claims, and does so before
        // the block is written.
        bytes_ += got;
        if (bytes_ > limits_.max_total_bytes) {
            unzCloseCurrentFile(handle_);
            return Result::kLimit;
        }
        if (::write(temp.fd, block.data(), static_cast<size_t>(got)) != got) {
            unzCloseCurrentFile(handle_);
            return Result::kFailed;
        }
    }
    // Closing reports a checksum mismatch once all data was read, so it has to come before the
    // rename.
    if (unzCloseCurrentFile(handle_) != UNZ_OK || got < 0)
        return Result::kFailed;
    // mkstemp creates files that only the owner can access, so the mode is always set. A stored
    // 0100755 gives 0755; without permission bits the file gets 0644.
    const mode_t permissions = (mode & 0777) != 0 ? (mode & 0777) : 0644;
    // rename replaces a link at the final path instead of writing through it.
    if (::fchmod(temp.fd, permissions) != 0 || ::rename(temp.path.constData(), final_path.constData()) != 0)
        return Result::kFailed;
    temp.kept = true;
    return Result::kDone;
}

}  // namespace velqo
