#include "mirolan/backend/verify_file_md5.h"

#include "libbedrock/md5.h"

#include <QFile>
#include <QFileInfo>

#include <fstream>
#include <utility>

namespace velqo {

VerifyFileMd5::VerifyFileMd5(std::string md5) : md5_(std::move(md5)) {}

bool VerifyFileMd5::operator()(const QString& path) const
{
    if (md5_.empty())
        return true;
    const QFileInfo info(path);
    if (!info.isFile() || info.size() == 0)
        return false;
    // Read in pieces: a page is never held whole in memory.
    std::ifstream stream(QFile::encodeName(path).toStdString(), std::ios::binary);
    if (!stream)
        return false;
    return MD5(stream).toString() == md5_;
}

}  // namespace velqo
