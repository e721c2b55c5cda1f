#pragma once

#include <string>

#include <QByteArray>
#include <QObject>
#include <QString>

class QHttpMultiPart;
class QHttpPart;
class QNetworkAccessManager;
class QNetworkReply;

namespace velqo {

// Posts a multipart body (multipart/mixed, each part with a form-data
// disposition) of text fields and one file on the creating thread's event
// loop, reports progress and keeps the server's whole reply text. The file
// is streamed from disk, never held in memory. Ends with exactly one
// SigFinished; a body whose file cannot be opened, or an address other than
// http(s), is not posted at all. A post without progress for the engine's
// transfer time-out, one past the engine's deadline for uploads, and one
// whose reply is longer than the engine's reply limit fail (the result text
// is then empty).
class UploadConnect : public QObject {
    Q_OBJECT
public:
    UploadConnect();
    UploadConnect(const QString& url, const QString& file_path);
    ~UploadConnect() override;

    QString GetUrl() const;
    void SetUrl(const QString& url);
    QString GetFilePath() const;
    void SetFilePath(const QString& file_path);
    QString GetResult() const;
    void SetResult(const QString& result);

    void AppendHttpPart(const QString& name, const QString& value);
    // False, and nothing appended, when path is not a readable file.
    bool AppendFilePart(const QString& name, const QString& path, const QString& file_name);
    bool AppendFilePart(const QString& name, const QString& path);

    virtual void Start();
    // Aborts a running post; SigFinished(false) follows.
    virtual void Stop();

signals:
    void SigProgress(QString url, qint64 bytes_sent, qint64 bytes_total);
    void SigFinished(bool success, QString url, QString file_path);
    void SigTotalBytes(qint64 bytes_total);

protected:
    void AppendHttpPart(const QHttpPart& part);
    // Completes the body before it is posted; false when it cannot be (the
    // transfer then fails without posting). Appends the part "file".
    virtual bool GenerateDataBody();

protected slots:
    void UploadProgress(qint64 bytes_sent, qint64 bytes_total);

private slots:
    void UploadFinished();
    void DataReadyRead();

private:
    QString url_;
    QString file_path_;
    std::string form_token_;  // the form's "token", which the address carries too
    mutable QString result_;
    mutable bool result_stale_ = false;  // received_ has bytes result_ lacks
    QNetworkAccessManager* manager_;
    QNetworkReply* reply_ = nullptr;
    QHttpMultiPart* multipart_;
    QByteArray received_;  // the reply's bytes so far; result_ is their text
    bool too_long_ = false;
    bool started_ = false;
};

}  // namespace velqo
