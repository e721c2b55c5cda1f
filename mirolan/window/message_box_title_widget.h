#pragma once

#include <QWidget>

class QFrame;
class QLabel;
class QPushButton;

namespace velqo {

// The 30-px title strip of the message-style dialogs: a picture, a white
// title on the left and a close button that only raises SigClose.
class MessageBoxTitleWidget : public QWidget {
    Q_OBJECT
public:
    explicit MessageBoxTitleWidget(QWidget* parent = nullptr);
    ~MessageBoxTitleWidget() override;

    void SetTitle(const QString& title);
    // A full file path, used as it is.
    void SetBackgroundImage(const QString& path);
    void SetCloseButtonVisible(bool visible);

    QFrame* GetStrip() const { return strip_; }
    QLabel* GetTitleLabel() const { return title_; }
    QPushButton* GetCloseButton() const { return close_; }

signals:
    void SigClose();

private:
    QFrame* strip_ = nullptr;
    QLabel* title_ = nullptr;
    QPushButton* close_ = nullptr;
};

}  // namespace velqo
