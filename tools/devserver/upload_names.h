#pragma once

#include "tools/devserver/api_request.h"

#include <string>

namespace velqo {

// The name an upload is kept under: the client's name without any folder
// part, made a safe single path component (never "..", never a separator),
// at most 120 bytes, fallback when nothing is left.
std::string SafeUploadName(const std::string& client_name, const std::string& fallback);

// The display name of an uploaded document: the form's name field when the
// client sent one, else the file's own label, without folders.
std::string DisplayName(const ApiRequest& request, const UploadedFile& file, const char* name_field);

}  // namespace velqo
