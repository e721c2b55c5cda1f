#pragma once

#include "libuiparts/move_widget.h"

#include <QMessageBox>
#include <QString>

class QAbstractButton;
class QDialogButtonBox;
class QFrame;
class QGridLayout;
class QLabel;
class QLayout;
class QMovie;
class QPushButton;
class QTimer;
class QVBoxLayout;

namespace velqo {

// The modal message box in the teacher skin: a picture title bar with a close
// button, a text (or a caller's widget), a row of standard buttons and an
// optional extra area. The dialog's result is the clicked standard button.
class MessageWidget : public MoveWidget {
    Q_OBJECT
public:
    explicit MessageWidget(QWidget* parent = nullptr, const QString& title = tr("Tip"),
                           const QString& text = QString(),
                           QMessageBox::StandardButtons buttons = QMessageBox::Yes,
                           QMessageBox::StandardButton defaultButton = QMessageBox::Yes);
    ~MessageWidget() override;

    // Each text replaces its button's only when the button exists and the
    // text is not empty.
    void SetButtonBoxText(const QString& yesText, const QString& noText);
    // Plays the GIF at path in the icon label; an empty path hides the label.
    void SetGifIcon(const QString& path);
    // Starts counting seconds down. With the countdown text on, the text
    // label shows the remaining time and the box accepts with Yes when it
    // runs out; otherwise the box closes when the time is up.
    void SetShowTime(unsigned int seconds);
    void SetShowTimeText(bool on);
    void ShowCloseButton(bool visible);
    // Length of one counted second (1000 ms); tests shorten it.
    void SetSecondLength(int milliseconds);

    QLabel* GetTitleWidget();
    QLabel* GetIconWidget();
    QLabel* GetTextWidget();
    QFrame* GetMainFrameWidget();
    QFrame* GetTitleFrameWidget();
    QWidget* GetMainWidget();
    QDialogButtonBox* GetButtonBox();
    QPushButton* GetCloseWidget();

    // Puts widget in place of the text label.
    void addWidget(QWidget* widget);
    // Shows the extra area with layout in place of the message frame.
    void addlayout(QLayout* layout);

    QAbstractButton* clickedButton() const;
    QMessageBox::StandardButton standardButton(QAbstractButton* button) const;
    void setDefaultButton(QPushButton* button);
    void setDefaultButton(QMessageBox::StandardButton which);
    void setIcon(const QString& path);
    void setText(const QString& text);
    // The window title; the title label keeps its text.
    void setTitle(const QString& title);

protected:
    void paintEvent(QPaintEvent* event) override;
    QString SkinsDir() const;

private slots:
    void onButtonClicked(QAbstractButton* button);
    void OnTimeOut();

private:
    void BuildLabels(const QFont& font, const QString& title, const QString& text);
    void BuildTitleBar();
    void BuildLayout();
    int execReturnCode(QAbstractButton* button) const;
    void ShowCountdownText();

    QLabel* title_label_ = nullptr;
    QLabel* icon_label_ = nullptr;
    QLabel* text_label_ = nullptr;
    QGridLayout* message_grid_ = nullptr;
    QFrame* message_frame_ = nullptr;
    QFrame* title_frame_ = nullptr;
    QVBoxLayout* outer_column_ = nullptr;
    QWidget* extra_area_ = nullptr;
    QDialogButtonBox* button_box_ = nullptr;
    QAbstractButton* clicked_button_ = nullptr;
    QPushButton* default_button_ = nullptr;
    QPushButton* close_button_ = nullptr;
    QTimer* timer_ = nullptr;
    QMovie* movie_ = nullptr;
    QString skins_dir_;
    int remaining_seconds_ = 0;
    bool countdown_text_ = false;
    int second_length_ms_ = 1000;
};

// The same box in the student skin: 305 x 200, red buttons.
class StudentMessageWidget : public MessageWidget {
    Q_OBJECT
public:
    explicit StudentMessageWidget(QWidget* parent = nullptr, const QString& title = tr("Tip"),
                                  const QString& text = QString(),
                                  QMessageBox::StandardButtons buttons = QMessageBox::Yes,
                                  QMessageBox::StandardButton defaultButton = QMessageBox::Yes);
    ~StudentMessageWidget() override;
};

}  // namespace velqo
