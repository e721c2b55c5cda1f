#include "tools/devserver/multipart_stream.h"

#include <algorithm>
#include <cctype>

namespace velqo {

namespace {

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The value of a parameter (name="value" or name=value) in a header line.
bool ParameterOf(const std::string& line, const std::string& name, std::string& value)
{
    const std::string lower = Lower(line);
    std::size_t at = 0;
    while ((at = lower.find(name + "=", at)) != std::string::npos) {
        const bool starts = at == 0 || lower[at - 1] == ' ' || lower[at - 1] == ';' || lower[at - 1] == '\t';
        at += name.size() + 1;
        if (!starts)
            continue;
        if (at < line.size() && line[at] == '"') {
            const std::size_t end = line.find('"', at + 1);
            if (end == std::string::npos)
                return false;
            value = line.substr(at + 1, end - at - 1);
            return true;
        }
        const std::size_t end = line.find(';', at);
        value = line.substr(at, end == std::string::npos ? std::string::npos : end - at);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
            value.pop_back();
        return true;
    }
    return false;
}

}  // namespace

MultipartStream::MultipartStream(std::string boundary, OnPart on_part, OnData on_data)
    : delimiter_("\r\n--" + boundary), on_part_(std::move(on_part)), on_data_(std::move(on_data))
{
    // The first boundary may open the body without the line break before it.
    pending_ = "\r\n";
}

std::string MultipartStream::BoundaryOf(const std::string& content_type)
{
    std::string boundary;
    if (!ParameterOf(content_type, "boundary", boundary) || boundary.size() > 200)
        return std::string();
    return boundary;
}

bool MultipartStream::Feed(const char* data, std::size_t size)
{
    if (state_ == State::kFailed)
        return false;
    if (state_ == State::kDone)
        return true;
    pending_.append(data, size);
    while (Step()) {
    }
    return state_ != State::kFailed;
}

// One move of the state machine; false when it needs more bytes or ended.
bool MultipartStream::Step()
{
    switch (state_) {
        case State::kPreamble:
            return Preamble();
        case State::kAfterBoundary:
            return AfterBoundary();
        case State::kHead:
            return Head();
        case State::kContent:
            return Content();
        case State::kDone:
        case State::kFailed:
            break;
    }
    return false;
}

bool MultipartStream::Preamble()
{
    const std::size_t found = pending_.find(delimiter_);
    if (found == std::string::npos) {
        // Keep only what may still begin the delimiter.
        if (pending_.size() >= delimiter_.size())
            pending_.erase(0, pending_.size() - delimiter_.size() + 1);
        return false;
    }
    pending_.erase(0, found + delimiter_.size());
    state_ = State::kAfterBoundary;
    return true;
}

bool MultipartStream::AfterBoundary()
{
    if (pending_.size() < 2)
        return false;
    if (pending_.compare(0, 2, "--") == 0) {
        state_ = State::kDone;
        pending_.clear();
        return false;
    }
    // Transport padding may follow the boundary before its line break.
    // The line is bounded as a head is, whether it came in one read or many.
    const std::size_t line_end = pending_.find("\r\n");
    if (line_end == std::string::npos)
        return pending_.size() > kMaxHead + 1 ? Fail() : false;
    if (line_end > kMaxHead || pending_.find_first_not_of(" \t") < line_end)
        return Fail();
    pending_.erase(0, line_end + 2);
    state_ = State::kHead;
    return true;
}

bool MultipartStream::Head()
{
    const std::size_t end = pending_.find("\r\n\r\n");
    // A part may have no header at all.
    const bool empty_head = pending_.compare(0, 2, "\r\n") == 0;
    // Waiting stops only once a head within the bound could no longer end
    // here, so a head is taken or refused the same in any pieces.
    if (end == std::string::npos && !empty_head)
        return pending_.size() > kMaxHead + 3 ? Fail() : false;
    const std::size_t head_size = empty_head ? 0 : end;
    if (head_size > kMaxHead)
        return Fail();
    PartHead part;
    std::size_t at = 0;
    while (at < head_size) {
        std::size_t line_end = pending_.find("\r\n", at);
        if (line_end == std::string::npos || line_end > head_size)
            line_end = head_size;
        const std::string line = pending_.substr(at, line_end - at);
        if (Lower(line).rfind("content-disposition:", 0) == 0) {
            ParameterOf(line, "name", part.name);
            part.has_filename = ParameterOf(line, "filename", part.filename);
        }
        at = line_end + 2;
    }
    pending_.erase(0, empty_head ? 2 : end + 4);
    state_ = State::kContent;
    return on_part_(part) ? true : Fail();
}

bool MultipartStream::Content()
{
    const std::size_t found = pending_.find(delimiter_);
    if (found == std::string::npos) {
        // Everything but a tail that may begin the delimiter is content.
        const std::size_t keep = std::min(pending_.size(), delimiter_.size() - 1);
        const std::size_t take = pending_.size() - keep;
        if (take > 0 && !on_data_(pending_.data(), take))
            return Fail();
        pending_.erase(0, take);
        return false;
    }
    if (found > 0 && !on_data_(pending_.data(), found))
        return Fail();
    pending_.erase(0, found + delimiter_.size());
    state_ = State::kAfterBoundary;
    return true;
}

bool MultipartStream::Fail()
{
    state_ = State::kFailed;
    pending_.clear();
    return false;
}

}  // namespace velqo
