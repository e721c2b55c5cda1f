#pragma once

#include <QFrame>
#include <QList>
#include <QString>

#include <string>

class Label;
class QPushButton;

namespace velqo {

// The tool strip of an older shell. Nothing in the client creates it; its
// slots do nothing and nothing raises its signals.
class ToolWidget : public QFrame {
    Q_OBJECT
public:
    explicit ToolWidget(QWidget* parent = nullptr);
    ~ToolWidget() override;

    Label* GetLabel() const { return label_; }

signals:
    void sigMinWindow();
    void sigHide();
    void sigMaxWindow();
    void sigReleaseMouse();
    void turnPage(int current_page);
    void addContacts();
    void enterpriseManager();
    void systemMenu();

public slots:
    void turnPage(QString current_page);
    void slotSetRecentButtonChecked();
    void ShowHeadMenu();
    void UserStatusChanged(int status);
    void ShowUserInfo();
    void ShowSysSetting();
    void ShowUserLevel();
    void ShowInfo(int type);

protected:
    void enterEvent(QEvent* event) override;

private:
    Label* label_ = nullptr;
    QPushButton* first_button_ = nullptr;
    QPushButton* second_button_ = nullptr;
    QList<QPushButton*> buttons_;
    QList<QString> pages_;
    std::wstring text_;
};

}  // namespace velqo
