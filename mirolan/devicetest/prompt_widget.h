#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace velqo {

// Page 0 of the device-test wizard: what to prepare before the tests, and
// "开始检测", which starts them.
class PromptWidget : public QWidget {
    Q_OBJECT
public:
    explicit PromptWidget(QWidget* parent = nullptr);

    void SetStudentStyle();

    QLabel* GetTitleLabel() const { return title_label_; }
    QLabel* GetTextLabel() const { return text_label_; }
    QPushButton* GetStartButton() const { return start_button_; }

signals:
    void sigButtonClicked();

private:
    void CreateWidgets();

    QLabel* title_label_ = nullptr;
    QLabel* text_label_ = nullptr;
    QPushButton* start_button_ = nullptr;
};

}  // namespace velqo
