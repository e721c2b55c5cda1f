#pragma once

#include "mirolan/session/login_widget_ex.h"

#include "libbedrock/mirolan_user.h"

#include <memory>

namespace velqo {

class AccountComboBox;
class UserDao;

// The display name of a role: "老师", "学生", the four staff roles, else
// "未知".
QString GetRoleDisplayName(int role);

// The login window of the four staff roles: the teacher's window with a
// role choice in its title row, login names instead of phone numbers, and
// the newest remembered staff account preselected.
class StaffLoginWidget : public LoginWidgetEx {
    Q_OBJECT
public:
    explicit StaffLoginWidget(QWidget* parent = nullptr);
    ~StaffLoginWidget() override;

    bool InitializeWindow() override;

    // The role of the chosen row (2 to 5); 2 when no row is current.
    int GetSelectedRole() const;
    AccountComboBox* GetRoleComboBox() const { return role_box_; }

    static const char kAccountRegExp[];
    static const int kAccountMaxLength = 20;
    // Room the role box leaves its text beside the arrow.
    static int RoleTextRoom();

private:
    void CreateRoleComboBox();
    void FitRoleTexts();
    void LoadLastStaffRole();
    void SetAccountValidator();
    void LoadLastUser();

    AccountComboBox* role_box_ = nullptr;
    std::unique_ptr<UserDao> users_;
    MirolanUser record_;
    unsigned role_ = 0;
};

}  // namespace velqo
