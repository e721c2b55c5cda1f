/*
 * Turns a plain password into the salted hash fields of a broker client entry: one Make draws a
 * random salt and hands it to the other, which derives the hash that AddTo writes out.
 */
#include "tools/brokeraccess/dynsec_password.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>

namespace velqo::brokeraccess {

DynsecPassword DynsecPassword::Make(const QByteArray& password)
{
    QByteArray salt(12, '\0');
    for (char& byte : salt)
        byte = static_cast<char>(QRandomGenerator::system()->bounded(256));
    return Make(password, salt);
}

DynsecPassword DynsecPassword::Make(const QByteArray& password, const QByteArray& salt)
{
    DynsecPassword made;
    made.salt = QString::fromLatin1(salt.toBase64());
    // The 64 derived bytes become 88 base64 characters; iterations keeps its default, the same
    // kIterations used here.
    made.hash = QString::fromLatin1(
        QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha512, password, salt, kIterations, 64)
            .toBase64());
    return made;
}

void DynsecPassword::AddTo(QJsonObject& client) const
{
    client.insert(QStringLiteral("password"), hash);
    client.insert(QStringLiteral("salt"), salt);
    client.insert(QStringLiteral("iterations"), iterations);
}

}  // namespace velqo::brokeraccess
