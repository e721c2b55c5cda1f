#pragma once

#include "mirolan/backend/reply_metatypes.h"

#include "libuiparts/move_widget.h"

#include "libbedrock/mirolan_user.h"

#include <QString>

#include <memory>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QMovie;
class QProgressBar;
class QPropertyAnimation;
class QPushButton;
class QFrame;

namespace velqo {

class AccountComboBox;
class InternetState;
class UserDao;

// The user type the backend knows a role by: 0 "TEACHER", 1 "STUDENT",
// 2 "MONITOR", 3 "CC", 4 "CR", 5 "TA", empty otherwise.
std::string GetUserTypeCode(int role);

// The older, self-contained login dialog: role choice, input checks, the
// request sent after a short animation, the answer and the remembered
// accounts, all in one window without a presenter.
class LoginWidget : public MoveWidget {
    Q_OBJECT
public:
    // How long the animation plays before the request goes out.
    static constexpr int kLoginDelayMs = 2000;
    static constexpr int kSlideMs = 200;
    static constexpr int kSlideDistance = 100;

    // The reachability monitor is the process-wide one unless one is given.
    explicit LoginWidget(QWidget* parent = nullptr, InternetState* monitor = nullptr);
    ~LoginWidget() override;

    QString GetSkinsDirPath() override;

    void SetLoginDelay(int milliseconds) { login_delay_ms_ = milliseconds; }
    bool IsLoggingIn() const { return logging_in_; }
    int GetRoleIndex() const { return role_; }
    // The reset-password address of the configuration (empty when it is
    // missing) with this session's query.
    static QString ResetPasswordUrl(const QString& address, int role);
    // The configuration file the reset-password address is read from.
    void SetConfigPath(const std::string& path) { config_path_ = path; }

    AccountComboBox* GetRoleComboBox() const { return role_box_; }
    QLineEdit* GetAccountEdit() const { return account_edit_; }
    QLineEdit* GetPasswordEdit() const { return password_edit_; }
    QProgressBar* GetAccountBar() const { return account_bar_; }
    QProgressBar* GetPasswordBar() const { return password_bar_; }
    QLabel* GetAccountError() const { return account_error_; }
    QLabel* GetPasswordError() const { return password_error_; }
    QCheckBox* GetRememberBox() const { return remember_box_; }
    QPushButton* GetLoginButton() const { return login_button_; }
    QPushButton* GetForgetButton() const { return forget_button_; }
    QPushButton* GetCloseButton() const { return close_button_; }
    QFrame* GetFormFrame() const { return form_frame_; }
    QLabel* GetLogoLabel() const { return logo_label_; }
    QLabel* GetSloganLabel() const { return slogan_label_; }

    static const char kGreenBarStyle[];
    static const char kRedBarStyle[];
    static QString SloganText();
    // The text a refusal shows, and whether under the password field.
    static QString ErrorText(int code, const QString& message, bool& on_password);

signals:
    void sigLoginResponse(LoginResponse response);

public slots:
    void OnChooseRole(int index);
    void OnLogin();
    void OnMobileChanged(QString mobile);
    void OnPassWordChanged(QString password);
    void OnCheckMobile();
    void OnForgerPassword();
    void OnLoginResponse(LoginResponse response);
    void OnInternetState(bool bConnected);

protected:
    void timerEvent(QTimerEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void BuildWindow();
    void BuildForm();
    void BuildHeader();
    void ConnectControls();
    void FitRoleTexts();
    void SetAccountValidator();
    void LoadLastUser();
    void ShowLoggingIn();
    void ShowIdle();
    void ShowError(int code, const QString& message);
    void MarkBar(QProgressBar* bar, int value);
    void RememberAccount();
    void Slide(QPropertyAnimation* animation, QWidget* label, int distance);

    AccountComboBox* role_box_ = nullptr;
    QProgressBar* account_bar_ = nullptr;
    QProgressBar* password_bar_ = nullptr;
    QLineEdit* account_edit_ = nullptr;
    QLineEdit* password_edit_ = nullptr;
    QCheckBox* remember_box_ = nullptr;
    QPushButton* close_button_ = nullptr;
    QPushButton* login_button_ = nullptr;
    QPushButton* forget_button_ = nullptr;
    QFrame* form_frame_ = nullptr;
    QLabel* logo_label_ = nullptr;
    QLabel* slogan_label_ = nullptr;
    QLabel* account_error_ = nullptr;
    QLabel* password_error_ = nullptr;
    QMovie* logo_movie_ = nullptr;
    QPropertyAnimation* logo_animation_ = nullptr;
    QPropertyAnimation* slogan_animation_ = nullptr;
    int login_timer_ = 0;
    std::unique_ptr<MirolanUser> record_;
    std::unique_ptr<UserDao> users_;
    int role_ = 0;
    bool logging_in_ = false;
    int login_delay_ms_ = kLoginDelayMs;
    std::string config_path_;
    InternetState* monitor_ = nullptr;
};

}  // namespace velqo
