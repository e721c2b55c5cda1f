/*
 * Parses the remote help replies, each starting with the envelope.
 */
#include "libbedrock/api/remote_help_records.h"

namespace velqo {

bool RemoteHelpResponseEx::Deserialize(const char* text)
{
    if (!ParseEnvelope(text))
        return false;
    // A null or missing "data" empties the id left by an earlier parse, and the call still
    // succeeds.
    ReadJsonField(DataValue(), parse_object_.data, std::string());
    return true;
}

bool CancelRmtHelpResponseEx::Deserialize(const char* text)
{
    return ParseEnvelope(text);
}

bool QueryRmtHelpStateResponseEx::Deserialize(const char* text)
{
    if (!ParseEnvelope(text))
        return false;
    const QJsonValue data = DataValue();
    // The envelope is already stored when this fails, while assistanceStatus keeps its old value.
    if (!data.isObject())
        return false;
    parse_object_.data.assistanceStatus =
        JsonToInt32(data.toObject().value(QLatin1String("assistanceStatus")));
    return true;
}

}  // namespace velqo
