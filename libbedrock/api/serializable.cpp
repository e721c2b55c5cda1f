#include "libbedrock/api/serializable.h"

#include <QByteArray>
#include <QJsonParseError>
#include <QString>

#include <cstring>

namespace velqo {

std::string SerializableKapokImpl::Serialize() const
{
    return {};
}

bool SerializableKapokImpl::Deserialize(const char*)
{
    return false;
}

bool ParseJsonText(const char* text, QJsonDocument& document)
{
    const QByteArray raw = text ? QByteArray(text, static_cast<int>(std::strlen(text))) : QByteArray();
    // A UTF-8 round trip only mends invalid sequences; every character,
    // emoji and rare CJK included, survives.
    const QByteArray utf8 = QString::fromUtf8(raw).toUtf8();
    QJsonParseError error{};
    document = QJsonDocument::fromJson(utf8, &error);
    return error.error == QJsonParseError::NoError;
}

std::string CompactJson(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

QString FromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

}  // namespace velqo
