#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace velqo {

// Cuts what a heartbeat client writes into its JSON objects. Nothing frames
// them: one object follows the other, and a read may end anywhere. Bytes
// outside an object are skipped; braces inside strings do not count.
class HeartbeatStream {
public:
    // An object still open after this many bytes ends the stream.
    static constexpr std::size_t kMaxObject = 16 * 1024;

    // The objects that the bytes complete, in order.
    std::vector<std::string> Take(const char* data, std::size_t length);
    // The open object grew past kMaxObject; nothing more is taken.
    bool Overflowed() const { return overflowed_; }

private:
    std::string open_;
    int depth_ = 0;
    bool in_string_ = false;
    bool escaped_ = false;
    bool overflowed_ = false;
};

}  // namespace velqo
