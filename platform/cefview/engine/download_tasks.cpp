/*
 * Offers each download of one page to the program and follows those it takes.
 * SigBeforeDownloadTask announces an id, and a receiver must call Continue with that id before the
 * signal returns, or the download is cancelled. tasks_ holds the offered and running downloads;
 * the finished signal removes a running one and reports its end.
 */
#include "platform/cefview/engine/download_tasks.h"

#include <QDir>
#include <QFileInfo>
#include <QWebEngineDownloadItem>
#include <QWebEnginePage>
#include <QWebEngineProfile>

namespace velqo {

DownloadTasks::DownloadTasks(QWebEnginePage* page, QObject* parent) : QObject(parent), page_(page)
{
    connect(page->profile(), &QWebEngineProfile::downloadRequested, this, &DownloadTasks::OnRequested);
}

void DownloadTasks::OnRequested(QWebEngineDownloadItem* item)
{
    // The profile is shared by every view: only this page's downloads.
    if (item->page() != page_ || item->state() != QWebEngineDownloadItem::DownloadRequested)
        return;
    const uint id = item->id();
    Task task;
    task.item = item;
    // Stored before the signal, because Continue and Cancel look the id up while it is being
    // handled.
    tasks_.insert(id, task);
    emit SigBeforeDownloadTask(id, item->downloadFileName(), item->url().toString());
    // Still only requested means that no receiver accepted or cancelled it.
    if (item->state() == QWebEngineDownloadItem::DownloadRequested) {
        tasks_.remove(id);
        item->cancel();
    }
}

bool DownloadTasks::Continue(uint id, const QString& path)
{
    auto it = tasks_.find(id);
    if (it == tasks_.end() || !it->item || path.isEmpty())
        return false;
    QWebEngineDownloadItem* item = it->item;
    if (item->state() != QWebEngineDownloadItem::DownloadRequested)
        return false;
    const QFileInfo target(path);
    QDir().mkpath(target.absolutePath());
    // Folder and name must be set before accept; Qt ignores changes to them afterwards.
    item->setDownloadDirectory(target.absolutePath());
    item->setDownloadFileName(target.fileName());
    // Connected before accept, so no progress or end is missed.
    Watch(item);
    // A started timer also marks the task as accepted, which Cancel relies on.
    it->started.start();
    item->accept();
    return true;
}

void DownloadTasks::Cancel(uint id)
{
    auto it = tasks_.find(id);
    if (it == tasks_.end())
        return;
    // Copied first, because erasing the task destroys its own pointer.
    const QPointer<QWebEngineDownloadItem> item = it->item;
    // A task never accepted reports no end; a running one ends on finished.
    if (!it->started.isValid())
        tasks_.erase(it);
    if (item)
        item->cancel();
}

void DownloadTasks::Watch(QWebEngineDownloadItem* item)
{
    const uint id = item->id();
    connect(item, &QWebEngineDownloadItem::downloadProgress, this,
            [this, item](qint64 received, qint64 total) { ReportProgress(item, received, total); });
    // Emitted for a cancelled download as well as a complete one; the end signal carries only the
    // id, not the outcome.
    connect(item, &QWebEngineDownloadItem::finished, this, [this, id] {
        tasks_.remove(id);
        emit SigDownloadTaskEnd(id);
    });
}

void DownloadTasks::ReportProgress(QWebEngineDownloadItem* item, qint64 received, qint64 total)
{
    const auto it = tasks_.constFind(item->id());
    const qint64 elapsed_ms = it == tasks_.constEnd() ? 0 : it->started.elapsed();
    // The average in bytes per second since the start, not the current rate: 3000 bytes after 1500
    // ms give 2000. Within the first millisecond it is 0, which avoids a division by zero.
    const qint64 speed = elapsed_ms > 0 ? received * 1000 / elapsed_ms : 0;
    // -1 when the page did not say how large the file is.
    const int percent = total > 0 ? static_cast<int>(received * 100 / total) : -1;
    const QString path = QDir(item->downloadDirectory()).filePath(item->downloadFileName());
    emit SigDownloadProgress(path, total, received, percent, speed, item->id());
}

}  // namespace velqo
