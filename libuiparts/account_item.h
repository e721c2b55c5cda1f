#pragma once

#include "libuiparts/widget.h"

#include <QPixmap>

class QLabel;
class QPushButton;

namespace velqo {

// A rich row of the account combo box: photo, title (the account), a
// smaller description and a delete button.
class AccountItem : public Widget {
    Q_OBJECT
public:
    AccountItem(QPixmap& photo, QWidget* parent = nullptr);
    ~AccountItem() override;

    void setTitleText(const QString& text);
    QString titleText();
    void setDescriptionText(const QString& text);
    QString descriptionText();

signals:
    void showAccount(QString account);
    void removeAccount(QString account_number_text);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private slots:
    void removeAccount();

private:
    QLabel* photo_label_ = nullptr;
    QLabel* title_label_ = nullptr;
    QLabel* description_label_ = nullptr;
    QPushButton* delete_button_ = nullptr;
    bool pressed_ = false;
};

}  // namespace velqo
