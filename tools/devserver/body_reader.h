#pragma once

// Reads a request body as it arrives, never more than a cap: a JSON body into
// memory, a form's text fields into memory and its files into the server's
// temporary folder. A body over the cap stops the reading at the cap.

#include "tools/devserver/api_request.h"

#include <httplib.h>

#include <cstddef>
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

BodyOutcome ReadWholeBody(const httplib::ContentReader& reader, std::size_t cap, std::string& body);

// Form fields beyond this size are refused as too large.
inline constexpr std::size_t kMaxFieldBytes = 64 * 1024;

class FormReader {
public:
    FormReader(std::size_t cap, std::string temp_folder);
    ~FormReader();  // removes the files nobody took
    FormReader(const FormReader&) = delete;
    FormReader& operator=(const FormReader&) = delete;

    BodyOutcome Read(const httplib::ContentReader& reader);

    std::map<std::string, std::string> fields;
    std::vector<UploadedFile> files;

private:
    bool BeginPart(const httplib::MultipartFormData& part);
    bool Take(const char* data, std::size_t length);
    bool CloseFile();

    std::size_t cap_;
    std::string temp_folder_;
    std::size_t total_ = 0;
    BodyOutcome failure_ = BodyOutcome::kRead;
    std::string current_field_;
    std::FILE* file_ = nullptr;
};

}  // namespace velqo
