/*
 * Writes the courseware requests as JSON text. Each Serialize picks fields of its parse_object_
 * and hands their keys and addresses to TextObject, which builds one object and returns it in
 * compact form. The keys are spelled here by hand, so they can differ from the field names.
 */
#include "libbedrock/api/courseware_records.h"

#include <initializer_list>
#include <utility>

namespace velqo {

CoursewareImage::CoursewareImage(std::string imageUuid, std::string coursewareId, std::string url,
                                 uint32_t imageWidth, uint32_t imageHeight, std::string md5, std::string name)
    : coursewareImageUuid(std::move(imageUuid)),
      coursewareUuid(std::move(coursewareId)),
      imageUrl(std::move(url)),
      imageMd5(std::move(md5)),
      width(imageWidth),
      height(imageHeight),
      imageName(std::move(name))
{
}

namespace {

// Borrows the strings through pointers, so they must outlive the call. QJsonObject keeps its keys
// sorted, so the order of the pairs does not matter. An empty field still gets its key.
std::string TextObject(std::initializer_list<std::pair<const char*, const std::string*>> fields)
{
    QJsonObject object;
    for (const auto& field : fields)
        object.insert(QLatin1String(field.first), FromUtf8(*field.second));
    return CompactJson(object);
}

}  // namespace

std::string CoursewareListRequestEx::Serialize() const
{
    return TextObject({{"token", &parse_object_.token}});
}

std::string CoursewareImgListRequestEx::Serialize() const
{
    return TextObject({{"token", &parse_object_.token}, {"coursewareId", &parse_object_.coursewareUuid}});
}

std::string DeleteCoursewareRequestEx::Serialize() const
{
    return TextObject({{"token", &parse_object_.token}, {"coursewareId", &parse_object_.coursewareId}});
}

std::string UploadCoursewareRequestEx::Serialize() const
{
    return TextObject({{"token", &parse_object_.token}, {"file", &parse_object_.file}});
}

std::string CoursewareImgRequestEx::Serialize() const
{
    return TextObject({{"coursewareImgUrl", &parse_object_.coursewareImgUrl_},
                       {"coursewareImgPath", &parse_object_.coursewareImgPath_}});
}

}  // namespace velqo
