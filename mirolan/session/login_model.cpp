#include "mirolan/session/login_model.h"

#include "libbedrock/application_config.h"
#include "libbedrock/config_file.h"
#include "libbedrock/identifiers.h"
#include "libbedrock/url_scrambler.h"
#include "libbedrock/user_dao.h"

#include <QByteArray>

namespace velqo {

namespace {

constexpr int kRoleStudent = 1;
constexpr int kRolePatriarch = 5;

}  // namespace

LoginModel::LoginModel(std::string config_path)
    : config_path_(std::move(config_path)), users_(std::make_unique<UserDao>())
{
    users_->Connect();
    users_->CreateTable();
}

LoginModel::~LoginModel() = default;

std::string LoginModel::DefaultConfigPath()
{
    return ApplicationConfigFile::DefaultPath();
}

bool LoginModel::LoadLoginSettings(LoginSettings& out) const
{
    libconfig::Config config;
    if (!ReadConfigFile(config, config_path_))
        return false;
    if (!config.exists("application.login"))
        return true;
    config.lookupValue("application.login.resetpwd", out.reset_address);
    int encrypted = 0;
    int type = 0;
    config.lookupValue("application.encrypt.isencrypt", encrypted);
    config.lookupValue("application.encrypt.type", type);
    if (encrypted != 0 && type == 0) {
        QString plain;
        UrlDecryption(QString::fromStdString(out.reset_address), plain);
        out.reset_address = plain.toStdString();
    }
    int role = 0;
    if (config.lookupValue("application.user.role", role))
        out.role = role;
    return true;
}

QString ResetPasswordUserType(std::optional<int> role)
{
    if (role == kRoleStudent)
        return QStringLiteral("student");
    if (role == kRolePatriarch)
        return QStringLiteral("patriarch");
    return QStringLiteral("teacher");
}

QString LoginModel::GetResetPasswordUrl() const
{
    LoginSettings settings;
    LoadLoginSettings(settings);
    return QString::fromStdString(settings.reset_address) +
           QStringLiteral("?deviceType=%1&userType=%2&deviceId=%3")
               .arg(QStringLiteral("PC"), ResetPasswordUserType(settings.role),
                    QString::fromStdString(CreateGuid()));
}

bool LoginModel::FindLastUser(MirolanUser& user) const
{
    return users_->SearchLast(user.usertype, user);
}

void LoginModel::SaveUser(const MirolanUser& user)
{
    users_->Insert(user);
}

std::string EncodeRememberedPassword(const QString& password, bool remember)
{
    // A password the user did not ask to keep is not kept in any form.
    if (!remember)
        return std::string();
    return password.toUtf8().toBase64().toStdString();
}

QString DecodeRememberedPassword(const std::string& stored)
{
    return QString::fromUtf8(QByteArray::fromBase64(QByteArray::fromStdString(stored)));
}

bool IsPasswordRemembered(const MirolanUser& row)
{
    return row.remember == "1";
}

}  // namespace velqo
