/*
 * Keeps the download rows in a scrolling pop-up. Each row is held twice, by id in items_ for
 * lookups and in list_ for display, and the two must change together. AddTask creates a row,
 * progress and end reports reach it by id, and it stays listed after ending until RemoveTask takes
 * it out, directly or through its cancel button. The row signals carry no id, so their handlers
 * find the row through sender(). The names kept by url are independent of the rows.
 */
#include "mirolan/window/download_widget.h"

#include "mirolan/window/download_item.h"

#include "libuiparts/compositor_probe.h"
#include "libuiparts/directory_locator.h"

#include "libbedrock/directory_manager.h"

#include "platform/desktopshell/desktop_shell.h"

#include <QDebug>
#include <QDir>
#include <QFrame>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace velqo {

DownloadWidget::DownloadWidget(QWidget* parent) : ShadowFrame(parent)
{
    InitializeWidget();
    hide();
}

void DownloadWidget::InitializeWidget()
{
    list_ = new QVBoxLayout();
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(10);
    auto* rows = new QFrame();
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setFrameShape(QFrame::NoFrame);
    rows->setLineWidth(0);
    rows->setStyleSheet(QStringLiteral("QFrame{background-color:#ffffff;border:none;}"));
    rows->setLayout(list_);

    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    // The scroll area takes ownership of the frame, which was created without a parent.
    scroll_->setWidget(rows);
    scroll_->setStyleSheet(QStringLiteral("QScrollArea{border:none;background-color:#ffffff;}"));
    scroll_->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar::handle:vertical{background-color:#d1d1d1;border:none;width:4px;}"
                       "QScrollBar:vertical{border:none;width:4px;background-color:#d1d1d1;}"));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(15, 30, 20, 20);
    outer->setSpacing(0);
    outer->addWidget(scroll_);

    SetImagePath(UiDirectoryManager()->GetSkinsDirPath() + QStringLiteral("/default/MainWindow/") +
                 QStringLiteral("dowload_widget_background.png"));
    SetNinePatchPoints(QPoint(25, 25), QPoint(26, 26));
    setFixedWidth(kWidth);
    setMaximumHeight(kMaximumHeight);
    // Qt::Tool makes this a window of its own even with a parent, so its position is in screen
    // coordinates.
    setWindowFlags(windowFlags() | Qt::Tool | Qt::FramelessWindowHint);
    CompositorProbe::SetTranslucentBackground(this);
}

void DownloadWidget::FitHeight()
{
    const int height = list_->sizeHint().height();
    // Three shown rows of 28 with 10 between them need 3 * 28 + 2 * 10 = 104. From kScrollHeight
    // up the last height is kept and the rows scroll.
    if (height < kScrollHeight) {
        scroll_->setFixedHeight(height);
        setFixedHeight(height + kFrameHeight);
    }
}

void DownloadWidget::AddTask(const QString& file_path, uint id)
{
    // A repeated id keeps the existing row along with its path and progress.
    if (items_.contains(id))
        return;
    auto* item = new DownloadItem(this);
    item->SetFile(file_path);
    item->SetId(id);
    item->OnDownloadStart();
    items_.insert(id, item);
    // Index 0 puts the newest download on top.
    list_->insertWidget(0, item);
    FitHeight();
    raise();
    connect(item, &DownloadItem::SigCancel, this, &DownloadWidget::OnCancelTask);
    connect(item, &DownloadItem::SigOpen, this, &DownloadWidget::OnOpen);
    connect(item, &DownloadItem::SigOpenContainFolder, this, &DownloadWidget::OnOpenContainFolder);
}

void DownloadWidget::RemoveTask(uint id)
{
    // An unknown id yields null, so removing a task twice does no harm.
    DownloadItem* item = items_.take(id);
    if (!item)
        return;
    // Must come before FitHeight, or the row would still count in the size hint. It neither hides
    // nor deletes the row, hence the steps below.
    list_->removeWidget(item);
    qDebug() << "--->before:" << height();
    FitHeight();
    qDebug() << "--->after:" << height() << ", set " << list_->sizeHint().height();
    // The row lives on until the event loop deletes it; from here its clicks no longer reach this
    // list.
    disconnect(item, nullptr, this, nullptr);
    // The row may be the sender of the signal being handled.
    item->hide();
    item->deleteLater();
}

bool DownloadWidget::HasTask(uint id) const
{
    return items_.contains(id);
}

int DownloadWidget::GetTaskCount() const
{
    return items_.size();
}

// Ended rows remain in GetTaskCount but drop out of this count.
int DownloadWidget::GetDownloadingCount() const
{
    int running = 0;
    for (const DownloadItem* item : items_) {
        if (!item->IsFinished())
            ++running;
    }
    return running;
}

QList<DownloadItem*> DownloadWidget::GetRows() const
{
    QList<DownloadItem*> rows;
    // Walks the layout rather than items_, so the rows come in display order, top to bottom.
    for (int i = 0; i < list_->count(); ++i) {
        if (auto* item = qobject_cast<DownloadItem*>(list_->itemAt(i)->widget()))
            rows.append(item);
    }
    return rows;
}

void DownloadWidget::SetTaskName(const QString& url, const QString& name)
{
    // A later name for the same url replaces the earlier one.
    if (!url.isEmpty())
        task_names_.insert(url, name);
}

QString DownloadWidget::GetTaskName(const QString& url) const
{
    return task_names_.value(url);
}

void DownloadWidget::OnDownloadProgress(uint id, int progress)
{
    // A report for an id no longer listed, such as one arriving after a cancel, is ignored.
    if (DownloadItem* item = items_.value(id))
        item->SetProgress(static_cast<unsigned>(progress));
}

void DownloadWidget::OnDownloadEnd(uint id)
{
    if (DownloadItem* item = items_.value(id))
        item->OnDownloadEnd(true);
}

void DownloadWidget::OnCancelTask()
{
    auto* item = qobject_cast<DownloadItem*>(sender());
    if (!item)
        return;
    // The id is read first because RemoveTask gives the row up; listeners of SigCancelTask then
    // find the task already gone.
    const uint id = item->GetId();
    RemoveTask(id);
    emit SigCancelTask(id);
}

void DownloadWidget::OnOpen()
{
    if (auto* item = qobject_cast<DownloadItem*>(sender()))
        DesktopShell::OpenDocument(QDir::toNativeSeparators(item->GetFilePath()));
}

void DownloadWidget::OnOpenContainFolder()
{
    if (auto* item = qobject_cast<DownloadItem*>(sender()))
        DesktopShell::ShowInFolder(QDir::toNativeSeparators(item->GetFilePath()));
}

// For a window at x 100, 1000 wide, and a list 300 wide, x is 800 less kRightInset.
QPoint DownloadWidget::PlaceBeside(const QRect& window, int list_width)
{
    return QPoint(window.x() + window.width() - list_width - kRightInset, window.y() + kTopOffset);
}

void DownloadWidget::showEvent(QShowEvent* event)
{
    ShadowFrame::showEvent(event);
    // Placed afresh on each show, so the list follows an owner that moved or was resized while it
    // was hidden.
    if (QWidget* owner = parentWidget())
        move(owner->mapToGlobal(QPoint(owner->width() - width() - kRightInset, kTopOffset)));
    raise();
}

}  // namespace velqo
