#include "libbedrock/api/feedback_records.h"

#include <QJsonArray>

namespace velqo {

bool FeedbackResponseEx::Deserialize(const char* text) { return ParseEnvelope(text); }

bool StarCommentResponseEx::Deserialize(const char* text)
{
    if (!ParseEnvelope(text))
        return false;
    const QJsonValue data = DataValue();
    if (!data.isArray())
        return true;
    for (const QJsonValue& element : data.toArray()) {
        const QJsonObject o = JsonToObject(element);
        StarCommentResponse::ListItem item;
        item.classAppraiseStarUuid = JsonToText(o.value(QLatin1String("classAppraiseStarUuid")));
        item.content = JsonToText(o.value(QLatin1String("content")));
        parseObject_.data.push_back(std::move(item));
    }
    return true;
}

}  // namespace velqo
