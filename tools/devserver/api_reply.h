#pragma once

// What a handler answers: an HTTP status with a body, or a file to send.
// API replies are the backend's common envelope {"hasError", "code",
// "message", "data"} written from the records the client parses them into.

#include "libbedrock/api/json_meta.h"
#include "libcomms/struct_json_writer.h"

#include <cstdint>
#include <string>

namespace velqo {

// The codes of the envelope. Login refusals use the codes the login windows
// tell apart (116 account, 117 password, 132 role); the rest follow HTTP.
namespace api_code {
inline constexpr int32_t kSuccess = 200;
inline constexpr int32_t kAccountNotFound = 116;
inline constexpr int32_t kWrongPassword = 117;
inline constexpr int32_t kRoleMismatch = 132;
inline constexpr int32_t kCourseOver = 150;
inline constexpr int32_t kBadRequest = 400;
inline constexpr int32_t kNotLoggedIn = 401;
inline constexpr int32_t kForbidden = 403;
inline constexpr int32_t kNotFound = 404;
inline constexpr int32_t kMethodNotAllowed = 405;
inline constexpr int32_t kTooLarge = 413;
inline constexpr int32_t kServerError = 500;
inline constexpr int32_t kBrokerRefused = 503;
}  // namespace api_code

inline constexpr char kSuccessMessage[] = "success";

struct HttpAnswer {
    int status = 200;
    std::string body;
    std::string content_type = "application/json; charset=utf-8";
    std::string file;          // when set: send this file instead of body
    uint64_t file_length = 0;  // of file: its first bytes only (0: all of it)
};

// The envelope alone, for replies without data.
struct Envelope {
    bool hasError = false;
    int32_t code = api_code::kSuccess;
    std::string message = kSuccessMessage;

    VELQO_META(VELQO_KEY(hasError), VELQO_KEY(code), VELQO_KEY(message))
};

// The envelope with a data record of the server's own wire form.
template <typename Data>
struct WireReply {
    bool hasError = false;
    int32_t code = api_code::kSuccess;
    std::string message = kSuccessMessage;
    Data data;

    VELQO_REPLY_META()
};

// A successful reply: record's envelope set to success, then written.
template <typename Record>
HttpAnswer Reply(Record record)
{
    record.hasError = false;
    record.code = api_code::kSuccess;
    record.message = kSuccessMessage;
    StructJsonWriter writer;
    HttpAnswer answer;
    answer.body = writer.Serialize(record);
    return answer;
}

HttpAnswer SuccessReply();
// An error envelope; application errors travel with HTTP status 200, as the
// client reads the envelope only from a successful exchange.
HttpAnswer ErrorReply(int32_t code, const std::string& message, int http_status = 200);

HttpAnswer NotLoggedIn();
HttpAnswer BadRequest(const std::string& detail);
HttpAnswer NotFound(const std::string& what);
HttpAnswer Forbidden();

HttpAnswer HtmlPage(const std::string& title, const std::string& body_html);

}  // namespace velqo
