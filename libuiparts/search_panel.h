#pragma once

#include <QFrame>

class QLineEdit;
class QPushButton;

namespace velqo {

// A search header with two tabs (people, groups), a field and a button.
// The owner connects the tabs and the button to the slots.
class SearchPanel : public QFrame {
    Q_OBJECT
public:
    // Search kinds carried by sigSendSearchInfo.
    static constexpr int kSearchPeople = 12;
    static constexpr int kSearchGroups = 13;

    explicit SearchPanel(QWidget* parent = nullptr);
    ~SearchPanel() override;

    void SetGroupBtnStatus(bool people);

signals:
    void sigSendSearchInfo(QString, int);

public slots:
    void sendSearchInfo();
    void sendSearchUsers();
    void sendSearchGroups();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QPushButton* people_tab_ = nullptr;
    QPushButton* group_tab_ = nullptr;
    QLineEdit* search_edit_ = nullptr;
    QPushButton* search_button_ = nullptr;
};

}  // namespace velqo
