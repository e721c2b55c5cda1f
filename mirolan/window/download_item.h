#pragma once

#include <QString>
#include <QWidget>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;

namespace velqo {

// One row of the download list: the file's type icon and name, a thin
// progress bar with a cancel button while it runs, open and open-folder
// buttons once it has ended.
class DownloadItem : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 305;
    static constexpr int kHeight = 28;

    explicit DownloadItem(QWidget* parent = nullptr);

    // Shows the file's name and the icon of its kind.
    void SetFile(const QString& file_path);
    // 0 to 100 move the bar; anything else is ignored.
    void SetProgress(unsigned value);
    bool IsFinished() const { return finished_; }

    void SetId(uint id) { id_ = id; }
    uint GetId() const { return id_; }
    QString GetFilePath() const { return file_path_; }

    // The icon's picture for a file path: skins + "/default/MainWindow/" and
    // the kind's icon name; the bare folder for kinds without an icon.
    static QString IconPath(const QString& skins, const QString& file_path);

    QLabel* GetIconLabel() const { return icon_; }
    QLabel* GetNameLabel() const { return name_; }
    QProgressBar* GetProgressBar() const { return progress_; }
    QPushButton* GetOpenButton() const { return open_; }
    QPushButton* GetOpenFolderButton() const { return open_folder_; }
    QPushButton* GetCancelButton() const { return cancel_; }
    QFrame* GetLowerRow() const { return lower_; }

signals:
    void SigCancel();
    void SigOpen();
    void SigOpenContainFolder();

public slots:
    void OnDownloadStart();
    void OnDownloadEnd(bool ok);
    void OnDownloadEnd();

private:
    void InitializeWidget();
    QPushButton* LinkButton(const QString& text);

    QPushButton* open_ = nullptr;
    QPushButton* open_folder_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* icon_ = nullptr;
    QFrame* upper_ = nullptr;
    QFrame* lower_ = nullptr;
    uint id_ = 0;
    QString file_path_;
    bool finished_ = false;
};

}  // namespace velqo
