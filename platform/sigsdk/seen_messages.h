#pragma once

#include <cstddef>
#include <deque>
#include <list>
#include <map>
#include <set>
#include <string>

namespace velqo::sigsdk {

// The transport ids of the messages already delivered, per sender: a
// message the broker hands over again (a session taken up after a loss, an
// acknowledgement lost on the way) or that its sender sent again is
// delivered once. Each sender's ids are kept apart, the oldest forgotten
// past a bound of their own, so one member sending many ids never makes
// another's repeat look new. Past a bound of senders, the one heard from
// longest ago is forgotten whole.
class SeenMessages {
public:
    static constexpr size_t kDefaultCapacity = 4096;
    static constexpr size_t kDefaultSenders = 256;

    explicit SeenMessages(size_t capacity = kDefaultCapacity, size_t senders = kDefaultSenders)
        : capacity_(capacity == 0 ? 1 : capacity), max_senders_(senders == 0 ? 1 : senders)
    {
    }

    // True the first time sender's transport_id comes (it is remembered
    // then); a message without an id is always new.
    bool FirstTime(const std::string& sender, const std::string& transport_id);
    // The ids remembered, of all senders.
    size_t Size() const { return size_; }
    size_t Senders() const { return senders_.size(); }

private:
    struct Sender {
        std::set<std::string> seen;
        std::deque<std::string> order;
        std::list<std::string>::iterator recent;
    };
    Sender& SenderOf(const std::string& sender);

    size_t capacity_;
    size_t max_senders_;
    size_t size_ = 0;
    std::map<std::string, Sender> senders_;
    std::list<std::string> recent_;  // the most recently heard first
};

}  // namespace velqo::sigsdk
