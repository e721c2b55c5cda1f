/*
 * Holds the plain records that carry courseware data between the client and the backend. The
 * request structs hold what to send, and one Ex class per request turns its parse_object_ into
 * JSON text. Courseware and CoursewareImage travel the other way: the reply parsers fill them. The
 * requests also offer Meta, a tuple of key and field pairs, whereas these two data records have
 * none.
 */
#pragma once

// Coursewares, their page images, and the requests about them.

#include "libbedrock/api/json_meta.h"
#include "libbedrock/api/serializable.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velqo {

struct CoursewareImage {
    std::string coursewareImageUuid;
    std::string coursewareUuid;
    std::string imageUrl;
    std::string imageMd5;
    uint32_t width = 0;
    uint32_t height = 0;
    std::string imageName;  // file name the page is stored under

    // Has to be asked for, because the constructor below removes the implicit one; the reply
    // parser starts from an empty image and fills it field by field.
    CoursewareImage() = default;
    // Note the order: width and height before imageMd5.
    CoursewareImage(std::string imageUuid, std::string coursewareId, std::string url, uint32_t imageWidth,
                    uint32_t imageHeight, std::string md5, std::string name);
};

struct Courseware {
    std::string coursewareUuid;
    std::string teacherUuid;
    std::string coursewareUrl;
    std::string coursewareName;
    // The list parser reads this as unsigned, so a negative value becomes 0.
    uint64_t updateTime = 0;
    uint32_t pageNum = 0;
    uint32_t converStatus = 0;
    std::vector<CoursewareImage> coursewareImages;  // added by the client
};

struct CoursewareListRequest {
    std::string token;

    VELQO_ACCESSORS(std::string, token)
    VELQO_META(VELQO_KEY(token))
};

struct CoursewareImgListRequest {
    std::string token;
    // The Ex writer sends this under the key coursewareId, while Meta names it coursewareUuid.
    std::string coursewareUuid;

    VELQO_ACCESSORS(std::string, token)
    VELQO_ACCESSORS(std::string, coursewareUuid)
    VELQO_META(VELQO_KEY(token), VELQO_KEY(coursewareUuid))
};

struct DeleteCoursewareRequest {
    std::string token;
    std::string coursewareId;

    VELQO_ACCESSORS(std::string, token)
    VELQO_ACCESSORS(std::string, coursewareId)
    VELQO_META(VELQO_KEY(token), VELQO_KEY(coursewareId))
};

struct UploadCoursewareRequest {
    std::string token;
    std::string file;
    // This and the two fields below are in Meta, but UploadCoursewareRequestEx writes only token
    // and file.
    std::string originalFile;
    std::string pdfFile;
    std::string originalName;

    VELQO_ACCESSORS(std::string, token)
    VELQO_ACCESSORS(std::string, file)
    VELQO_ACCESSORS(std::string, originalFile)
    VELQO_ACCESSORS(std::string, pdfFile)
    VELQO_ACCESSORS(std::string, originalName)
    VELQO_META(VELQO_KEY(token), VELQO_KEY(file), VELQO_KEY(originalFile), VELQO_KEY(pdfFile),
               VELQO_KEY(originalName))
};

// One page image to fetch: from where, to where, its digest and courseware.
struct CoursewareImgRequest {
    // The trailing underscore is part of the Meta key and of the accessor names;
    // CoursewareImgRequestEx writes the key without it.
    std::string coursewareImgUrl_;
    std::string coursewareImgPath_;
    // Neither the digest nor the id below goes into the JSON of CoursewareImgRequestEx.
    std::string md5_;
    std::string courware_id_;

    VELQO_ACCESSORS(std::string, coursewareImgUrl_)
    VELQO_ACCESSORS(std::string, coursewareImgPath_)
    VELQO_ACCESSORS(std::string, md5_)
    VELQO_ACCESSORS(std::string, courware_id_)
    VELQO_META(VELQO_KEY(coursewareImgUrl_), VELQO_KEY(coursewareImgPath_), VELQO_KEY(md5_),
               VELQO_KEY(courware_id_))
};

// The request writers; deserializing is left to a subclass. Their keys are
// not those of Meta.
class CoursewareListRequestEx : public JsonSerializable<CoursewareListRequest> {
public:
    std::string Serialize() const override;
};

class CoursewareImgListRequestEx : public JsonSerializable<CoursewareImgListRequest> {
public:
    std::string Serialize() const override;
};

class DeleteCoursewareRequestEx : public JsonSerializable<DeleteCoursewareRequest> {
public:
    std::string Serialize() const override;
};

class UploadCoursewareRequestEx : public JsonSerializable<UploadCoursewareRequest> {
public:
    std::string Serialize() const override;
};

class CoursewareImgRequestEx : public JsonSerializable<CoursewareImgRequest> {
public:
    std::string Serialize() const override;
};

}  // namespace velqo
