#pragma once

#include <QString>
#include <QWidget>

class QFrame;
class QGridLayout;
class QLabel;
class QMovie;
class QTimer;
class QVBoxLayout;

namespace velqo {

// A small frameless window that shows a short text (or only a picture) and
// goes away by itself after a number of seconds.
class TransientMessage : public QWidget {
    Q_OBJECT
public:
    // Text toast on a dark translucent frame.
    explicit TransientMessage(QWidget* parent = nullptr, const QString& title = tr("Tip"),
                              const QString& text = QString());
    // Picture toast: only the icon label, 30 x 30. With hideOnTimeout the
    // end of the display time hides it instead of closing it.
    TransientMessage(QWidget* parent, bool hideOnTimeout);
    ~TransientMessage() override;

    // (Re)starts the display time.
    void SetShowTime(unsigned int seconds);
    // Plays the GIF at path in the icon label; an empty path hides the label.
    void SetGifIcon(const QString& path);
    void setIcon(const QString& path);
    void setText(const QString& text);
    // The window title; the title label keeps its text.
    void setTitle(const QString& title);
    // Puts widget in place of the text label (text toast only).
    void addWidget(QWidget* widget);
    // Length of one second of display time (1000 ms); tests shorten it.
    void SetSecondLength(int milliseconds);

private slots:
    void OnTimeOut();

private:
    void KeepProgramOnClose();
    void LetInputThrough();
    QLabel* NewPlainLabel();

    bool hide_on_timeout_ = false;
    QLabel* title_label_ = nullptr;
    QLabel* icon_label_ = nullptr;
    QLabel* text_label_ = nullptr;
    QGridLayout* grid_ = nullptr;
    QFrame* frame_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QTimer* timer_ = nullptr;
    QMovie* movie_ = nullptr;
    QString skins_dir_;
    int second_length_ms_ = 1000;
};

}  // namespace velqo
