/*
 * Makes and checks user name and password pairs without keeping a record of them. Issue puts the
 * expiry into the user name and PasswordOf hashes that whole name under the secret, so a changed
 * expiry or member no longer fits the password. Valid recomputes the hash from the name it is
 * given.
 */
#include "tools/turnaccess/turn_credentials.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>

namespace velqo::turnaccess {

namespace {

std::string PasswordOf(const std::string& secret, const std::string& username)
{
    return QMessageAuthenticationCode::hash(QByteArray::fromStdString(username),
                                            QByteArray::fromStdString(secret), QCryptographicHash::Sha1)
        .toBase64()
        .toStdString();
}

}  // namespace

TurnCredentials TurnCredentials::Issue(const std::string& secret, const std::string& member, int64_t now_s,
                                       std::chrono::seconds lifetime)
{
    TurnCredentials credentials;
    credentials.expires = now_s + lifetime.count();
    credentials.username = std::to_string(credentials.expires) + ":" + member;
    credentials.password = PasswordOf(secret, credentials.username);
    return credentials;
}

bool TurnCredentials::Valid(const std::string& secret, const std::string& username,
                            const std::string& password, int64_t now_s)
{
    const size_t colon = username.find(':');
    const std::string expiry = username.substr(0, colon);
    // At most 12 digits, so stoll cannot go out of range. Without a colon the whole name is taken
    // as the expiry.
    if (expiry.empty() || expiry.size() > 12 || expiry.find_first_not_of("0123456789") != std::string::npos)
        return false;
    return std::stoll(expiry) > now_s && PasswordOf(secret, username) == password;
}

}  // namespace velqo::turnaccess
