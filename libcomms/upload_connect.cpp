/*
 * Builds a multipart body, posts it once and gathers the reply. Parts are appended first; Start
 * then checks the address, lets the virtual GenerateDataBody complete the body and posts. After
 * that the reply's queued signals drive the object until UploadFinished takes the last bytes,
 * releases the reply and emits SigFinished. GetResult decodes the bytes on demand unless SetResult
 * has replaced the text.
 */
#include "libcomms/upload_connect.h"

#include "libbedrock/log_mask.h"
#include "libcomms/multipart_body.h"
#include "libcomms/network_exchange.h"

#include "libbedrock/reply_watch.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QHttpPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace velqo {

UploadConnect::UploadConnect() : UploadConnect(QString(), QString()) {}

UploadConnect::UploadConnect(const QString& url, const QString& file_path)
    : url_(url), file_path_(file_path), manager_(new QNetworkAccessManager), multipart_(new QHttpMultiPart)
{
}

UploadConnect::~UploadConnect()
{
    // abort() makes the reply report its end, so the slots are cut off before it. The reply is
    // queued for deletion ahead of the body it reads from and the manager that made it.
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();
    }
    multipart_->deleteLater();
    manager_->deleteLater();
}

QString UploadConnect::GetUrl() const
{
    return url_;
}
void UploadConnect::SetUrl(const QString& url)
{
    url_ = url;
}
QString UploadConnect::GetFilePath() const
{
    return file_path_;
}
void UploadConnect::SetFilePath(const QString& file_path)
{
    file_path_ = file_path;
}
QString UploadConnect::GetResult() const
{
    // Decoded when read, not per piece: a reply in many small pieces would
    // otherwise be decoded again and again.
    if (result_stale_) {
        result_ = QString::fromUtf8(received_);
        result_stale_ = false;
    }
    return result_;
}
void UploadConnect::SetResult(const QString& result)
{
    // Clearing the stale mark with the new text keeps GetResult from decoding the received bytes
    // over it.
    result_ = result;
    result_stale_ = false;
}

void UploadConnect::AppendHttpPart(const QString& name, const QString& value)
{
    // Start passes this value to WithFormToken, so the token must be appended before Start; a
    // later token part replaces the remembered value.
    if (name == QLatin1String("token"))
        form_token_ = value.toStdString();
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"%1\"").arg(HeaderSafe(name)));
    part.setBody(value.toUtf8());
    AppendHttpPart(part);
}

void UploadConnect::AppendHttpPart(const QHttpPart& part)
{
    multipart_->append(part);
}

bool UploadConnect::AppendFilePart(const QString& name, const QString& path, const QString& file_name)
{
    if (!QFileInfo(path).isFile())
        return false;
    // The post streams from this file, so it must stay open and live as long as multipart_, its
    // owner. Opening it here lets a failure return before a part is appended.
    auto* file = new QFile(path, multipart_);
    if (!file->open(QIODevice::ReadOnly)) {
        delete file;
        return false;
    }
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"%1\";filename=\"%2\"")
                       .arg(HeaderSafe(name), HeaderSafe(file_name)));
    part.setBodyDevice(file);
    AppendHttpPart(part);
    return true;
}

bool UploadConnect::AppendFilePart(const QString& name, const QString& path)
{
    return AppendFilePart(name, path, QFileInfo(path).fileName());
}

bool UploadConnect::GenerateDataBody()
{
    return AppendFilePart(QStringLiteral("file"), file_path_);
}

void UploadConnect::Start()
{
    if (started_)
        return;  // one object, one transfer
    started_ = true;
    // A failure found before posting emits SigFinished inside this call, so receivers must be
    // connected beforehand.
    const QUrl url = WithFormToken(NetworkExchange::HttpUrl(url_.toStdString()), {{"token", form_token_}});
    if (!url.isValid()) {
        qDebug().noquote() << "upload Failed: " + LogMask::Masked(url_) +
                                  ", error message:not an http address";
        emit SigFinished(false, url_, file_path_);
        return;
    }
    if (!GenerateDataBody()) {
        qDebug().noquote() << "upload Failed: " + LogMask::Masked(url_) + ", error message:cannot open " +
                                  file_path_;
        emit SigFinished(false, url_, file_path_);
        return;
    }
    QNetworkRequest request(url);
    // Without progress for this long the post ends as failed.
    request.setTransferTimeout(NetworkExchange::TransferTimeout());
    reply_ = manager_->post(request, multipart_);
    (new ReplyWatch(reply_, NetworkExchange::FileDeadline()))->setParent(reply_);
    // Queued, because abort() can emit finished from within: UploadFinished, which clears reply_,
    // then cannot run in the middle of Stop or DataReadyRead.
    connect(reply_, &QNetworkReply::uploadProgress, this, &UploadConnect::UploadProgress,
            Qt::QueuedConnection);
    connect(reply_, &QNetworkReply::finished, this, &UploadConnect::UploadFinished, Qt::QueuedConnection);
    connect(reply_, &QNetworkReply::readyRead, this, &UploadConnect::DataReadyRead, Qt::QueuedConnection);
}

void UploadConnect::Stop()
{
    if (reply_ && reply_->isRunning())
        reply_->abort();
}

void UploadConnect::UploadProgress(qint64 bytes_sent, qint64 bytes_total)
{
    // Qt gives -1 as the total when the size is unknown; such reports are dropped.
    if (bytes_total > 0)
        emit SigProgress(file_path_, bytes_sent, bytes_total);
}

// Appends: a reply that comes in several pieces is kept whole (and a UTF-8
// character split between pieces is decoded once complete).
void UploadConnect::DataReadyRead()
{
    if (!reply_ || !reply_->isOpen() || too_long_)
        return;  // an aborted reply has nothing more to read
    const QByteArray piece = reply_->readAll();
    if (piece.isEmpty())
        return;
    // Checked before appending, so received_ never exceeds the limit: with a limit of 10 and 8
    // bytes held, a piece of 2 is kept and one of 3 drops everything and aborts.
    if (received_.size() + piece.size() > NetworkExchange::ReplyLimit()) {
        too_long_ = true;
        received_.clear();
        result_stale_ = true;
        reply_->abort();
        return;
    }
    received_ += piece;
    result_stale_ = true;
}

void UploadConnect::UploadFinished()
{
    if (!reply_)
        return;
    // Takes bytes whose readyRead is still queued. This must precede the success test, since it
    // can set too_long_ on a reply that ended without a network error.
    DataReadyRead();
    const bool success = reply_->error() == QNetworkReply::NoError && !too_long_;
    if (!success)
        qDebug().noquote() << "upload Failed: " + LogMask::Masked(url_) +
                                  ", error message:" + reply_->errorString();
    reply_->deleteLater();
    reply_ = nullptr;
    emit SigFinished(success, url_, file_path_);
}

}  // namespace velqo
