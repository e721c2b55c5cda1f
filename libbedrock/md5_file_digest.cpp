/*
 * Hashes a file in blocks of 256 KB through the member MD5, so a large file is never held in
 * memory whole.
 */
#include "libbedrock/md5_file_digest.h"

#include <QFile>

#include <vector>

namespace velqo {

std::string Md5FileDigest::FileDigest(const std::string& path)
{
    // Drops what an earlier call that failed midway left in the hash.
    md5_.reset();
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return std::string();
    std::vector<char> block(256 * 1024);
    for (;;) {
        const qint64 got = file.read(block.data(), static_cast<qint64>(block.size()));
        if (got < 0)
            return std::string();
        if (got == 0)
            break;
        md5_.update(block.data(), static_cast<size_t>(got));
    }
    return md5_.toString();
}

}  // namespace velqo
