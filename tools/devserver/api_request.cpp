/*
 * Gives handlers lookups over one parsed call, where an absent query value or field reads the same
 * as an empty one.
 */
#include "tools/devserver/api_request.h"

namespace velqo {

ApiRequest::ApiRequest(std::map<std::string, std::string> query, std::string body,
                       std::map<std::string, std::string> fields, std::vector<UploadedFile> files)
    : query_(std::move(query)), body_(std::move(body)), fields_(std::move(fields)), files_(std::move(files))
{
}

std::string ApiRequest::Query(const std::string& name) const
{
    const auto found = query_.find(name);
    return found == query_.end() ? std::string() : found->second;
}

std::string ApiRequest::Field(const std::string& name) const
{
    const auto found = fields_.find(name);
    return found == fields_.end() ? std::string() : found->second;
}

// The pointer aims into files_, so it must not outlive this request.
const UploadedFile* ApiRequest::File(std::initializer_list<const char*> fields) const
{
    // The caller's order outranks the upload order: asked for "a" then "b", a file under "a" wins
    // even if "b" came first.
    for (const char* field : fields) {
        for (const UploadedFile& file : files_) {
            if (file.field == field)
                return &file;
        }
    }
    return nullptr;
}

}  // namespace velqo
