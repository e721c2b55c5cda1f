#include "libbedrock/url_download.h"

#include "libbedrock/modal_hook.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>

namespace velqo {

namespace {

// One transfer: the body streams into a save file that is committed only
// when everything went well.
class Transfer {
public:
    Transfer(QNetworkReply* reply, QSaveFile& file, IBindStatusCallback* callback)
        : reply_(reply), file_(file), callback_(callback)
    {
    }

    void OnData()
    {
        if (!reply_->isOpen())
            return;
        const QByteArray chunk = reply_->readAll();
        if (file_.write(chunk) != chunk.size())
            Fail();
    }

    void OnProgress(qint64 received, qint64 total)
    {
        if (!callback_ || failed_)
            return;
        const unsigned long status =
            received == 0 ? BINDSTATUS_BEGINDOWNLOADDATA : BINDSTATUS_DOWNLOADINGDATA;
        if (callback_->OnProgress(static_cast<unsigned long>(received),
                                  static_cast<unsigned long>(total < 0 ? 0 : total), status, nullptr) < 0)
            Fail();
    }

    // The closing report carries the true size: Qt can report the length of
    // a redirect answer as the total of the reply it led to.
    void OnEnd(qint64 size)
    {
        if (callback_ && !failed_)
            callback_->OnProgress(static_cast<unsigned long>(size), static_cast<unsigned long>(size),
                                  BINDSTATUS_ENDDOWNLOADDATA, nullptr);
    }

    bool Succeeded() const
    {
        const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        return !failed_ && reply_->error() == QNetworkReply::NoError && status >= 200 && status < 300;
    }

private:
    void Fail()
    {
        failed_ = true;
        reply_->abort();
    }

    QNetworkReply* reply_;
    QSaveFile& file_;
    IBindStatusCallback* callback_;
    bool failed_ = false;
};

}  // namespace

bool DownloadUrlToFile(const QString& url, const QString& path, IBindStatusCallback* callback,
                       const UrlDownloadLimits& limits)
{
    if (limits.cancelled && limits.cancelled())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(url)};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(limits.idle_timeout_ms);
    QNetworkReply* reply = manager.get(request);
    // The network thread waits while this much is unwritten, so a fast
    // server cannot pile the file up in memory.
    reply->setReadBufferSize(1024 * 1024);
    Transfer transfer(reply, file, callback);
    // The loop before the watch: on a thread not started by Qt it brings
    // the event dispatcher that the watch's timer needs.
    QEventLoop loop;
    ReplyWatch watch(reply, limits.deadline, limits.cancelled);
    QObject::connect(reply, &QNetworkReply::readyRead, [&] { transfer.OnData(); });
    QObject::connect(reply, &QNetworkReply::downloadProgress,
                     [&](qint64 received, qint64 total) { transfer.OnProgress(received, total); });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) {
        ModalHook::NestedLoop nested;
        loop.exec();
    }
    transfer.OnData();
    if (transfer.Succeeded())
        transfer.OnEnd(file.size());
    const bool ok = transfer.Succeeded();
    if (callback)
        callback->OnStopBinding(ok ? kS_OK : kE_ABORT, nullptr);
    delete reply;
    if (!ok) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

}  // namespace velqo
