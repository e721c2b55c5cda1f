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
    QJsonObject object;
    object.insert(QStringLiteral("recordId"), FromUtf8(parseObject_.recordId));
    object.insert(QStringLiteral("commChannelId"), FromUtf8(parseObject_.commChannelId));
    object.insert(QStringLiteral("token"), FromUtf8(parseObject_.token));
    object.insert(QStringLiteral("courseUuid"), FromUtf8(parseObject_.courseUuid));
    return CompactJson(object);
}

std::string StopRecordRequestEx::Serialize() const
{
    QJsonObject object;
    object.insert(QStringLiteral("token"), FromUtf8(parseObject_.token));
    object.insert(QStringLiteral("courseUuid"), FromUtf8(parseObject_.courseUuid));
    return CompactJson(object);
}

}  // namespace velqo
