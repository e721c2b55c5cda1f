#include "libbedrock/api/chat_message_records.h"

namespace velqo {

std::string ChatMessageItemEx::Serialize() const
{
    QJsonObject object;
    object.insert(QStringLiteral("isself"), parseObject_.isself);
    object.insert(QStringLiteral("username"), FromUtf8(parseObject_.username));
    object.insert(QStringLiteral("message"), FromUtf8(parseObject_.message));
    object.insert(QStringLiteral("role"), parseObject_.role);
    return CompactJson(object);
}

bool ChatMessageItemEx::Deserialize(const char*)
{
    return false;
}

}  // namespace velqo
