#pragma once

#include "libuiparts/model.h"

#include "libbedrock/mirolan_user.h"

#include <QString>

#include <memory>
#include <optional>
#include <string>

namespace velqo {

class UserDao;

// What the login reads of the program folder's "mirolan.cfg".
struct LoginSettings {
    std::string reset_address;
    std::optional<int> role;
};

// The remembered accounts and the login settings; holds the account and
// password of the attempt under way.
class LoginModel : public Model {
public:
    // Opens the account store; the settings come from config_path.
    explicit LoginModel(std::string config_path = DefaultConfigPath());
    ~LoginModel() override;

    static std::string DefaultConfigPath();

    // False when the file is missing or does not parse; true otherwise, also
    // when it has no login group (then nothing is read).
    bool LoadLoginSettings(LoginSettings& out) const;
    // The reset-password page for this installation's role, with a fresh
    // device id.
    QString GetResetPasswordUrl() const;

    // The newest remembered account of the role in user.usertype.
    bool FindLastUser(MirolanUser& user) const;
    // Adds the account or updates its row for the role.
    void SaveUser(const MirolanUser& user);

    QString GetAccount() const { return account_; }
    void SetAccount(const QString& account) { account_ = account; }
    QString GetPassword() const { return password_; }
    void SetPassword(const QString& password) { password_ = password; }

private:
    std::string config_path_;
    std::unique_ptr<UserDao> users_;
    QString account_;
    QString password_;
};

// The page's user type for a role: "student", "patriarch" (5), else
// "teacher".
QString ResetPasswordUserType(std::optional<int> role);

// The stored form of a password: Base64 of its UTF-8 bytes when it is to be
// remembered, else empty.
std::string EncodeRememberedPassword(const QString& password, bool remember);
// The password of a stored form (the bytes read as UTF-8).
QString DecodeRememberedPassword(const std::string& stored);
// Whether a row fills the password: its remember text is exactly "1".
bool IsPasswordRemembered(const MirolanUser& row);

}  // namespace velqo
