#include "libbedrock/api/member_records.h"

#include <QJsonArray>

#include <utility>

namespace velqo {

ClassroomAllAgoraUser::AgoraUser::AgoraUser(uint32_t id, std::string userName)
    : agoraUid(id), name(std::move(userName))
{
}

namespace {

// Emptied, then refilled from an array; any other value leaves it empty.
void ReadUidList(const QJsonValue& value, std::vector<uint32_t>& list)
{
    list.clear();
    if (!value.isArray())
        return;
    for (const QJsonValue& element : value.toArray())
        list.push_back(JsonToUInt32(element));
}

ClassroomAllAgoraUser::AgoraUser ReadUser(const QJsonValue& value)
{
    const QJsonObject o = JsonToObject(value);
    ClassroomAllAgoraUser::AgoraUser user;
    ReadJsonField(o.value(QLatin1String("name")), user.name, std::string());
    ReadJsonField(o.value(QLatin1String("agoraUid")), user.agoraUid, 0u);
    return user;
}

void AppendUsers(const QJsonValue& value, std::vector<ClassroomAllAgoraUser::AgoraUser>& list)
{
    if (!value.isArray())
        return;
    for (const QJsonValue& element : value.toArray())
        list.push_back(ReadUser(element));
}

}  // namespace

bool AllAgoraUidResponseEx::Deserialize(const char* text)
{
    if (!ParseEnvelope(text))
        return false;
    const QJsonValue data = DataValue();
    if (!data.isObject())
        return true;
    const QJsonObject o = data.toObject();
    const auto v = [&o](const char* key) { return o.value(QLatin1String(key)); };
    ClassroomAllAgoraUid::Data& d = parseObject_.data;
    ReadJsonField(v("teaAgoraUid"), d.teaAgoraUid, 0u);
    ReadJsonField(v("stuAgoraUid"), d.stuAgoraUid, 0u);
    ReadJsonField(v("ccAgoraUid"), d.ccAgoraUid, 0u);
    ReadJsonField(v("crAgoraUid"), d.crAgoraUid, 0u);
    ReadJsonField(v("patAgoraUid"), d.patAgoraUid, 0u);
    ReadUidList(v("tsAgoraUidList"), d.tsAgoraUidList);
    ReadUidList(v("qcAgoraUidList"), d.qcAgoraUidList);
    return true;
}

bool AllAgoraUserResponseEx::Deserialize(const char* text)
{
    if (!ParseEnvelope(text))
        return false;
    const QJsonValue data = DataValue();
    if (!data.isObject())
        return true;
    const QJsonObject o = data.toObject();
    const auto v = [&o](const char* key) { return o.value(QLatin1String(key)); };
    ClassroomAllAgoraUser& d = parseObject_.data;
    d.teacher = ReadUser(v("teaUser"));
    d.student = ReadUser(v("stuUser"));
    d.parent = ReadUser(v("patUser"));
    d.cc = ReadUser(v("ccUser"));
    d.cr = ReadUser(v("crUser"));
    d.technical = ReadUser(v("technicalAssistance"));
    AppendUsers(v("tsUserList"), d.tsUserList);
    AppendUsers(v("qcUserList"), d.qcUserList);
    return true;
}

}  // namespace velqo
