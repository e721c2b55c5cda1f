#include "libcomms/download_connect.h"

#include "libbedrock/log_mask.h"
#include "libcomms/network_exchange.h"
#include "libcomms/safe_save_path.h"

#include "libbedrock/reply_watch.h"

#include <QDebug>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace velqo {

namespace {

// Only http and https: a file:, qrc: or data: address would copy local or
// inline content into the save path. Invalid for any other address.
QUrl HttpUrlOf(const QString& url)
{
    return NetworkExchange::HttpUrl(url.toStdString());
}

// A stalled server ends the transfer instead of keeping it open for good.
QNetworkRequest RequestFor(const QString& url)
{
    QNetworkRequest request{HttpUrlOf(url)};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(NetworkExchange::TransferTimeout());
    return request;
}

}  // namespace

DownloadConnect::DownloadConnect(const QString& url, const QString& save_path)
    : url_(url), save_path_(save_path), manager_(new QNetworkAccessManager)
{
}

DownloadConnect::~DownloadConnect()
{
    const bool partial = reply_ != nullptr && file_ != nullptr;
    if (reply_)
        reply_->disconnect(this);
    delete manager_;  // takes a running reply with it
    if (file_) {
        file_->close();
        if (partial)
            file_->remove();
        delete file_;
    }
}

QString DownloadConnect::GetUrl() const
{
    return url_;
}
void DownloadConnect::SetUrl(const QString& url)
{
    url_ = url;
}
QString DownloadConnect::GetSavePath() const
{
    return save_path_;
}
void DownloadConnect::SetSavePath(const QString& save_path)
{
    save_path_ = save_path;
}

void DownloadConnect::Start()
{
    RetrieveTotalBytes();
}

void DownloadConnect::Stop()
{
    if (reply_ && reply_->isRunning())
        reply_->abort();
}

void DownloadConnect::RetrieveTotalBytes()
{
    if (reply_ != nullptr)
        return;  // already running
    // Nothing is requested from an address other than http(s), for a path
    // that would leave its folder, nor a second time once the transfer is
    // over.
    if (manager_ == nullptr || !HttpUrlOf(url_).isValid() || !IsSafeSavePath(save_path_)) {
        qDebug().noquote() << "Download refused: " + LogMask::Masked(url_) + ", save path:" + save_path_;
        Finish(false);
        return;
    }
    reply_ = manager_->head(RequestFor(url_));
    WatchDeadline();
    connect(reply_, &QNetworkReply::finished, this, &DownloadConnect::OnRetrieveTotalBytes);
}

void DownloadConnect::OnRetrieveTotalBytes()
{
    QNetworkReply* head = reply_;
    reply_ = nullptr;
    head->deleteLater();
    if (head->error() != QNetworkReply::NoError) {
        qDebug().noquote() << "Download Failed: " + LogMask::Masked(url_) +
                                  ", error message:" + head->errorString();
        Finish(false);
        return;
    }
    total_bytes_ = head->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    StartDownload();
}

void DownloadConnect::StartDownload()
{
    if (file_ == nullptr)
        file_ = new QFile(save_path_);
    if (!file_->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qDebug().noquote() << "Download Failed: " + LogMask::Masked(url_) + ", cannot write " + save_path_;
        Finish(false);
        return;
    }
    reply_ = manager_->get(RequestFor(url_));
    // The network thread waits while this much is unwritten, so a fast
    // server cannot pile the file up in memory.
    reply_->setReadBufferSize(1024 * 1024);
    WatchDeadline();
    connect(reply_, &QNetworkReply::downloadProgress, this, &DownloadConnect::DownloadProgress,
            Qt::DirectConnection);
    connect(reply_, &QNetworkReply::finished, this, &DownloadConnect::DownloadFinished, Qt::DirectConnection);
    connect(reply_, &QNetworkReply::readyRead, this, &DownloadConnect::DownloadReadyRead,
            Qt::DirectConnection);
}

void DownloadConnect::DownloadReadyRead()
{
    if (!reply_ || !reply_->isOpen() || !file_ || write_failed_)
        return;
    const QByteArray data = reply_->readAll();
    if (file_->write(data) != data.size()) {
        write_failed_ = true;
        reply_->abort();
    }
}

void DownloadConnect::DownloadProgress(qint64 bytes_received, qint64 bytes_total)
{
    // Qt reports (n, n) at the end of a reply of unknown size; only a size
    // the server announced counts.
    const bool announced =
        reply_ == nullptr || reply_->header(QNetworkRequest::ContentLengthHeader).isValid();
    if (announced && bytes_total > 1 && bytes_total != total_bytes_)
        total_bytes_ = bytes_total;
    if (total_bytes_ > 0)
        emit SigProgress(url_, bytes_received, total_bytes_);
}

void DownloadConnect::DownloadFinished()
{
    DownloadReadyRead();
    file_->close();
    bool success = true;
    if (reply_->error() != QNetworkReply::NoError || write_failed_) {
        file_->remove();
        qDebug().noquote() << "Download Failed: " + LogMask::Masked(url_) +
                                  ", error message:" + reply_->errorString();
        success = false;
    } else if (IsHttpRedirect()) {
        ReportRedirect();
        file_->remove();
        success = false;
    }
    reply_->deleteLater();
    reply_ = nullptr;
    Finish(success);
}

// A server that trickles its answer fails the transfer once the engine's
// deadline for downloads has passed.
void DownloadConnect::WatchDeadline()
{
    (new ReplyWatch(reply_, NetworkExchange::FileDeadline()))->setParent(reply_);
}

bool DownloadConnect::IsHttpRedirect() const
{
    switch (reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()) {
        case 301:
        case 302:
        case 303:
        case 305:
        case 307:
        case 308:
            return true;
        default:
            return false;
    }
}

void DownloadConnect::ReportRedirect()
{
    const QUrl target = reply_->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    if (target.isEmpty())
        return;
    const QUrl resolved = target.isRelative() ? reply_->request().url().resolved(target) : target;
    const QString text = resolved.toString(QUrl::FullyEncoded);
    qDebug().noquote() << "Download Failed: " + LogMask::Masked(url_) + ", redirect to" +
                              LogMask::Masked(text);
    emit SigRedirect(text);
}

// The manager goes with the transfer: the object is not started again.
void DownloadConnect::Finish(bool success)
{
    if (manager_) {
        manager_->deleteLater();
        manager_ = nullptr;
    }
    emit SigFinished(success, url_, save_path_);
}

}  // namespace velqo
