/*
 * Reads the replies to entering, finishing and delaying a course, and writes the request bodies
 * for the first two. The enter reply is copied field by field from the data object, and
 * MissingLessonField then tells whether the fields it checks are usable. The finish and delay
 * replies are read for their envelope alone.
 */
#include "libbedrock/api/course_room_records.h"

#include <utility>

namespace velqo {

bool EnterCourseRoomResponseEx::Deserialize(const char* text)
{
    return ParseDataObject(text, [this](const JsonFields& v) {
        EnterCourseRoomResponse::Data& d = parse_object_.data;
        d.commChannelId = JsonToText(v("commChannelId"));
        d.signallingChannelId = JsonToText(v("signallingChannelId"));
        d.sysTime = JsonToInt64(v("sysTime"));
        d.channelKey = JsonToVariantText(v("channelKey"));
        d.signalingKey = JsonToVariantText(v("signalingKey"));
        d.recordId = JsonToUInt32(v("recordId"));
        d.turnUsername = JsonToText(v("turnUsername"));
        d.turnPassword = JsonToText(v("turnPassword"));
    });
}

const char* MissingLessonField(const EnterCourseRoomResponse::Data& data)
{
    // Order matters: the first bad field is the one named, so with both keys empty the result is
    // "channelKey".
    const std::pair<const char*, const std::string*> texts[] = {
        {"commChannelId", &data.commChannelId},
        {"signallingChannelId", &data.signallingChannelId},
        {"channelKey", &data.channelKey},
        {"signalingKey", &data.signalingKey},
    };
    for (const auto& [name, text] : texts) {
        // A text of exactly kMaxLessonFieldBytes passes; one byte more is reported just like an
        // empty one.
        if (text->empty() || text->size() > kMaxLessonFieldBytes)
            return name;
    }
    // Null means all five checks passed. recordId and the TURN credentials are not checked, so a
    // call without a relay still passes.
    return data.sysTime > 0 ? nullptr : "sysTime";
}

bool FinishCourseResponseEx::Deserialize(const char* text)
{
    return ParseEnvelope(text);
}

bool DelayCourseResponseEx::Deserialize(const char* text)
{
    return ParseEnvelope(text);
}

namespace {

std::string CourseBody(const std::string& token, const std::string& courseUuid)
{
    // QJsonObject sorts its keys, so courseUuid is written before token whatever the insert order.
    QJsonObject object;
    object.insert(QStringLiteral("token"), FromUtf8(token));
    object.insert(QStringLiteral("courseUuid"), FromUtf8(courseUuid));
    return CompactJson(object);
}

}  // namespace

std::string EnterCourseRoomRequestEx::Serialize() const
{
    return CourseBody(parse_object_.token, parse_object_.courseUuid);
}

std::string FinishCourseRequestEx::Serialize() const
{
    return CourseBody(parse_object_.token, parse_object_.courseUuid);
}

}  // namespace velqo
