#pragma once

#include "libuiparts/presenter.h"

#include "libbedrock/api/login_records.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>

namespace velqo {

class LoginModel;
class LoginWidgetEx;

// The login dialog of an ordinary start: the window of the configured role
// with the newest remembered account filled in, the login request through
// the facade, the account remembered after a successful login and the
// dialog accepted (Exec returns 1).
class LoginPresenter : public Presenter {
    Q_OBJECT
public:
    // Starts a program detached: program, arguments, working folder.
    using ProgramStarter =
        std::function<bool(const QString& program, const QStringList& arguments, const QString& folder)>;

    // The login settings come from config_path ("mirolan.cfg" of the
    // program folder unless a test says otherwise).
    explicit LoginPresenter(std::string config_path = std::string());
    ~LoginPresenter() override;

    bool Initialize() override;
    // The window of the current role; none for a role without one.
    virtual LoginWidgetEx* CreateView();
    // Runs the window modally; 1 after a successful login, 0 when closed
    // (or when there is no window).
    int Exec();

    // The window's login button, after it checked that both fields are
    // filled.
    void OnLogin(LoginWidgetEx* view);
    // The window's forgotten-password link: the browser program with the
    // reset-password page.
    void OnForgetPassword();
    // The user type of the staff window's chosen role; empty for other
    // windows.
    QString GetStaffRoleName() const;

    void ShowView();
    void HideView();

    LoginWidgetEx* View() const { return view_.get(); }
    LoginModel* Model() const { return model_.get(); }
    void SetProgramStarter(ProgramStarter starter) { starter_ = std::move(starter); }

public slots:
    virtual void OnLoginResponse(LoginResponse response);

private:
    void FillRememberedAccount(int role);
    void RememberAccount();
    static void KeepLoginUser(const LoginResponse::Data& data);
    void ConnectLoginServices();

    std::string config_path_;
    std::unique_ptr<LoginWidgetEx> view_;
    std::unique_ptr<LoginModel> model_;
    ProgramStarter starter_;
};

}  // namespace velqo
