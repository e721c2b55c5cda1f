#pragma once

#include <QComboBox>

class QListWidget;

namespace velqo {

class AccountItem;

// A combo box whose pop-up is a list widget, so it can hold rich account
// rows besides plain text items. Removing rows is the owner's business.
class AccountComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit AccountComboBox(QWidget* parent = nullptr);
    ~AccountComboBox() override;

    void InitWindow();
    // Appends the row; the list takes it over.
    void AddAccountItem(AccountItem* row);

signals:
    // The title of the row whose delete button was clicked.
    void RemoveAccountItem(QString text);

public slots:
    void OnShowAccount(QString account);

private:
    QListWidget* list_ = nullptr;
};

}  // namespace velqo
