/*
 * Builds the JSON bodies that start and stop a recording, and reads replies through ParseEnvelope
 * alone, so the data member of each reply record is left untouched.
 */
#include "libbedrock/api/recording_records.h"

namespace velqo {

bool StartRecordResponseEx::Deserialize(const char* text)
{
    return ParseEnvelope(text);
}

bool StopRecordResponseEx::Deserialize(const char* text)
{
    return ParseEnvelope(text);
}

bool UploadRecordFileResponseEx::Deserialize(const char* text)
{
    return ParseEnvelope(text);
}

std::string StartRecordRequestEx::Serialize() const
{
    // Insertion order has no effect on the text, since QJsonObject sorts its keys: commChannelId,
    // courseUuid, recordId, token.
    QJsonObject object;
    object.insert(QStringLiteral("recordId"), FromUtf8(parse_object_.recordId));
    object.insert(QStringLiteral("commChannelId"), FromUtf8(parse_object_.commChannelId));
    object.insert(QStringLiteral("token"), FromUtf8(parse_object_.token));
    object.insert(QStringLiteral("courseUuid"), FromUtf8(parse_object_.courseUuid));
    return CompactJson(object);
}

std::string StopRecordRequestEx::Serialize() const
{
    QJsonObject object;
    object.insert(QStringLiteral("token"), FromUtf8(parse_object_.token));
    object.insert(QStringLiteral("courseUuid"), FromUtf8(parse_object_.courseUuid));
    return CompactJson(object);
}

}  // namespace velqo
