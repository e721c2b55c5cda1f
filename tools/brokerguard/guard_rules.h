#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace velqo::brokerguard {

// How fast one account's messages are taken: a bucket of messages and one
// of bytes, each filled at its rate up to its burst. A message that finds
// either empty is refused, so a flooding account loses its own excess and
// the queues of the others hold only what a lesson's pace sends.
// A board restoring its pages sends a thousand strokes at once; a lesson
// does not keep up a hundred messages a second for long.
struct RateBound {
    double messages_per_s = 100;
    double message_burst = 2000;
    double bytes_per_s = 32 * 1024;
    double byte_burst = 4 * 1024 * 1024;
};

class RateBuckets {
public:
    explicit RateBuckets(RateBound bound) : bound_(bound) {}

    // True when user may send a message of bytes at now_s (a monotonic
    // clock in seconds); takes it from the buckets then.
    bool Take(const std::string& user, uint64_t bytes, double now_s);
    // Forgets the accounts whose buckets have been full a while.
    void Forget(double now_s);
    size_t Accounts() const { return buckets_.size(); }

private:
    struct Bucket {
        double messages = 0;
        double bytes = 0;
        double at_s = 0;
    };
    void Fill(Bucket& bucket, double now_s) const;

    RateBound bound_;
    std::map<std::string, Bucket> buckets_;
};

// The retained topics that hold something: presences, the only retained
// messages there are. Written to a file of the broker's folder, so that at
// its start the broker can empty those of members who left while it was
// down (its persistence would bring them back otherwise).
class RetainedTopics {
public:
    void Seen(const std::string& topic, bool empty);
    bool Changed() const { return changed_; }
    const std::set<std::string>& Topics() const { return topics_; }
    // One topic a line.
    bool Save(const std::string& path);
    static std::set<std::string> Load(const std::string& path);

private:
    std::set<std::string> topics_;
    bool changed_ = false;
};

}  // namespace velqo::brokerguard
