#pragma once

// The reply bodies the engine makes itself, in the backend's envelope form:
// one indented JSON object with its members in name order.

#include <string>

namespace velqo {

namespace error_code {
inline constexpr int kRequestError = 600;
inline constexpr int kNetworkUnavailable = 601;
inline constexpr int kRequestTimeout = 602;
inline constexpr int kUploadNoPath = 505;
inline constexpr int kUploadMissingOrEmpty = 506;
inline constexpr int kFileUnusable = 507;  // upload unreadable, download target not writable
inline constexpr int kDownloadError = 508;
}  // namespace error_code

// {"code", "hasError" (code != 0), "message"}.
std::string ErrorBody(int code, const std::string& message);

// A download result: the same members plus "data" with "coursewarePath" and
// "coursewareUrl".
std::string DownloadResultBody(int code, const std::string& message, const std::string& url,
                               const std::string& path);

}  // namespace velqo
