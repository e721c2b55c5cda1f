#pragma once

#include <QObject>
#include <QString>

class QFile;
class QNetworkAccessManager;
class QNetworkReply;

namespace velqo {

// Downloads one URL into a file on the creating thread's event loop: a HEAD
// for the size, then a GET written as it arrives, with progress against the
// HEAD's size when the GET announces none. A redirect is reported, not
// followed. Ends with exactly one SigFinished; a failed download leaves no
// file behind. Only http and https addresses are fetched, and a transfer
// without progress for the engine's transfer time-out fails. One object
// performs one transfer. Each request also ends, as failed, past the
// engine's overall deadline for downloads.
class DownloadConnect : public QObject {
    Q_OBJECT
public:
    DownloadConnect(const QString& url, const QString& save_path);
    ~DownloadConnect() override;

    QString GetUrl() const;
    void SetUrl(const QString& url);
    QString GetSavePath() const;
    void SetSavePath(const QString& save_path);

    virtual void Start();
    // Aborts a running request; SigFinished(false) follows.
    virtual void Stop();

signals:
    void SigProgress(QString url, qint64 bytes_received, qint64 bytes_total);
    void SigFinished(bool success, QString url, QString save_path);
    void SigRedirect(QString redirect_url);
    void SigTotalBytes(qint64 bytes_total);

protected slots:
    void DownloadProgress(qint64 bytes_received, qint64 bytes_total);
    void OnRetrieveTotalBytes();

private slots:
    void DownloadReadyRead();
    void DownloadFinished();

private:
    void RetrieveTotalBytes();
    void StartDownload();
    void WatchDeadline();
    void ReportRedirect();
    bool IsHttpRedirect() const;
    void Finish(bool success);

    QString url_;
    QString save_path_;
    qint64 total_bytes_ = 0;
    QNetworkAccessManager* manager_;
    QNetworkReply* reply_ = nullptr;
    QFile* file_ = nullptr;
    bool write_failed_ = false;
};

}  // namespace velqo
