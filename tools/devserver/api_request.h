#pragma once

// One call as a handler sees it: the query values, the JSON body, or the
// text fields and files of a form. Nothing here trusts the client's names:
// uploaded files lie in the server's own temporary folder under names it
// chose, and the client's file name is only a label.

#include "libcomms/struct_json_reader.h"

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace velqo {

struct UploadedFile {
    std::string field;      // the form field that carried it
    std::string file_name;  // as the client named it; a label only
    std::string path;       // the server's temporary copy
    int64_t size = 0;
};

class ApiRequest {
public:
    ApiRequest() = default;
    ApiRequest(std::map<std::string, std::string> query, std::string body,
               std::map<std::string, std::string> fields, std::vector<UploadedFile> files);

    // The caller's address, as the connection shows it.
    ApiRequest& From(std::string address)
    {
        peer_ = std::move(address);
        return *this;
    }
    const std::string& Peer() const { return peer_; }

    // A query value; empty when absent.
    std::string Query(const std::string& name) const;
    const std::string& Body() const { return body_; }
    // A text field of a form; empty when absent.
    std::string Field(const std::string& name) const;
    // The first uploaded file among the given form fields, in that order.
    const UploadedFile* File(std::initializer_list<const char*> fields) const;
    const std::vector<UploadedFile>& Files() const { return files_; }

    // Reads the body, which must be one JSON object, into record by its key
    // tuple. Returns the reason when it cannot.
    template <typename Record>
    std::optional<std::string> ReadJson(Record& record) const
    {
        try {
            StructJsonReader reader;
            reader.Parse(body_);
            if (!reader.GetValue(nullptr, false).IsObject())
                return std::string("body is not a JSON object");
            reader.Read(record);
            return std::nullopt;
        } catch (const std::invalid_argument& error) {
            return std::string(error.what());
        }
    }

private:
    std::map<std::string, std::string> query_;
    std::string body_;
    std::map<std::string, std::string> fields_;
    std::vector<UploadedFile> files_;
    std::string peer_;
};

}  // namespace velqo
