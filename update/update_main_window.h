#pragma once

#include "libuiparts/move_widget.h"

#include <QFont>
#include <QPixmap>

class QHBoxLayout;
class QLayout;
class QLabel;
class QProgressBar;
class QVBoxLayout;

namespace velqo {

class ImagePushButton;
class UpdatePresenter;

// The updater's frameless, movable window: the elements its pages share,
// the progress text, the painting and the buttons. It decides nothing: the
// presenter chooses the page, the buttons go to the presenter.
//
// By itself it lays those elements out on one page and shows or hides them
// per state; the updater's flow uses the paged variant (UpdateMainWindowEx),
// which builds the shared elements only.
class UpdateMainWindow : public MoveWidget {
    Q_OBJECT
public:
    // The window's body, inside its shadow.
    static constexpr int kBodyWidth = 560;
    static constexpr int kBodyHeight = 380;

    explicit UpdateMainWindow(QWidget* parent = nullptr);
    ~UpdateMainWindow() override;

    // The shared elements on one page.
    bool InitializeWindow() override;
    // The updater's program folder.
    QString GetApplicationDirPath() override;
    // Skins + "/default/update".
    QString GetSkinsDirPath() override;

    // The states of the one-page layout.
    virtual void ShowNewVersionPage();
    virtual void ShowUpToDatePage();
    virtual void ShowSucceededPage();
    virtual void ShowFailedPage();

    // Percent of files done on the bar and in the status text.
    void SetDownloadProgress(ulong progress, ulong total);

    // For tests and screenshots.
    QLabel* TitleLabel() const { return title_label_; }
    QLabel* NotesLabel() const { return notes_label_; }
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
    // The elements every layout uses: fonts, skins, buttons, labels, bar.
    void BuildSharedElements();
    // Minimize and close at the top right; the title layout.
    QLayout* BuildTitleBar();
    UpdatePresenter* Owner();
    // The model's release notes; empty without presenter or model.
    QString ReleaseNotes();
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

private:
    void BuildOnePage();
    // Which buttons the one-page layout shows, and whether the progress
    // (status text and bar) shows.
    void ShowOnePageElements(bool update, bool exit, bool retry, bool progress);
    // A result state: its picture where the notes were, its text as title.
    void ShowOnePageResult(const QString& icon, const QString& text);
};

}  // namespace velqo
