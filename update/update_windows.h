#pragma once

#include "update/update_main_window.h"

class QStackedWidget;

namespace velqo {

// The window the updater shows: five pages on a stack (new version,
// downloading, up to date, succeeded, failed), the first shown until the
// presenter chooses another.
class UpdateMainWindowEx : public UpdateMainWindow {
    Q_OBJECT
public:
    enum Page { kNewVersionPage = 0, kDownloadingPage, kUpToDatePage, kSucceededPage, kFailedPage };

    explicit UpdateMainWindowEx(QWidget* parent = nullptr);

    bool InitializeWindow() override;
    QString GetSkinsDirPath() override;
    void ShowNewVersionPage() override;
    void ShowUpToDatePage() override;
    void ShowSucceededPage() override;
    void ShowFailedPage() override;
    virtual QString GetProgressBarStyleSheet();

    int CurrentPage() const;

public slots:
    void OnUpdateButtonEx();
    void OnReUpdateButtonEx();

private:
    QWidget* BuildNotesPage(QLabel* title, QLabel* notes, QLayout* below);
    QWidget* BuildResultPage(const QString& icon, const QString& text, QWidget* below, int bottom_margin);

    QStackedWidget* stack_ = nullptr;
    QLabel* title_label2_ = nullptr;
    QLabel* notes_label2_ = nullptr;
    QWidget* pages_[5] = {};
};

// Blue, skins in "default/update".
class TeacherUpdateWindow : public UpdateMainWindowEx {
    Q_OBJECT
public:
    explicit TeacherUpdateWindow(QWidget* parent = nullptr);
};

// Red, skins in "default/update/stu".
class StudentUpdateWindow : public UpdateMainWindowEx {
    Q_OBJECT
public:
    explicit StudentUpdateWindow(QWidget* parent = nullptr);

    QString GetSkinsDirPath() override;
    QString GetProgressBarStyleSheet() override;
};

}  // namespace velqo
