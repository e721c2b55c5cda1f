#pragma once

// Reads a request body as it arrives, never more than a cap: a JSON body into
// memory, a form's text fields into memory and its files into the server's
// temporary folder. A body over the cap stops the reading at the cap.

#include "tools/devserver/api_request.h"
#include "tools/devserver/multipart_stream.h"

#include <cstddef>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace velqo {

enum class BodyOutcome {
    kRead,
    kTooLarge,
    kMalformed,    // not a form, or a broken one
    kStoreFailed,  // a file could not be written
};

// A body kept in memory up to a cap.
class WholeBody {
public:
    explicit WholeBody(std::size_t cap) : cap_(cap) {}
    // False once the body grew past the cap.
    bool Take(const char* data, std::size_t length);
    BodyOutcome Outcome() const { return too_large_ ? BodyOutcome::kTooLarge : BodyOutcome::kRead; }
    std::string& Text() { return body_; }

private:
    std::size_t cap_;
    bool too_large_ = false;
    std::string body_;
};

// Form fields beyond this size are refused as too large.
inline constexpr std::size_t kMaxFieldBytes = 64 * 1024;
// A form of more parts is refused as too large: each part is a map entry or
// a temporary file, and tiny parts would otherwise fill the upload cap with
// a million of them.
inline constexpr std::size_t kMaxFormParts = 64;

class FormReader {
public:
    // boundary: from the request's Content-Type.
    FormReader(std::size_t cap, std::string temp_folder, const std::string& boundary);
    ~FormReader();  // removes the files nobody took
    FormReader(const FormReader&) = delete;
    FormReader& operator=(const FormReader&) = delete;

    // A piece of the body; false once reading has failed.
    bool Take(const char* data, std::size_t length);
    // After the last piece: how the reading went.
    BodyOutcome Finish();

    std::map<std::string, std::string> fields;
    std::vector<UploadedFile> files;

private:
    bool BeginPart(const MultipartStream::PartHead& part);
    bool TakeContent(const char* data, std::size_t length);
    bool CloseFile();

    std::size_t cap_;
    std::string temp_folder_;
    std::size_t total_ = 0;
    std::size_t parts_ = 0;
    BodyOutcome failure_ = BodyOutcome::kRead;
    std::string current_field_;
    std::FILE* file_ = nullptr;
    MultipartStream stream_;
};

}  // namespace velqo
