/*
 * Keeps a pair of token buckets for each account, and a set of retained topics that outlives a run
 * through a file. Take creates and refills buckets on demand, so no timer fills them, and Forget
 * drops those that are full again. Seen alters the topic set and Save writes it out, for Load to
 * read at the next start.
 */
#include "tools/brokerguard/guard_rules.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace velqo::brokerguard {

void RateBuckets::Fill(Bucket& bucket, double now_s) const
{
    // At the default rates half a second adds 50 messages and 16384 bytes. A now_s older than at_s
    // adds nothing instead of draining the bucket.
    const double passed = std::max(0.0, now_s - bucket.at_s);
    bucket.messages = std::min(bound_.message_burst, bucket.messages + passed * bound_.messages_per_s);
    bucket.bytes = std::min(bound_.byte_burst, bucket.bytes + passed * bound_.bytes_per_s);
    bucket.at_s = now_s;
}

bool RateBuckets::Take(const std::string& user, uint64_t bytes, double now_s)
{
    auto it = buckets_.find(user);
    if (it == buckets_.end())
        it = buckets_.emplace(user, Bucket{bound_.message_burst, bound_.byte_burst, now_s}).first;
    Bucket& bucket = it->second;
    Fill(bucket, now_s);
    const double size = static_cast<double>(bytes);
    // Both buckets are tested before either is charged, so a refused message costs nothing.
    if (bucket.messages < 1 || bucket.bytes < size)
        return false;
    bucket.messages -= 1;
    bucket.bytes -= size;
    return true;
}

void RateBuckets::Forget(double now_s)
{
    for (auto it = buckets_.begin(); it != buckets_.end();) {
        Bucket copy = it->second;
        Fill(copy, now_s);
        // Erasing a full bucket loses nothing, as Take starts an unknown account with full ones.
        if (copy.messages >= bound_.message_burst && copy.bytes >= bound_.byte_burst)
            it = buckets_.erase(it);
        else
            ++it;
    }
}

void RetainedTopics::Seen(const std::string& topic, bool empty)
{
    const bool changed = empty ? topics_.erase(topic) > 0 : topics_.insert(topic).second;
    changed_ = changed_ || changed;
}

bool RetainedTopics::Save(const std::string& path)
{
    const std::string part = path + ".part";
    {
        std::ofstream out(part, std::ios::trunc);
        for (const std::string& topic : topics_)
            out << topic << '\n';
        // Flushed so that buffered write errors show before the rename replaces the last good
        // file. A failure leaves changed_ as it was.
        out.flush();
        if (!out)
            return false;
    }
    if (std::rename(part.c_str(), path.c_str()) != 0)
        return false;
    changed_ = false;
    return true;
}

std::set<std::string> RetainedTopics::Load(const std::string& path)
{
    std::set<std::string> topics;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            topics.insert(line);
    return topics;
}

}  // namespace velqo::brokerguard
