#pragma once

#include "mirolan/window/title_widget.h"

#include <QBrush>
#include <QPixmap>

#include <memory>

namespace velqo {

class ImagePushButton;
class MainMenuImagePushButton;
class ProfilePhotoLabel;
class TitleMainMenu;

// The main window's bar for the teacher and the staff roles: a coloured
// band with the title picture, no title text, the four window buttons.
class MainWindowTitleWidget : public TitleWidget {
    Q_OBJECT
public:
    explicit MainWindowTitleWidget(QWidget* parent = nullptr);
    ~MainWindowTitleWidget() override;

    const QBrush& GetBrush() const { return brush_; }
    const QPixmap& GetBandImage() const { return band_; }

protected:
    void paintEvent(QPaintEvent* event) override;

    void SetBrushColor(const QColor& color);
    // The band picture; the bar takes its height.
    void SetBandImage(const QString& path);
    // The window buttons' pictures from the current skin folder.
    void SetWindowButtonImages();

private:
    QBrush brush_;
    QPixmap band_;
};

// The student's bar: a dark band with the logo, the profile photo, the
// question-bank, help and "more" buttons, a separator and the window
// buttons. "More" opens a drop-down with feedback, about and sign-out.
class StudentMainWindowTitleWidget : public MainWindowTitleWidget {
    Q_OBJECT
public:
    explicit StudentMainWindowTitleWidget(QWidget* parent = nullptr);
    ~StudentMainWindowTitleWidget() override;

    QString GetSkinsDirPath() override;

    // Shown at 31 x 31 px whatever its size.
    void SetProfilePhoto(const QPixmap& photo);

    ProfilePhotoLabel* GetProfilePhoto() const { return photo_; }
    ImagePushButton* GetQuestionButton() const { return question_; }
    ImagePushButton* GetHelpButton() const { return help_; }
    MainMenuImagePushButton* GetMoreButton() const { return more_; }
    TitleMainMenu* GetMenu() const { return menu_.get(); }

signals:
    void QuestionBank();
    void UserHelp();
    void AboutMenu();
    void FeedbackMenu();
    void LogOutMenu();
    void MouseRelease();

public slots:
    // Runs the drop-down modally below the "more" button.
    void OnMainMenu();
    void OnLogOutMenu();
    void OnMouseRelease();

private:
    ImagePushButton* NewButton(ImagePushButton* button, const QString& tip);
    void BuildRow();

    ProfilePhotoLabel* photo_ = nullptr;
    ImagePushButton* question_ = nullptr;
    ImagePushButton* help_ = nullptr;
    MainMenuImagePushButton* more_ = nullptr;
    std::unique_ptr<TitleMainMenu> menu_;
};

}  // namespace velqo
