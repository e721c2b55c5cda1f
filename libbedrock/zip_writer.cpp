/*
 * Writes ZIP members through minizip, giving each a time stamp and Unix mode that ZipExtractor can
 * read back. Only one member is open at a time: the static AddFile and AddFolder open it, fill it
 * and close it before they return. They work on a bare handle, so ZipCompress can use them without
 * owning the writer, which must stay open meanwhile.
 */
#include "libbedrock/zip_writer.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <minizip/zip.h>
#include <sys/stat.h>

#include <vector>

namespace velqo {

namespace {

// The 3 in the high byte marks the entry as made on Unix. Without it UnixMode in the extractor
// would return 0 and the stored mode would be lost.
constexpr uLong kMadeByUnix = (3u << 8) | 20u;
// Bit 11 of the ZIP flags declares the member name to be UTF-8.
constexpr uLong kUtf8Names = 1u << 11;
constexpr uLong kDosFolderAttribute = 0x10;

zip_fileinfo InfoFor(const QDateTime& time, uLong mode)
{
    zip_fileinfo info{};
    const QDateTime local = time.isValid() ? time.toLocalTime() : QDateTime::currentDateTime();
    info.tmz_date.tm_sec = static_cast<uInt>(local.time().second());
    info.tmz_date.tm_min = static_cast<uInt>(local.time().minute());
    info.tmz_date.tm_hour = static_cast<uInt>(local.time().hour());
    info.tmz_date.tm_mday = static_cast<uInt>(local.date().day());
    // Qt counts months from 1 and minizip from 0, so December goes from 12 to 11.
    info.tmz_date.tm_mon = static_cast<uInt>(local.date().month() - 1);
    info.tmz_date.tm_year = static_cast<uInt>(local.date().year());
    // A folder with mode 040755 gives 0x41ED0000, and the DOS attribute makes it 0x41ED0010, so
    // readers that ignore Unix modes see a folder too.
    info.external_fa = mode << 16;
    if (S_ISDIR(mode))
        info.external_fa |= kDosFolderAttribute;
    return info;
}

bool OpenMember(void* handle, const QString& name, const zip_fileinfo& info, int level, bool large)
{
    const QByteArray utf8 = name.toUtf8();
    // Level 0 stores the data unpacked. The negative window size asks for raw deflate data without
    // a zlib header, as ZIP requires.
    return zipOpenNewFileInZip4_64(handle, utf8.constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                   level == 0 ? 0 : Z_DEFLATED, level, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                   Z_DEFAULT_STRATEGY, nullptr, 0, kMadeByUnix, kUtf8Names,
                                   large ? 1 : 0) == ZIP_OK;
}

}  // namespace

ZipWriter::ZipWriter(const QString& path, int level) : level_(level)
{
    if (!path.isEmpty())
        handle_ = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
}

ZipWriter::~ZipWriter()
{
    Close();
}

bool ZipWriter::Close()
{
    if (!handle_)
        return false;
    const bool closed = zipClose(handle_, nullptr) == ZIP_OK;
    // Cleared even after a failed close, because zipClose frees the handle; the destructor's call
    // to Close then does nothing.
    handle_ = nullptr;
    return closed;
}

bool ZipWriter::AddFile(void* handle, const QString& name, const QString& source, int level)
{
    QFile file(source);
    // The source is opened before the member, so an unreadable file leaves no empty member behind.
    if (!handle || !file.open(QIODevice::ReadOnly))
        return false;
    struct stat st {};
    // stat follows links, so a linked file is stored with the type and mode of its target. The
    // mask drops the setuid, setgid and sticky bits.
    const uLong mode = ::stat(QFile::encodeName(source).constData(), &st) == 0
                           ? static_cast<uLong>(st.st_mode & (S_IFMT | 0777))
                           : static_cast<uLong>(S_IFREG | 0644);
    const zip_fileinfo info = InfoFor(QFileInfo(source).lastModified(), mode);
    // From 4294967295 bytes on, the size no longer fits the 32-bit fields, where that value itself
    // is the ZIP64 mark.
    if (!OpenMember(handle, name, info, level, file.size() >= 0xffffffffLL))
        return false;
    std::vector<char> block(256 * 1024);
    bool ok = true;
    for (;;) {
        const qint64 got = file.read(block.data(), static_cast<qint64>(block.size()));
        if (got <= 0) {
            // read gives 0 at the end of the file and -1 on an error.
            ok = got == 0;
            break;
        }
        if (zipWriteInFileInZip(handle, block.data(), static_cast<unsigned>(got)) != ZIP_OK) {
            ok = false;
            break;
        }
    }
    // The member is closed even after a failed read or write, since the next one cannot start
    // cleanly while it is open.
    return zipCloseFileInZip(handle) == ZIP_OK && ok;
}

bool ZipWriter::AddFolder(void* handle, const QString& name)
{
    if (!handle)
        return false;
    QString member = name;
    if (!member.endsWith(QLatin1Char('/')))
        member += QLatin1Char('/');
    const zip_fileinfo info = InfoFor(QDateTime::currentDateTime(), S_IFDIR | 0755);
    return OpenMember(handle, member, info, 0, false) && zipCloseFileInZip(handle) == ZIP_OK;
}

}  // namespace velqo
