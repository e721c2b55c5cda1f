/*
 * Writes a chat line as compact JSON. The conversion is one-way: Deserialize refuses every input
 * and leaves the record as it was.
 */
#include "libbedrock/api/chat_message_records.h"

namespace velqo {

std::string ChatMessageItemEx::Serialize() const
{
    QJsonObject object;
    object.insert(QStringLiteral("isself"), parse_object_.isself);
    object.insert(QStringLiteral("username"), FromUtf8(parse_object_.username));
    object.insert(QStringLiteral("message"), FromUtf8(parse_object_.message));
    object.insert(QStringLiteral("role"), parse_object_.role);
    return CompactJson(object);
}

bool ChatMessageItemEx::Deserialize(const char*)
{
    return false;
}

}  // namespace velqo
