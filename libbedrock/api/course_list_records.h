#pragma once

// The page-wise course list and the course item it is made of.

#include "libbedrock/api/http_response_base.h"
#include "libbedrock/api/serializable.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velqo {

struct CourseListRequest {
    std::string token;
    std::string pageNo;
    std::string pageSize;
    std::string courseType;  // "1Tn" asks for the 1-to-n list

    VELQO_ACCESSORS(std::string, token)
    VELQO_ACCESSORS(std::string, pageNo)
    VELQO_ACCESSORS(std::string, pageSize)
    VELQO_ACCESSORS(std::string, courseType)
    VELQO_META(VELQO_KEY(token), VELQO_KEY(pageNo), VELQO_KEY(pageSize), VELQO_KEY(courseType))
};

class CourseListResponse : public HttpResponseBase {
public:
    struct Data {
        // One course. The channel ids are the real-time ids of its members.
        struct ListItem {
            struct Student {
                uint32_t channelStudentId = 0;
                std::string studentName;

                Student() = default;
                Student(uint32_t id, std::string name);
            };

            std::string courseUuid;
            std::string courseDate;
            std::string startTime;
            std::string endTime;
            std::string subject;
            std::string teacherName;
            uint32_t courseType = 0;
            std::vector<Student> studentList;
            uint32_t channelTeacherId = 0;
            std::string classAppraiseUuid;
            std::string grade;
            uint32_t channelPatriarchId = 0;
            std::string classType;  // "1T1", "1Tn" or empty; set by the reader

            VELQO_META(VELQO_KEY(courseUuid), VELQO_KEY(courseDate), VELQO_KEY(startTime), VELQO_KEY(endTime),
                       VELQO_KEY(channelTeacherId), VELQO_KEY(subject), VELQO_KEY(teacherName),
                       VELQO_KEY(grade), VELQO_KEY(classAppraiseUuid), VELQO_KEY(courseType))
        };

        int32_t total = 0;
        std::vector<ListItem> list;

        VELQO_META(VELQO_KEY(total), VELQO_KEY(list))
    };

    Data data;

    VELQO_ACCESSORS(Data, data)
    VELQO_REPLY_META()
};

// Appends the courses of each reply it parses.
class CourseListResponseEx : public JsonSerializableQtImpl<CourseListResponse> {
public:
    bool Deserialize(const char* text) override;
};

// Reads one course from a bare JSON object (no envelope).
class CourseResponseEx : public QtJsonSerialize<CourseListResponse::Data::ListItem> {
public:
    std::string Serialize() const override;
    bool Deserialize(const char* text) override;
};

}  // namespace velqo
