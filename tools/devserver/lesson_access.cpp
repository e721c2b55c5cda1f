/*
 * Turns one stored secret and a lesson's course and uid into the channel names and keys a member
 * is admitted with. Issue gathers them, and both kinds of key go through Derive, so equal inputs
 * under the same secret give equal keys. TURN credentials join in once IssueTurnCredentials has
 * supplied a non-empty secret; no lock guards that setting, so make it before other threads call
 * Issue.
 */
#include "tools/devserver/lesson_access.h"

#include "libbedrock/sha512.h"
#include "tools/turnaccess/turn_credentials.h"

#include <QUuid>

namespace velqo {

namespace {

constexpr std::size_t kKeyLength = 32;

}  // namespace

LessonAccessIssuer::LessonAccessIssuer(std::string secret) : secret_(std::move(secret)) {}

void LessonAccessIssuer::IssueTurnCredentials(std::string turn_secret, std::chrono::seconds lifetime)
{
    turn_secret_ = std::move(turn_secret);
    turn_lifetime_ = lifetime;
}

std::string LessonAccessIssuer::CommChannel(const std::string& course_uuid)
{
    return "av-" + course_uuid;
}

std::string LessonAccessIssuer::SignallingChannel(const std::string& course_uuid)
{
    return "sig-" + course_uuid;
}

std::string LessonAccessIssuer::SignalingKey(uint32_t uid) const
{
    return Derive("signalling\n" + std::to_string(uid));
}

std::string LessonAccessIssuer::ChannelKey(const std::string& comm_channel, uint32_t uid) const
{
    // The leading word keeps the two kinds of key apart: uid 7 hashes "channel\nav-X\n7" here for
    // course X, but "signalling\n7" in SignalingKey.
    return Derive("channel\n" + comm_channel + "\n" + std::to_string(uid));
}

LessonAccess LessonAccessIssuer::Issue(const std::string& course_uuid, uint32_t uid,
                                       std::vector<uint32_t> member_uids, int64_t now_s) const
{
    LessonAccess access;
    access.course_uuid = course_uuid;
    access.comm_channel = CommChannel(course_uuid);
    access.signalling_channel = SignallingChannel(course_uuid);
    access.uid = uid;
    // Reads the channel name set above, so it must come after it.
    access.channel_key = ChannelKey(access.comm_channel, uid);
    access.signaling_key = SignalingKey(uid);
    access.member_uids = std::move(member_uids);
    if (!turn_secret_.empty()) {
        const auto turn =
            turnaccess::TurnCredentials::Issue(turn_secret_, std::to_string(uid), now_s, turn_lifetime_);
        access.turn_username = turn.username;
        access.turn_password = turn.password;
    }
    return access;
}

std::string LessonAccessIssuer::NewSecret()
{
    // Id128 drops braces and hyphens, so two UUIDs give 64 hex digits.
    return QUuid::createUuid().toString(QUuid::Id128).toStdString() +
           QUuid::createUuid().toString(QUuid::Id128).toStdString();
}

std::string LessonAccessIssuer::Derive(const std::string& purpose) const
{
    SHA512 digest;
    return digest.Calc_SHA512(secret_ + "\n" + purpose).substr(0, kKeyLength);
}

}  // namespace velqo
