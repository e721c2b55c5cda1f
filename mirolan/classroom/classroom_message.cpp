#include "mirolan/classroom/classroom_message.h"

#include "libcomms/struct_json_reader.h"
#include "libcomms/struct_json_writer.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <exception>

namespace velqo {

std::string WriteEnvelope(const ClassroomMessage& message)
{
    StructJsonWriter writer;
    return writer.Serialize(message);
}

bool ReadEnvelope(const std::string& text, ClassroomMessage* out)
{
    ClassroomMessage read;
    try {
        StructJsonReader reader;
        reader.Parse(text);
        reader.Read(read);
    } catch (const std::exception&) {
        *out = ClassroomMessage();
        return false;
    }
    *out = std::move(read);
    return true;
}

std::string PayloadText(const QJsonObject& payload)
{
    return QJsonDocument(payload).toJson(QJsonDocument::Indented).toStdString();
}

bool ParsePayloadObject(const std::string& text, QJsonObject* out)
{
    QJsonParseError error;
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromRawData(text.data(), static_cast<int>(text.size())), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    *out = document.object();
    return true;
}

}  // namespace velqo
