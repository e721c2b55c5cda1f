/*
 * Parses two replies: the feedback one yields its envelope alone, while the star one appends an id
 * and text per tag, and only once the envelope has parsed.
 */
#include "libbedrock/api/feedback_records.h"

namespace velqo {

bool FeedbackResponseEx::Deserialize(const char* text)
{
    return ParseEnvelope(text);
}

bool StarCommentResponseEx::Deserialize(const char* text)
{
    if (!ParseEnvelope(text))
        return false;
    AppendJsonObjects(DataValue(), parse_object_.data, [](const QJsonObject& o) {
        const JsonFields v(o);
        StarCommentResponse::ListItem item;
        item.classAppraiseStarUuid = JsonToText(v("classAppraiseStarUuid"));
        item.content = JsonToText(v("content"));
        return item;
    });
    return true;
}

}  // namespace velqo
