#include "tools/devserver/body_reader.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace velqo {

BodyOutcome ReadWholeBody(const httplib::ContentReader& reader, std::size_t cap, std::string& body)
{
    bool too_large = false;
    const bool read = reader([&](const char* data, std::size_t length) {
        if (body.size() + length > cap) {
            too_large = true;
            return false;
        }
        body.append(data, length);
        return true;
    });
    if (too_large)
        return BodyOutcome::kTooLarge;
    return read ? BodyOutcome::kRead : BodyOutcome::kMalformed;
}

FormReader::FormReader(std::size_t cap, std::string temp_folder)
    : cap_(cap), temp_folder_(std::move(temp_folder))
{
}

FormReader::~FormReader()
{
    CloseFile();
    for (const UploadedFile& file : files)
        std::remove(file.path.c_str());
}

BodyOutcome FormReader::Read(const httplib::ContentReader& reader)
{
    const bool read = reader([this](const httplib::MultipartFormData& part) { return BeginPart(part); },
                             [this](const char* data, std::size_t length) { return Take(data, length); });
    const bool closed = CloseFile();
    if (failure_ != BodyOutcome::kRead)
        return failure_;
    if (!closed)
        return BodyOutcome::kStoreFailed;
    return read ? BodyOutcome::kRead : BodyOutcome::kMalformed;
}

bool FormReader::BeginPart(const httplib::MultipartFormData& part)
{
    if (!CloseFile()) {
        failure_ = BodyOutcome::kStoreFailed;
        return false;
    }
    current_field_ = part.name;
    if (part.filename.empty()) {
        fields[part.name];
        return true;
    }
    std::string path = temp_folder_ + "/upload-XXXXXX";
    const int fd = ::mkstemp(path.data());
    file_ = fd < 0 ? nullptr : ::fdopen(fd, "wb");
    if (file_ == nullptr) {
        failure_ = BodyOutcome::kStoreFailed;
        return false;
    }
    files.push_back(UploadedFile{part.name, part.filename, path, 0});
    return true;
}

bool FormReader::Take(const char* data, std::size_t length)
{
    total_ += length;
    if (total_ > cap_) {
        failure_ = BodyOutcome::kTooLarge;
        return false;
    }
    if (file_ == nullptr) {
        std::string& value = fields[current_field_];
        if (value.size() + length > kMaxFieldBytes) {
            failure_ = BodyOutcome::kTooLarge;
            return false;
        }
        value.append(data, length);
        return true;
    }
    if (std::fwrite(data, 1, length, file_) != length) {
        failure_ = BodyOutcome::kStoreFailed;
        return false;
    }
    files.back().size += static_cast<int64_t>(length);
    return true;
}

bool FormReader::CloseFile()
{
    if (file_ == nullptr)
        return true;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    return closed;
}

}  // namespace velqo
