#pragma once

#include "mirolan/classroom/widgets/shadow_frame.h"

#include <QMap>
#include <QString>

class QScrollArea;
class QVBoxLayout;

namespace velqo {

class DownloadItem;

// The pop-up beside the main window that lists the home page's downloads,
// newest on top. It downloads nothing itself: the main window feeds it the
// web view's notifications and hears the cancellations.
class DownloadWidget : public ShadowFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 355;
    static constexpr int kMaximumHeight = 450;
    // Below this list height the pop-up grows with its rows; from it on the
    // rows scroll.
    static constexpr int kScrollHeight = 400;
    // Room of the frame around the rows.
    static constexpr int kFrameHeight = 50;
    // Where the pop-up stands against its parent's top-right corner.
    static constexpr int kRightInset = 12;
    static constexpr int kTopOffset = 110;

    explicit DownloadWidget(QWidget* parent = nullptr);

    void AddTask(const QString& file_path, uint id);
    void RemoveTask(uint id);
    bool HasTask(uint id) const;
    int GetTaskCount() const;
    // Rows that have not ended.
    int GetDownloadingCount() const;

    void SetTaskName(const QString& url, const QString& name);
    QString GetTaskName(const QString& url) const;

    DownloadItem* GetItem(uint id) const { return items_.value(id); }
    // The rows from top to bottom.
    QList<DownloadItem*> GetRows() const;
    QScrollArea* GetScrollArea() const { return scroll_; }

    // The global point the pop-up takes beside a window's geometry.
    static QPoint PlaceBeside(const QRect& window, int list_width);

signals:
    void SigCancelTask(uint id);
    void SigOpenFile();
    void SigOpenFolder();

public slots:
    void OnDownloadProgress(uint id, int progress);
    void OnDownloadEnd(uint id);
    void OnCancelTask();
    void OnOpen();
    void OnOpenContainFolder();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void InitializeWidget();
    // Fits the pop-up to its rows while they fit without scrolling.
    void FitHeight();

    QMap<uint, DownloadItem*> items_;
    QMap<QString, QString> task_names_;
    QVBoxLayout* list_ = nullptr;
    QScrollArea* scroll_ = nullptr;
};

}  // namespace velqo
