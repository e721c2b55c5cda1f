/*
 * Splits a byte stream into JSON objects by counting braces, keeping the unfinished object and its
 * string state between calls.
 */
#include "tools/devserver/heartbeat_stream.h"

namespace velqo {

std::vector<std::string> HeartbeatStream::Take(const char* data, std::size_t length)
{
    std::vector<std::string> objects;
    for (std::size_t i = 0; i < length && !overflowed_; ++i) {
        const char c = data[i];
        if (depth_ == 0 && c != '{')
            continue;
        open_.push_back(c);
        // Inside a string only an unescaped quote counts: in {"a":"}\""} neither the first closing
        // brace nor the escaped quote ends anything.
        if (in_string_) {
            if (escaped_)
                escaped_ = false;
            else if (c == '\\')
                escaped_ = true;
            else if (c == '"')
                in_string_ = false;
        } else if (c == '"') {
            in_string_ = true;
        } else if (c == '{') {
            ++depth_;
        } else if (c == '}' && --depth_ == 0) {
            objects.push_back(std::move(open_));
            open_.clear();
        }
        if (open_.size() > kMaxObject)
            overflowed_ = true;
    }
    return objects;
}

}  // namespace velqo
