#pragma once

#include "libuiparts/move_widget.h"

#include <QFont>
#include <QPixmap>

class QHBoxLayout;
class QLabel;
class QProgressBar;
class QVBoxLayout;

namespace velqo {

class ImagePushButton;
class UpdatePresenter;

// The updater's frameless, movable window: the elements its pages share,
// the progress text, the painting and the buttons. It decides nothing: the
// presenter chooses the page, the buttons go to the presenter.
class UpdateMainWindow : public MoveWidget {
    Q_OBJECT
public:
    explicit UpdateMainWindow(QWidget* parent = nullptr);
    ~UpdateMainWindow() override;

    // Builds the shared elements.
    bool InitializeWindow() override;
    // The updater's program folder.
    QString GetApplicationDirPath() override;
    // Skins + "/default/update".
    QString GetSkinsDirPath() override;

    virtual void ShowNewVersionPage() = 0;
    virtual void ShowUpToDatePage() = 0;
    virtual void ShowSucceededPage() = 0;
    virtual void ShowFailedPage() = 0;

    // Percent of files done on the bar and in the status text.
    void SetDownloadProgress(ulong progress, ulong total);

    // For tests and screenshots.
    QLabel* StatusLabel() const { return status_label_; }
    QProgressBar* ProgressBar() const { return progress_bar_; }
    ImagePushButton* UpdateButton() const { return update_button_; }
    ImagePushButton* ReUpdateButton() const { return reupdate_button_; }
    ImagePushButton* ExitButton() const { return exit_button_; }
    ImagePushButton* CloseButton() const { return close_button_; }

public slots:
    void OnMinimizeButton();
    void OnCloseButton();
    void OnUpdateButton();
    void OnCancelButton();
    void OnExitExecButton();
    void OnReUpdateButton();
    void OnExitButton();

protected:
    void paintEvent(QPaintEvent* event) override;
    UpdatePresenter* Owner();
    ImagePushButton* MakeButton(const QString& name, const QString& tip = QString());
    QLabel* MakeLabel(const QString& text, const QFont& font);

    QHBoxLayout* title_layout_ = nullptr;
    QVBoxLayout* main_layout_ = nullptr;
    QLabel* title_label_ = nullptr;
    QLabel* notes_label_ = nullptr;
    QLabel* status_label_ = nullptr;
    QProgressBar* progress_bar_ = nullptr;
    ImagePushButton* update_button_ = nullptr;
    ImagePushButton* reupdate_button_ = nullptr;
    ImagePushButton* exit_button_ = nullptr;
    ImagePushButton* minimize_button_ = nullptr;
    ImagePushButton* close_button_ = nullptr;
    QString skins_dir_;
    QPixmap* background_ = nullptr;
    QPixmap* logo_ = nullptr;
    QFont text_font_;
};

}  // namespace velqo
