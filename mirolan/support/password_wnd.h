#pragma once

#include "libuiparts/move_widget.h"

#include <QString>

#include <string>
#include <vector>

class MyLineEdit;
class QCheckBox;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace velqo {

// The remote-help request form: the kind of problem, and the id and password
// of the remote-control program (filled in when they could be read). Run
// modally; it ends with QMessageBox::Ok from a valid commit and
// QMessageBox::Cancel from the close button.
class PasswordWnd : public MoveWidget {
    Q_OBJECT
public:
    explicit PasswordWnd(QWidget* parent = nullptr);
    ~PasswordWnd() override;

    void Reset();
    // The ticked problems as an indented JSON array: "other" first, then the
    // ticked devices in reverse table order.
    std::string BuildIssue();

    // Kept when the commit was accepted.
    QString GetCommittedUid() const { return committed_uid_; }
    QString GetCommittedPwd() const { return committed_pwd_; }

signals:
    void SigClose(int);

public slots:
    void OnCommitClicked(bool bchecked);
    void OnExit();
    void OnGetAccount(std::wstring uid, std::wstring pwd);
    void OnUidFocusIn();
    void OnUidFocusOut();
    void OnPwdFocusIn();
    void OnPwdFocusOut();
    void OnOtherCheckStateChanged(int state);
    void OnCheckItemStateChanged(int state);
    void UidPwdEditFinished();
    void UidPwdEditChanged(QString text);
    bool ShouldEnableCommitBtn();

private:
    struct ProblemItem {
        QCheckBox* box = nullptr;
        std::wstring text;
        std::wstring id;
    };

    void InitUI();
    QFrame* BuildAccountFrame(MyLineEdit* field, const QString& object_name, int top_bottom_margin);
    void BuildProblemRows(QGridLayout* grid, int& row);
    void BuildAccountRows(QGridLayout* grid, int& row);
    void ConnectFields();

    QString committed_pwd_;
    QString committed_uid_;
    QLabel* pwd_label_ = nullptr;
    MyLineEdit* pwd_edit_ = nullptr;
    QFrame* pwd_frame_ = nullptr;
    QLabel* uid_label_ = nullptr;
    MyLineEdit* uid_edit_ = nullptr;
    QFrame* uid_frame_ = nullptr;
    QLineEdit* other_edit_ = nullptr;
    QGridLayout* grid_ = nullptr;
    QFrame* main_frame_ = nullptr;
    QVBoxLayout* outer_layout_ = nullptr;
    QPushButton* commit_button_ = nullptr;
    QPushButton* close_button_ = nullptr;
    QString skins_;
    QCheckBox* other_box_ = nullptr;
    std::vector<ProblemItem> items_;
};

}  // namespace velqo
