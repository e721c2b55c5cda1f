#include "libcomms/struct_json_codec.h"

#include <cstring>

namespace velqo {

StructJsonCodec::StructJsonCodec() : writer_(buffer_) {}

void StructJsonCodec::Parse(const char* text, std::size_t length)
{
    if (text == nullptr)
        length = 0;
    // Each mark byte is skipped on its own, as long as bytes remain.
    static const unsigned char kMark[] = {0xEF, 0xBB, 0xBF};
    for (unsigned char mark : kMark) {
        if (length > 0 && static_cast<unsigned char>(*text) == mark) {
            ++text;
            --length;
        }
    }
    if (const void* zero = length ? std::memchr(text, 0, length) : nullptr)
        length = static_cast<const char*>(zero) - text;
    if (!document_)
        document_.emplace();
    // Iterative: text from outside may nest deeper than the stack allows.
    document_->Parse<rapidjson::kParseIterativeFlag>(length ? text : "", length);
    if (document_->HasParseError())
        throw std::invalid_argument("json string parse failed");
}

const rapidjson::Document& StructJsonCodec::Document() const
{
    if (!document_ || document_->HasParseError())
        throw std::invalid_argument("json string parse failed");
    return *document_;
}

}  // namespace velqo
