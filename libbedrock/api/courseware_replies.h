/*
 * Holds the courseware replies as an envelope plus a payload. Each reply class derives from
 * HttpResponseBase, adds a data member, and lists both through VELQO_REPLY_META in the order
 * hasError, code, message, data. The matching Ex class parses the text into its parse_object_,
 * whose fields are then read. The list replies keep a vector in data, the others a nested Data
 * record with its own Meta.
 */
#pragma once

// The replies about coursewares and the record of one fetched page image.

#include "libbedrock/api/courseware_records.h"
#include "libbedrock/api/http_response_base.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velqo {

class CoursewareListResponse : public HttpResponseBase {
public:
    // get_data() copies the whole vector, so changes made to its result do not reach this record.
    std::vector<Courseware> data;

    VELQO_ACCESSORS(std::vector<Courseware>, data)
    VELQO_REPLY_META()
};

// Appends the coursewares of each reply it parses.
class CoursewareListResponseEx : public JsonSerializableQtImpl<CoursewareListResponse> {
public:
    bool Deserialize(const char* text) override;
};

class CoursewareImgListResponse : public HttpResponseBase {
public:
    std::vector<CoursewareImage> data;

    VELQO_ACCESSORS(std::vector<CoursewareImage>, data)
    VELQO_REPLY_META()
};

// Appends the page images of each reply it parses.
class CoursewareImgListResponseEx : public JsonSerializableQtImpl<CoursewareImgListResponse> {
public:
    bool Deserialize(const char* text) override;
};

// Describes one courseware with signed 32-bit numbers where Courseware has unsigned ones, so the
// two read the same reply differently: a pageNum of -1 stays -1 here but becomes 0 there.
class CoursewareInfoResponse : public HttpResponseBase {
public:
    struct Data {
        std::string coursewareUuid;
        std::string teacherUuid;
        std::string coursewareUrl;
        std::string coursewareName;
        int32_t pageNum = 0;
        int32_t converStatus = 0;
        int32_t updateTime = 0;

        VELQO_META(VELQO_KEY(coursewareUuid), VELQO_KEY(teacherUuid), VELQO_KEY(coursewareUrl),
                   VELQO_KEY(coursewareName), VELQO_KEY(pageNum), VELQO_KEY(converStatus),
                   VELQO_KEY(updateTime))
    };

    Data data;

    VELQO_ACCESSORS(Data, data)
    VELQO_REPLY_META()
};

class CoursewareInfoResponseEx : public JsonSerializableQtImpl<CoursewareInfoResponse> {
public:
    bool Deserialize(const char* text) override;
};

class DeleteCoursewareResponse : public HttpResponseBase {
public:
    struct Data {
        // The parser does not set this; it holds a value only if other code stores one.
        std::string coursewareId;

        VELQO_META(VELQO_KEY(coursewareId))
    };

    Data data;

    VELQO_ACCESSORS(Data, data)
    VELQO_REPLY_META()
};

class DeleteCoursewareResponseEx : public JsonSerializableQtImpl<DeleteCoursewareResponse> {
public:
    bool Deserialize(const char* text) override;
};

class UploadCoursewareResponse : public HttpResponseBase {
public:
    struct Data {
        std::string coursewareUuid;
        std::string coursewareName;

        VELQO_META(VELQO_KEY(coursewareUuid), VELQO_KEY(coursewareName))
    };

    Data data;

    VELQO_ACCESSORS(Data, data)
    VELQO_REPLY_META()
};

class UploadCoursewareResponseEx : public JsonSerializableQtImpl<UploadCoursewareResponse> {
public:
    bool Deserialize(const char* text) override;
};

// The outcome of one page-image fetch. Its own envelope fields hide the
// inherited ones: parser, Meta and callers all use these.
class CoursewareImgResponse : public HttpResponseBase {
public:
    struct Data {
        std::string coursewareUrl;
        std::string coursewarePath;
        uint32_t width = 0;
        uint32_t height = 0;
        // Spelled this way in the JSON too, unlike the coursewareUuid of the other records.
        std::string courseware_id;

        VELQO_META(VELQO_KEY(coursewareUrl), VELQO_KEY(coursewarePath), VELQO_KEY(width), VELQO_KEY(height),
                   VELQO_KEY(courseware_id))
    };

    // The inherited get_ and set_ accessors for hasError, code and message still work on the
    // hidden base fields, so read and write these members directly.
    bool hasError = false;
    int32_t code = 0;
    std::string message;
    Data data;

    VELQO_ACCESSORS(Data, data)
    VELQO_REPLY_META()
};

class CoursewareImgResponseEx : public JsonSerializableQtImpl<CoursewareImgResponse> {
public:
    bool Deserialize(const char* text) override;
};

}  // namespace velqo
