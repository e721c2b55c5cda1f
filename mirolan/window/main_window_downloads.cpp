// The main window between the home page's downloads, the download list and
// the page: it asks where to save, feeds the list, forwards cancellations
// and keeps the page told how many downloads run.
#include "mirolan/window/download_save_name.h"
#include "mirolan/window/download_widget.h"
#include "mirolan/window/home_page_web_widget.h"
#include "mirolan/window/main_window.h"

#include "mirolan/session/user_manager.h"

#include "libbedrock/modal_hook.h"

#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMoveEvent>

namespace velqo {

// The list widget must exist before its connects, and home_page_ must already be set when this
// runs. The task counts go to the page through a queued connection: the page's slot runs later
// from the event loop, not inside the handler that emitted, and receives the two numbers as they
// were at the emit.
void MainWindow::ConnectDownloads()
{
    download_widget_ = new DownloadWidget(this);
    connect(download_widget_, &DownloadWidget::SigCancelTask, this, &MainWindow::OnCancelDownloadTask);
    connect(home_page_, &QCefViewWidget::SigDownloadProgress, this, &MainWindow::OnDownloadProgress);
    connect(this, &MainWindow::SigDownloadTaskCount, home_page_, &HomePageWebWidget::OnDownloadTaskCount,
            Qt::QueuedConnection);
    connect(home_page_, &HomePageWebWidget::SigShowDownloadList, this, &MainWindow::OnShowDownloadList);
    connect(home_page_, &QCefViewWidget::SigBeforeDownloadTask, this, &MainWindow::OnBeforeDownloadTask);
    connect(home_page_, &QCefViewWidget::SigDownloadTaskEnd, this, &MainWindow::OnDownloadTaskEnd);
    connect(home_page_, &HomePageWebWidget::SigStartNewDownloadTask, this, &MainWindow::StartNewDownloadTask);
    connect(home_page_, &HomePageWebWidget::SigReqDownloadInfo, this, &MainWindow::ReportDownloadCounts);
}

void MainWindow::ReportDownloadCounts()
{
    emit SigDownloadTaskCount(download_widget_->GetDownloadingCount(), download_widget_->GetTaskCount());
}

QString MainWindow::AskSavePath(const QString& proposal, const QString& filter)
{
    QFileDialog dialog(nullptr, QStringLiteral("保存为"), QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    const QFileInfo proposed(proposal);
    // Only a proposal with a folder moves the dialog: "D:/work/a.pdf" opens D:/work with a.pdf
    // filled in. For a bare "a.pdf", absolutePath() would give the process's working directory, so
    // the dialog keeps its own starting folder.
    if (proposal.contains(QLatin1Char('/')))
        dialog.setDirectory(proposed.absolutePath());
    dialog.selectFile(proposed.fileName());
    const int result = ModalHook::Run(&dialog, [&dialog] { return dialog.exec(); });
    // The preselected name can still be listed after a cancel, so the dialog result is tested as
    // well as the list.
    const QStringList chosen = dialog.selectedFiles();
    if (result != QDialog::Accepted || chosen.isEmpty())
        return QString();
    return QDir::toNativeSeparators(chosen.first());
}

void MainWindow::OnBeforeDownloadTask(uint task_id, QString suggest_name, QString url)
{
    QString courseware_name;
    Courseware courseware;
    // For a URL that belongs to no known courseware the name stays empty, and the proposal is
    // built without one.
    if (UserManager::GetInstance()->GetCoursewareByUrl(url, courseware))
        courseware_name = QString::fromStdString(courseware.coursewareName);
    const SaveProposal proposal = ProposeSaveFile(suggest_name, courseware_name, RememberedSaveFolder());
    const QString path = AskSavePath(proposal.path, proposal.filter);
    // A cancel leaves the remembered folder as it was.
    if (!path.isEmpty())
        SetRememberedSaveFolder(QFileInfo(path).absolutePath());
    // An empty path (the dialog was cancelled) cancels the download.
    home_page_->ContinueDownloadTask(task_id, path);
}

void MainWindow::OnDownloadProgress(QString file_path, qlonglong total_bytes, qlonglong complete_bytes,
                                    int complete_percent, qlonglong current_speed, uint id)
{
    qDebug().noquote() << "downloading " + file_path + QString::number(current_speed / 1024) + "k/s, " +
                              QString::number(complete_bytes / 1024) + "k/(total" +
                              QString::number(total_bytes / 1024) + "k)";
    // A task enters the list with its first progress report that carries a file path, and only
    // then do the counts go out. Adding it before the percentage is passed on lets that same
    // report reach the new entry.
    if (!download_widget_->HasTask(id) && !file_path.isEmpty()) {
        download_widget_->AddTask(file_path, id);
        ReportDownloadCounts();
    }
    download_widget_->OnDownloadProgress(id, complete_percent);
}

void MainWindow::OnDownloadTaskEnd(uint task_id)
{
    // The list hears of the end first, so the counts sent next are read after it has handled it.
    download_widget_->OnDownloadEnd(task_id);
    ReportDownloadCounts();
}

void MainWindow::OnCancelDownloadTask(uint task_id)
{
    home_page_->CancelDownloadTask(task_id);
    ReportDownloadCounts();
}

void MainWindow::OnShowDownloadList(bool show)
{
    // A request to show an empty list hides the widget instead.
    if (show && download_widget_->GetTaskCount() > 0)
        download_widget_->show();
    else
        download_widget_->hide();
}

void MainWindow::StartNewDownloadTask(QString url, QString name)
{
    // The name is filed under the URL, since no task id is passed here.
    download_widget_->SetTaskName(url, name);
}

void MainWindow::moveEvent(QMoveEvent* event)
{
    // The window can be moved while there is no list widget yet. The new position is taken from
    // the event and joined with the current size to place the list beside the window.
    if (download_widget_) {
        const QRect moved(event->pos(), size());
        download_widget_->move(DownloadWidget::PlaceBeside(moved, download_widget_->width()));
    }
    ShadowMoveWidget::moveEvent(event);
}

}  // namespace velqo
