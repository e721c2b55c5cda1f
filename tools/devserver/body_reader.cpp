/*
 * Collects a request body piece by piece, into one string or, for a form, into fields and
 * temporary files. FormReader::Take feeds the multipart stream, whose callbacks BeginPart and
 * TakeContent store what it finds. A failure is kept in failure_ and stops further reading. Finish
 * has to follow the last piece, since it closes the last file and checks that the form is
 * complete.
 */
#include "tools/devserver/body_reader.h"

#include <cstdlib>
#include <unistd.h>

namespace velqo {

bool WholeBody::Take(const char* data, std::size_t length)
{
    // Once over the cap, even a piece that would fit is refused, so body_ never has a gap.
    if (too_large_ || body_.size() + length > cap_) {
        too_large_ = true;
        return false;
    }
    body_.append(data, length);
    return true;
}

FormReader::FormReader(std::size_t cap, std::string temp_folder, const std::string& boundary)
    : cap_(cap),
      temp_folder_(std::move(temp_folder)),
      stream_(
          boundary, [this](const MultipartStream::PartHead& part) { return BeginPart(part); },
          [this](const char* data, std::size_t length) { return TakeContent(data, length); })
{
    // Set before any piece arrives, so Take refuses the first one and Finish reports kMalformed.
    if (boundary.empty())
        failure_ = BodyOutcome::kMalformed;
}

FormReader::~FormReader()
{
    CloseFile();
    for (const UploadedFile& file : files)
        std::remove(file.path.c_str());
}

bool FormReader::Take(const char* data, std::size_t length)
{
    if (failure_ != BodyOutcome::kRead)
        return false;
    total_ += length;
    if (total_ > cap_) {
        failure_ = BodyOutcome::kTooLarge;
        return false;
    }
    if (stream_.Feed(data, length))
        return true;
    // A callback may already have set the reason, such as kStoreFailed. Only a stop without one
    // means a broken form.
    if (failure_ == BodyOutcome::kRead)
        failure_ = BodyOutcome::kMalformed;
    return false;
}

BodyOutcome FormReader::Finish()
{
    const bool closed = CloseFile();
    if (failure_ != BodyOutcome::kRead)
        return failure_;
    if (!closed)
        return BodyOutcome::kStoreFailed;
    return stream_.Complete() ? BodyOutcome::kRead : BodyOutcome::kMalformed;
}

bool FormReader::BeginPart(const MultipartStream::PartHead& part)
{
    if (!CloseFile()) {
        failure_ = BodyOutcome::kStoreFailed;
        return false;
    }
    if (++parts_ > kMaxFormParts) {
        failure_ = BodyOutcome::kTooLarge;
        return false;
    }
    current_field_ = part.name;
    if (part.filename.empty()) {
        // Makes the entry now, so that a field without content is still present, as an empty text.
        fields[part.name];
        return true;
    }
    std::string path = temp_folder_ + "/upload-XXXXXX";
    // mkstemp writes the chosen name into path itself, which is why path is stored only
    // afterwards.
    const int fd = ::mkstemp(path.data());
    file_ = fd < 0 ? nullptr : ::fdopen(fd, "wb");
    if (file_ == nullptr) {
        failure_ = BodyOutcome::kStoreFailed;
        return false;
    }
    files.push_back(UploadedFile{part.name, part.filename, path, 0});
    return true;
}

bool FormReader::TakeContent(const char* data, std::size_t length)
{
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
    // fclose writes out what is still buffered, so a full disk may show only here.
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    return closed;
}

}  // namespace velqo
