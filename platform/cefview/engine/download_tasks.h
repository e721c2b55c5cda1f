#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

class QWebEngineDownloadItem;
class QWebEnginePage;

namespace velqo {

// The downloads one page starts, keyed by the download's id. A receiver of
// SigBeforeDownloadTask answers inside the emission with Continue or
// Cancel; a task left unanswered is cancelled.
class DownloadTasks : public QObject {
    Q_OBJECT
public:
    DownloadTasks(QWebEnginePage* page, QObject* parent);

    // Lets the announced task write into path; false for an unknown task
    // or an empty path.
    bool Continue(uint id, const QString& path);
    // Cancels a task that is announced or running.
    void Cancel(uint id);

signals:
    void SigBeforeDownloadTask(uint task_id, QString suggest_name, QString url);
    void SigDownloadProgress(QString file_path, qlonglong total_bytes, qlonglong complete_bytes,
                             int complete_percent, qlonglong current_speed, uint id);
    void SigDownloadTaskEnd(uint task_id);

private:
    struct Task {
        QPointer<QWebEngineDownloadItem> item;
        QElapsedTimer started;
    };

    void OnRequested(QWebEngineDownloadItem* item);
    void Watch(QWebEngineDownloadItem* item);
    void ReportProgress(QWebEngineDownloadItem* item, qint64 received, qint64 total);

    QWebEnginePage* page_;
    QHash<uint, Task> tasks_;
};

}  // namespace velqo
