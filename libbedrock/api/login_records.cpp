/*
 * Turns a phone login into a compact JSON body and fills the login record from a reply.
 * ParseDataObject reads the envelope first and calls ReadLoginData only when "data" is an object;
 * otherwise the call still returns true and the old data stays.
 */
#include "libbedrock/api/login_records.h"

namespace velqo {

std::string LoginRequestEx::Serialize() const
{
    const LoginRequest& r = parse_object_;
    QJsonObject object;
    object.insert(QStringLiteral("phone"), FromUtf8(r.phone));
    object.insert(QStringLiteral("password"), FromUtf8(r.password));
    object.insert(QStringLiteral("deviceType"), FromUtf8(r.deviceType));
    object.insert(QStringLiteral("userType"), FromUtf8(r.userType));
    object.insert(QStringLiteral("timestamp"), FromUtf8(r.timestamp));
    object.insert(QStringLiteral("deviceId"), FromUtf8(r.deviceId));
    return CompactJson(object);
}

namespace {

void ReadLoginData(const JsonFields& v, LoginResponse::Data& d)
{
    d.token = JsonToText(v("token"));
    d.userName = JsonToText(v("userName"));
    d.userType = JsonToText(v("userType"));
    d.phone = JsonToText(v("phone"));
    d.deviceType = JsonToText(v("deviceType"));
    d.deviceId = JsonToText(v("deviceId"));
    // Only a JSON true sets this flag: 1, "true" or a missing key give false. isFirst below is
    // looser and takes 1 or "true" as true.
    const QJsonValue flag = v("registerIMFlag");
    d.registerIMFlag = flag.isBool() && flag.toBool();
    d.userUuid = JsonToText(v("userUuid"));
    d.agoraUid = JsonToUInt32(v("agoraUid"));
    d.loginName = JsonToText(v("loginName"));
    d.isFirst = JsonToVariantBool(v("isFirst"));
}

}  // namespace

bool LoginResponseEx::Deserialize(const char* text)
{
    return ParseDataObject(text, [this](const JsonFields& v) { ReadLoginData(v, parse_object_.data); });
}

}  // namespace velqo
