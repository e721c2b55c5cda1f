/*
 * Fills the classroom's id record and user record from the "data" object of their replies. Each
 * Deserialize hands ParseDataObject a lambda that writes straight into the parser's own record.
 * Keys that are null or missing reset single values, but a reply without a data object changes
 * nothing beyond the envelope.
 */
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
    // Elements are converted, not filtered, so positions match the reply: [7, "8", null] gives 7,
    // 8, 0.
    for (const QJsonValue& element : value.toArray())
        list.push_back(JsonToUInt32(element));
}

ClassroomAllAgoraUser::AgoraUser ReadUser(const QJsonObject& o)
{
    const JsonFields v(o);
    ClassroomAllAgoraUser::AgoraUser user;
    ReadJsonField(v("name"), user.name, std::string());
    ReadJsonField(v("agoraUid"), user.agoraUid, 0u);
    return user;
}

}  // namespace

bool AllAgoraUidResponseEx::Deserialize(const char* text)
{
    return ParseDataObject(text, [this](const JsonFields& v) {
        ClassroomAllAgoraUid::Data& d = parse_object_.data;
        // The explicit default matters when a parser is reused: a missing key sets 0 instead of
        // keeping the previous reply's id.
        ReadJsonField(v("teaAgoraUid"), d.teaAgoraUid, 0u);
        ReadJsonField(v("stuAgoraUid"), d.stuAgoraUid, 0u);
        ReadJsonField(v("ccAgoraUid"), d.ccAgoraUid, 0u);
        ReadJsonField(v("crAgoraUid"), d.crAgoraUid, 0u);
        ReadJsonField(v("patAgoraUid"), d.patAgoraUid, 0u);
        ReadUidList(v("tsAgoraUidList"), d.tsAgoraUidList);
        ReadUidList(v("qcAgoraUidList"), d.qcAgoraUidList);
    });
}

bool AllAgoraUserResponseEx::Deserialize(const char* text)
{
    return ParseDataObject(text, [this](const JsonFields& v) {
        // A user key holding no object reads as an empty user.
        const auto user = [&v](const char* key) { return ReadUser(JsonToObject(v(key))); };
        ClassroomAllAgoraUser& d = parse_object_.data;
        d.teacher = user("teaUser");
        d.student = user("stuUser");
        d.parent = user("patUser");
        d.cc = user("ccUser");
        d.cr = user("crUser");
        d.technical = user("technicalAssistance");
        // Unlike ReadUidList, this does not clear first: 3 entries from one reply and 2 from the
        // next leave 5, while the single users above are replaced.
        AppendJsonObjects(v("tsUserList"), d.tsUserList, ReadUser);
        AppendJsonObjects(v("qcUserList"), d.qcUserList, ReadUser);
    });
}

}  // namespace velqo
