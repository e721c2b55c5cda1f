#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace velqo::brokeraccess {

// A password as the dynamic-security plugin stores it: PBKDF2 with SHA-512
// over a random 12-byte salt, base64 texts.
struct DynsecPassword {
    static constexpr int kIterations = 101;

    QString hash;
    QString salt;
    int iterations = kIterations;

    static DynsecPassword Make(const QByteArray& password);
    static DynsecPassword Make(const QByteArray& password, const QByteArray& salt);
    // "password", "salt" and "iterations" for a client entry.
    void AddTo(QJsonObject& client) const;
};

}  // namespace velqo::brokeraccess
