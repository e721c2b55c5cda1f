#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace velqo {

class MessageBrowser;

// One chat message: sender icon, a small speech-bubble arrow, the sender's
// name and the text in a bubble.
class MessageListWidgetItem : public QWidget {
    Q_OBJECT
public:
    explicit MessageListWidgetItem(QWidget* parent = nullptr);
    ~MessageListWidgetItem() override;

    void InitIcon();
    void InitMessageIcon();
    void InitText();

    // name is relative to the program's skin folder.
    void SetHeadIcon(QString& name);
    void SetName(QString name);
    // 0 the teacher's head, anything else the student's.
    void SetRole(int role);
    // One's own message sits on the right in a green bubble.
    void SetSelf(bool own);
    // The message comes from another participant: it is shown as plain text.
    void SetText(QString& text, int);

private:
    QPushButton* head_button_ = nullptr;
    QLabel* name_label_ = nullptr;
    QLabel* arrow_label_ = nullptr;
    MessageBrowser* text_box_ = nullptr;
    QString skins_dir_;
    QVBoxLayout* icon_column_ = nullptr;
    QVBoxLayout* arrow_column_ = nullptr;
    QVBoxLayout* text_column_ = nullptr;
};

}  // namespace velqo
