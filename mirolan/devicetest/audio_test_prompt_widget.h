#pragma once

#include <QWidget>

class QAbstractButton;
class QDialogButtonBox;
class QLabel;

namespace velqo {

// The speaker page's trouble prompt: possible causes of a silent speaker,
// "重新检测" and "下一项".
class AudioTestPromptWidget : public QWidget {
    Q_OBJECT
public:
    explicit AudioTestPromptWidget(QWidget* parent = nullptr);

    void SetStudentStyle();

    QLabel* GetIconLabel() const { return icon_label_; }
    QLabel* GetTextLabel() const { return text_label_; }
    QDialogButtonBox* GetButtonBox() const { return button_box_; }

signals:
    void sigAudioTest();
    void sigNextTest();

public slots:
    void OnButtonBoxClicked(QAbstractButton* buttton);

private:
    void CreateWidgets();

    QLabel* icon_label_ = nullptr;
    QLabel* text_label_ = nullptr;
    QDialogButtonBox* button_box_ = nullptr;
};

}  // namespace velqo
