/*
 * Fetches an address into a target file in at most two attempts and reports the outcome as a JSON
 * body. Both public functions run the same path and differ only in the predicate that says whether
 * a file on disk is good. That predicate is asked before any transfer, after the first fetch and
 * after the second, so the state of the file decides the flow more than the transfer's own status
 * does.
 */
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

// The length is passed on, so the conversion does not stop at a zero byte.
QString FromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

bool IsNonEmptyFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.size() > 0;
}

// The emptiness test comes first, so an absent or zero-length file is rejected without hashing. A
// file that cannot be opened counts as a mismatch, which leads to a new fetch.
bool HasDigest(const QString& path, const std::string& md5)
{
    if (md5.empty() || !IsNonEmptyFile(path))
        return false;
    std::ifstream stream(QFile::encodeName(path).toStdString(), std::ios::binary);
    if (!stream)
        return false;
    return MD5(stream).toString() == md5;
}

bool Is2xx(int status)
{
    return status >= 200 && status < 300;
}

// Both halves are needed: a transfer can break off after a 200 has arrived, and an answer such as
// 302 is no file even without a network error.
bool IsSuccess(const ExchangeOutcome& outcome)
{
    return outcome.error == QNetworkReply::NoError && Is2xx(outcome.status);
}

// The body of a 2xx answer, written to a temporary file beside the target as
// it arrives; the target is replaced only by Commit.
class TargetWriter {
public:
    explicit TargetWriter(const QString& target) : file_(target) {}

    // Pieces of other answers (a redirect page, an error page) are dropped.
    bool Write(int status, const QByteArray& piece)
    {
        // Dropping a piece counts as success, so a 404 page ends as a failed download with its
        // status and not as an unwritable target.
        if (!Is2xx(status))
            return true;
        // The target is opened at the first 2xx piece, so other answers create no temporary file.
        // A short write counts as a failure.
        return Open() && file_.write(piece) == piece.size();
    }

    // Opens here too, for a 2xx answer that brought no pieces; that leaves an empty file, which
    // both predicates refuse.
    bool Commit() { return Open() && file_.commit(); }

private:
    // Unbuffered: the pieces are large already, and each reaches the disk
    // as it comes.
    bool Open() { return file_.isOpen() || file_.open(QIODevice::WriteOnly | QIODevice::Unbuffered); }

    // Destroyed without a commit, QSaveFile discards its temporary file, so an early return from
    // Fetch leaves the target as it was.
    QSaveFile file_;
};

struct Result {
    int code = 0;
    std::string message;
};

enum class Fetched { kFile, kFailed, kUnwritable };

// One GET streamed into the target; status is the answer's (0 when none).
Fetched Fetch(const QUrl& url, Redirects redirects, const QString& target, int& status)
{
    TargetWriter writer(target);
    const ExchangeOutcome outcome = NetworkExchange::Download(
        url, redirects,
        [&writer](int piece_status, const QByteArray& piece) { return writer.Write(piece_status, piece); });
    status = outcome.status;
    // Tested before the transfer's own result, so a disk failure is reported as 507 and not as the
    // download error 508.
    if (outcome.sink_failed)
        return Fetched::kUnwritable;
    if (!IsSuccess(outcome))
        return Fetched::kFailed;
    return writer.Commit() ? Fetched::kFile : Fetched::kUnwritable;
}

// The second fetch; its outcome replaces the first one's.
Result Fallback(const QUrl& url, const QString& target, const GoodFile& good)
{
    QFile::remove(target);
    int status = 0;
    const Fetched fetched = Fetch(url, Redirects::kFollow, target, status);
    if (fetched == Fetched::kUnwritable)
        return {error_code::kFileUnusable, "open file failed"};
    if (fetched == Fetched::kFailed || !good(target)) {
        QFile::remove(target);
        return {error_code::kDownloadError, "download error"};
    }
    return {0, "ok"};
}

Result Download(const std::string& url_text, const QString& target, const GoodFile& good)
{
    if (good(target))
        return {};
    // Clears a stale file, so the check after the fetch judges what this fetch wrote.
    QFile::remove(target);
    const QUrl url = NetworkExchange::HttpUrl(url_text);
    int status = 0;
    Result result;
    switch (Fetch(url, Redirects::kRefuse, target, status)) {
        case Fetched::kFailed:
            result = {error_code::kDownloadError, "download error and code is " + std::to_string(status)};
            break;
        case Fetched::kUnwritable:
            result = {error_code::kFileUnusable, "open file failed"};
            break;
        case Fetched::kFile:
            break;
    }
    // A finished fetch is not enough: a 200 with the wrong digest comes back as kFile, fails here
    // and goes on to the second attempt.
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
