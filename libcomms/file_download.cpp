#include "libcomms/file_download.h"

#include "libcomms/error_body.h"
#include "libcomms/network_exchange.h"

#include "libbedrock/md5.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <fstream>
#include <functional>

namespace velqo {

namespace {

using GoodFile = std::function<bool(const QString&)>;

QString FromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

bool IsNonEmptyFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.size() > 0;
}

bool HasDigest(const QString& path, const std::string& md5)
{
    if (md5.empty() || !IsNonEmptyFile(path))
        return false;
    std::ifstream stream(QFile::encodeName(path).toStdString(), std::ios::binary);
    if (!stream)
        return false;
    return MD5(stream).toString() == md5;
}

bool IsSuccess(const ExchangeOutcome& outcome)
{
    return outcome.error == QNetworkReply::NoError && outcome.status >= 200 && outcome.status < 300;
}

bool WriteWhole(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

struct Result {
    int code = 0;
    std::string message;
};

// The second fetch; its outcome replaces the first one's.
Result Fallback(const QUrl& url, const QString& target, const GoodFile& good)
{
    QFile::remove(target);
    const ExchangeOutcome outcome = NetworkExchange::Get(url, Redirects::kFollow, true);
    if (!IsSuccess(outcome))
        return {error_code::kDownloadError, "download error"};
    if (!WriteWhole(target, outcome.body))
        return {error_code::kFileUnusable, "open file failed"};
    if (!good(target)) {
        QFile::remove(target);
        return {error_code::kDownloadError, "download error"};
    }
    return {0, "ok"};
}

Result Download(const std::string& url_text, const QString& target, const GoodFile& good)
{
    if (good(target))
        return {};
    QFile::remove(target);
    const QUrl url = NetworkExchange::HttpUrl(url_text);
    const ExchangeOutcome first = NetworkExchange::Get(url, Redirects::kRefuse);
    Result result;
    if (!IsSuccess(first))
        result = {error_code::kDownloadError, "download error and code is " + std::to_string(first.status)};
    else if (!WriteWhole(target, first.body))
        result = {error_code::kFileUnusable, "open file failed"};
    if (good(target))
        return result;
    return Fallback(url, target, good);
}

std::string Run(const std::string& url, const std::string& path, const GoodFile& good)
{
    const Result result = Download(url, FromUtf8(path), good);
    return DownloadResultBody(result.code, result.message, url, path);
}

}  // namespace

std::string DownloadToFileBody(const std::string& url, const std::string& path)
{
    return Run(url, path, IsNonEmptyFile);
}

std::string DownloadVerifiedBody(const std::string& url, const std::string& path, const std::string& md5)
{
    return Run(url, path, [&md5](const QString& file) { return HasDigest(file, md5); });
}

}  // namespace velqo
