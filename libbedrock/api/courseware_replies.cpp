/*
 * Turns the backend's courseware replies into records. The list replies parse the envelope first,
 * then run a reader function over the objects in data and append what it returns; if the envelope
 * fails, nothing is appended. The single-object replies pass a callback that writes straight into
 * parse_object_.data. The value readers convert leniently, so a field of an unexpected type
 * becomes an empty text or a converted number instead of failing the reply.
 */
#include "libbedrock/api/courseware_replies.h"

namespace velqo {
namespace {

// Numbers go through the clamping readers: a pageNum of -1 becomes 0 and the text "12" becomes 12.
// coursewareImages stays empty here, since the client adds the images later.
Courseware ReadCourseware(const QJsonObject& o)
{
    const JsonFields v(o);
    Courseware c;
    c.coursewareUuid = JsonToText(v("coursewareUuid"));
    c.teacherUuid = JsonToText(v("teacherUuid"));
    c.coursewareUrl = JsonToText(v("coursewareUrl"));
    c.coursewareName = JsonToText(v("coursewareName"));
    c.pageNum = JsonToUInt32(v("pageNum"));
    c.converStatus = JsonToUInt32(v("converStatus"));
    c.updateTime = JsonToUInt64(v("updateTime"));
    return c;
}

CoursewareImage ReadImage(const QJsonObject& o)
{
    const JsonFields v(o);
    CoursewareImage image;
    image.coursewareImageUuid = JsonToText(v("coursewareImageUuid"));
    image.coursewareUuid = JsonToText(v("coursewareUuid"));
    image.imageUrl = JsonToText(v("imageUrl"));
    image.imageMd5 = JsonToText(v("imageMd5"));
    image.imageName = JsonToText(v("imageName"));
    image.width = JsonToUInt32(v("width"));
    image.height = JsonToUInt32(v("height"));
    return image;
}

}  // namespace

bool CoursewareListResponseEx::Deserialize(const char* text)
{
    if (!ParseEnvelope(text))
        return false;
    AppendJsonObjects(DataValue(), parse_object_.data, ReadCourseware);
    return true;
}

bool CoursewareImgListResponseEx::Deserialize(const char* text)
{
    if (!ParseEnvelope(text))
        return false;
    AppendJsonObjects(DataValue(), parse_object_.data, ReadImage);
    return true;
}

bool CoursewareInfoResponseEx::Deserialize(const char* text)
{
    // The callback assigns each field it names, so a second reply overwrites the first instead of
    // adding to it as the lists do.
    return ParseDataObject(text, [this](const JsonFields& v) {
        CoursewareInfoResponse::Data& d = parse_object_.data;
        d.coursewareUuid = JsonToText(v("coursewareUuid"));
        d.coursewareName = JsonToText(v("coursewareName"));
        d.coursewareUrl = JsonToText(v("coursewareUrl"));
        d.teacherUuid = JsonToText(v("teacherUuid"));
        // Null or a missing key gives the 0 passed here; other values are converted and clamped to
        // the field's type.
        ReadJsonField(v("converStatus"), d.converStatus, 0);
        ReadJsonField(v("pageNum"), d.pageNum, 0);
        ReadJsonField(v("updateTime"), d.updateTime, 0);
    });
}

bool CoursewareImgResponseEx::Deserialize(const char* text)
{
    return ParseDataObject(text, [this](const JsonFields& v) {
        CoursewareImgResponse::Data& d = parse_object_.data;
        d.coursewarePath = JsonToText(v("coursewarePath"));
        d.coursewareUrl = JsonToText(v("coursewareUrl"));
        d.courseware_id = JsonToText(v("courseware_id"));
        d.width = JsonToUInt32(v("width"));
        d.height = JsonToUInt32(v("height"));
    });
}

bool UploadCoursewareResponseEx::Deserialize(const char* text)
{
    return ParseDataObject(text, [this](const JsonFields& v) {
        parse_object_.data.coursewareName = JsonToText(v("coursewareName"));
        parse_object_.data.coursewareUuid = JsonToText(v("coursewareUuid"));
    });
}

// Reads no payload, so the result tells only whether the envelope parsed.
bool DeleteCoursewareResponseEx::Deserialize(const char* text)
{
    return ParseEnvelope(text);
}

}  // namespace velqo
