// An upload form's body as a stranger may send it, cut into reads of a size
// the input's first byte picks: reading never holds more than a part's head
// and one delimiter, and what the parts say does not depend on where the
// reads were cut.
#include "tools/devserver/multipart_stream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Read {
    std::vector<std::string> heads;  // name, then filename, per part
    std::string content;             // every part's content, in order, cut by '|'
    bool ok = true;
    bool complete = false;
};

Read ReadInChunks(const std::string& boundary, const std::string& body, std::size_t chunk)
{
    Read read;
    velqo::MultipartStream stream(
        boundary,
        [&](const velqo::MultipartStream::PartHead& head) {
            if (head.name.size() > velqo::MultipartStream::kMaxHead ||
                head.filename.size() > velqo::MultipartStream::kMaxHead)
                std::abort();
            read.heads.push_back(head.name);
            read.heads.push_back(head.has_filename ? head.filename : "-");
            read.content += '|';
            return true;
        },
        [&](const char* data, std::size_t size) {
            read.content.append(data, size);
            return true;
        });
    for (std::size_t at = 0; at < body.size() && read.ok; at += chunk)
        read.ok = stream.Feed(body.data() + at, std::min(chunk, body.size() - at));
    read.complete = stream.Complete();
    return read;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    // First byte: read size; second: the boundary's length, taken from the
    // front of what follows (a Content-Type's value the sender chose).
    const std::size_t chunk = 1 + data[0] % 97;
    const std::size_t boundary_length = 1 + data[1] % 16;
    const std::string rest(reinterpret_cast<const char*>(data) + 2, size - 2);
    const std::string boundary = rest.substr(0, boundary_length);
    const std::string body = rest.substr(std::min(boundary_length, rest.size()));
    velqo::MultipartStream::BoundaryOf("multipart/form-data; " + body.substr(0, 200));

    const Read whole = ReadInChunks(boundary, body, body.size() + 1);
    const Read cut = ReadInChunks(boundary, body, chunk);
    if (whole.ok != cut.ok || whole.complete != cut.complete || whole.heads != cut.heads)
        std::abort();
    // Content is handed over as it comes, so a failing body may stop at a
    // different piece; a body read whole either way gives the same bytes.
    if (whole.ok && whole.content != cut.content)
        std::abort();
    return 0;
}
