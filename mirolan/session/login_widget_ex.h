#pragma once

#include "libuiparts/move_widget.h"

#include <QPixmap>
#include <QString>

class QCheckBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace velqo {

class ImagePushButton;

// Common base of the login windows.
class LoginWindow : public MoveWidget {
    Q_OBJECT
public:
    explicit LoginWindow(QWidget* parent = nullptr);
};

// The two texts a login window hands to the presenter, as typed.
struct LoginInfo {
    QString account;
    QString password;
};

// The teacher's login window and the base of the student's and the staff's:
// refuses empty fields, hands the texts to its presenter, shows a running
// animation while the request is out and the error text when it fails.
class LoginWidgetEx : public LoginWindow {
    Q_OBJECT
public:
    explicit LoginWidgetEx(QWidget* parent = nullptr);
    ~LoginWidgetEx() override;

    bool InitializeWindow() override;
    QString GetSkinsDirPath() override;

    virtual QString GetAccountRegExp();
    virtual void ShowLoginSucceeded();
    // Error row shown, animation hidden, login button back.
    virtual void ShowLoginFailed();

    void SetAccount(const QString& account);
    void SetPassword(const QString& password);
    void SetRememberPassword(bool remember);
    bool IsRememberPassword() const;
    void SetLoggingIn(bool logging_in);
    bool IsLoggingIn() const { return logging_in_; }
    LoginInfo GetLoginInfo() const;
    void ShowErrorMessage(int code, const QString& message);
    // The text shown for a refused login.
    static QString ErrorText(int code, const QString& message);

    QLineEdit* GetAccountEdit() const { return account_edit_; }
    QLineEdit* GetPasswordEdit() const { return password_edit_; }
    QLabel* GetErrorLabel() const { return error_text_; }
    QCheckBox* GetRememberCheckBox() const { return remember_box_; }
    QHBoxLayout* GetTitleLayout() const { return title_row_; }
    QFrame* GetErrorRow() const { return error_row_; }
    QLabel* GetLoadingIndicator() const { return loading_; }
    ImagePushButton* GetLoginButton() const { return login_button_; }
    ImagePushButton* GetMinimizeButton() const { return minimize_button_; }
    ImagePushButton* GetCloseButton() const { return close_button_; }
    QPushButton* GetForgetLink() const { return forget_link_; }
    const QPixmap& GetBackgroundImage() const { return background_; }

    static const char kEmptyAccountText[];
    static const char kEmptyPasswordText[];
    static const char kRoleRefusedText[];
    static const char kNetworkErrorText[];
    static const char kAccountErrorText[];

signals:
    void MaximizeWidget();

public slots:
    void OnMinimizeWidget();
    void OnCloseWidget();
    void OnLoginButton();
    void OnForgetPassword();
    void OnAccountEditChanged(QString text);
    void OnPasswordEditChanged(QString text);
    void OnMaximizeWidget();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    // The look that differs between the teacher's and the student's window.
    struct Look {
        QString edit_style;
        QString underline_style;
        QString check_box_color;
    };
    static Look TeacherLook();
    static Look StudentLook();

    // Steps shared by the windows' builds.
    void LoadSkin(const QString& background_file);
    void CreateControls(const Look& look, QLabel* loading, QPushButton* forget_link);
    void CreateTitleRow();
    QHBoxLayout* AccountRow();
    QHBoxLayout* PasswordRow();
    QHBoxLayout* ErrorAndRememberRow();
    QHBoxLayout* LoginRow();
    void ConnectControls();
    bool CheckInput();

    QString skin_folder_;
    QPixmap background_;
    ImagePushButton* minimize_button_ = nullptr;
    ImagePushButton* close_button_ = nullptr;
    ImagePushButton* login_button_ = nullptr;
    QPushButton* forget_link_ = nullptr;
    QLineEdit* account_edit_ = nullptr;
    QProgressBar* account_line_ = nullptr;
    QLineEdit* password_edit_ = nullptr;
    QProgressBar* password_line_ = nullptr;
    QCheckBox* remember_box_ = nullptr;
    QHBoxLayout* title_row_ = nullptr;
    QFrame* error_row_ = nullptr;
    QLabel* loading_ = nullptr;
    QVBoxLayout* form_ = nullptr;
    QLabel* error_text_ = nullptr;
    QLabel* error_icon_ = nullptr;
    bool logging_in_ = false;

private:
    void BuildTeacherLayout();
};

}  // namespace velqo
