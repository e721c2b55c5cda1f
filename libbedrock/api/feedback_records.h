#pragma once

// Free-text feedback, the rating tags of a star level, and the ratings after
// a lesson.

#include "libbedrock/api/http_response_base.h"
#include "libbedrock/api/serializable.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velqo {

struct FeedbackRequest {
    std::string token;
    std::string content;
    std::string osName;
    std::string version;

    VELQO_META(VELQO_KEY(token), VELQO_KEY(content), VELQO_KEY(osName), VELQO_KEY(version))
};

// Declares its envelope itself.
struct FeedbackResponse {
    struct Data {
        VELQO_META()
    };

    bool hasError = false;
    int32_t code = 0;
    std::string message;
    Data data;

    VELQO_REPLY_META()
};

class FeedbackResponseEx : public JsonSerializableQtImpl<FeedbackResponse> {
public:
    bool Deserialize(const char* text) override;
};

struct StarCommentRequest {
    std::string token;
    std::string star;

    VELQO_ACCESSORS(std::string, token)
    VELQO_ACCESSORS(std::string, star)
    VELQO_META(VELQO_KEY(token), VELQO_KEY(star))
};

// One rating tag per item: its id and display text.
class StarCommentResponse : public HttpResponseBase {
public:
    struct ListItem {
        std::string classAppraiseStarUuid;
        std::string content;

        VELQO_META(VELQO_KEY(classAppraiseStarUuid), VELQO_KEY(content))
    };

    std::vector<ListItem> data;
    // The level asked for ("1" to "5"): the backend does not say, the
    // request's callback stamps it, so that a reply is matched to its request.
    std::string star;

    VELQO_REPLY_META()
};

// Appends the tags of each reply it parses.
class StarCommentResponseEx : public JsonSerializableQtImpl<StarCommentResponse> {
public:
    bool Deserialize(const char* text) override;
};

// Written in another order than declared: star goes after remark and token.
struct StudentCommentRequest {
    std::string courseUuid;
    std::string star;
    std::string remark;
    std::string classAppraiseStarUuids;  // tag ids joined with ","
    std::string token;

    VELQO_ACCESSORS(std::string, courseUuid)
    VELQO_ACCESSORS(std::string, star)
    VELQO_ACCESSORS(std::string, remark)
    VELQO_ACCESSORS(std::string, classAppraiseStarUuids)
    VELQO_ACCESSORS(std::string, token)
    VELQO_META(VELQO_KEY(courseUuid), VELQO_KEY(remark), VELQO_KEY(token), VELQO_KEY(star),
               VELQO_KEY(classAppraiseStarUuids))
};

class StudentCommentResponse : public HttpResponseBase {};

struct TeacherCommentRequest {
    std::string courseUuid;
    std::string appraiseContent;
    std::string token;

    VELQO_ACCESSORS(std::string, courseUuid)
    VELQO_ACCESSORS(std::string, appraiseContent)
    VELQO_ACCESSORS(std::string, token)
    VELQO_META(VELQO_KEY(courseUuid), VELQO_KEY(appraiseContent), VELQO_KEY(token))
};

class TeacherCommentResponse : public HttpResponseBase {};

}  // namespace velqo
