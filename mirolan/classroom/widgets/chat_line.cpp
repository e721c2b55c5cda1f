/*
 * Turns a chat payload, a JSON object in text form, into the fields of a ChatMessageItem. Both
 * entry points parse through ReadObject and give up before touching the line when that fails. The
 * role then passes through RoleNumber to a 64-bit value and through LineRole to the signed field
 * of the line. MakeChatLine also fills the sender's name and the own flag, which ParseChatPayload
 * leaves as they were.
 */
#include "mirolan/classroom/widgets/chat_line.h"
#include "mirolan/session/user_manager.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <glog/logging.h>

#include <limits>

namespace velqo {
namespace {

// A role that is no number reads as 0, as a number converter gives it; a
// negative or oversized one reads as a role above every known one.
uint64_t RoleNumber(const QJsonValue& value)
{
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    // Checked before the cast, since converting a double outside the target's range is undefined.
    // Bad numbers all become 4294967296, and a fraction such as 2.7 is cut to 2.
    if (number < 0 || number > double(std::numeric_limits<uint32_t>::max()))
        return uint64_t(std::numeric_limits<uint32_t>::max()) + 1;
    return uint64_t(number);
}

int32_t LineRole(uint64_t role)
{
    // The line's field is signed: 5 stays 5, while anything above 2147483647, such as RoleNumber's
    // 4294967296, becomes -1.
    return role <= uint64_t(std::numeric_limits<int32_t>::max()) ? int32_t(role) : -1;
}

bool ReadObject(const QByteArray& text, QJsonObject& object)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError) {
        LOG(WARNING) << "chat msg parse error";
        return false;
    }
    if (!document.isObject()) {
        LOG(WARNING) << "chat msg is not an object";
        return false;
    }
    object = document.object();
    return true;
}

}  // namespace

QString ChatRoleName(uint64_t role, bool* known)
{
    if (known)
        *known = true;
    switch (role) {
        case 0:
        case 3:
        case 4:
            return QStringLiteral("老师");
        case 1:
            return QStringLiteral("学生");
        case 2:
            return QStringLiteral("监课");
        case 5:
            return QStringLiteral("技术支持");
        case 6:
            return QStringLiteral("家长");
        default:
            if (known)
                *known = false;
            return QString();
    }
}

bool MakeChatLine(uint32_t uid, const QString& name, const QString& payload, ChatMessageItem& line)
{
    QJsonObject object;
    if (!ReadObject(payload.toUtf8(), object))
        return false;
    const uint64_t role = RoleNumber(object.value(QLatin1String("role")));
    bool known = false;
    const QString role_name = ChatRoleName(role, &known);
    // An unknown role is only logged; the line is still built, with nothing appended to the name.
    if (!known)
        LOG(WARNING) << "chat: invalid role type string arg";
    line.isself = uid == UserManager::GetInstance()->GetAgoraUid();
    line.username = (name + role_name).toStdString();
    // A missing or non-string msg gives an empty text, not a failure.
    line.message = object.value(QLatin1String("msg")).toString().toStdString();
    line.role = LineRole(role);
    return true;
}

bool ParseChatPayload(const std::string& payload, ChatMessageItem& line)
{
    QJsonObject object;
    if (!ReadObject(QString::fromLocal8Bit(payload.data(), int(payload.size())).toUtf8(), object))
        return false;
    line.role = LineRole(RoleNumber(object.value(QLatin1String("role"))));
    line.message = object.value(QLatin1String("msg")).toString().toStdString();
    return true;
}

}  // namespace velqo
