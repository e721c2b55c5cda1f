#pragma once

#include <cstddef>
#include <deque>
#include <set>
#include <string>
#include <utility>

namespace velqo::sigsdk {

// The transport ids of the messages already delivered, per sender: a
// message the broker hands over again (a session taken up after a loss, an
// acknowledgement lost on the way) or that its sender sent again is
// delivered once. The oldest ids are forgotten past a bound.
class SeenMessages {
public:
    static constexpr size_t kDefaultCapacity = 16384;

    explicit SeenMessages(size_t capacity = kDefaultCapacity) : capacity_(capacity == 0 ? 1 : capacity) {}

    // True the first time sender's transport_id comes (it is remembered
    // then); a message without an id is always new.
    bool FirstTime(const std::string& sender, const std::string& transport_id);
    size_t Size() const { return order_.size(); }

private:
    using Key = std::pair<std::string, std::string>;
    size_t capacity_;
    std::set<Key> seen_;
    std::deque<Key> order_;
};

}  // namespace velqo::sigsdk
