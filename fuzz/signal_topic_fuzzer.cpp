// Topics come from the broker: whatever they hold, parsing never fails
// badly, and what parses names its channel and accounts without ambiguity
// (writing the parts again gives the same topic).
#include "platform/sigsdk/signal_topics.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace topics = velqo::sigsdk::topics;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string topic(reinterpret_cast<const char*>(data), size);
    const topics::ParsedTopic parsed = topics::Parse(topic);
    std::string again;
    switch (parsed.kind) {
        case topics::ParsedTopic::kChannelMessage:
            again = topics::ChannelMessage(parsed.channel, parsed.account);
            break;
        case topics::ParsedTopic::kChannelPresence:
            again = topics::ChannelPresence(parsed.channel, parsed.account);
            break;
        case topics::ParsedTopic::kPeer:
            again = topics::Peer(parsed.receiver, parsed.account);
            break;
        case topics::ParsedTopic::kStatus:
            again = topics::Status(parsed.account);
            break;
        case topics::ParsedTopic::kUnknown:
            again = topic;
            break;
    }
    if (again != topic)
        std::abort();
    std::string name;
    if (!topics::Unescape(topics::Escape(topic), &name) || name != topic)
        std::abort();
    topics::UidOfAccount(topic);
    return 0;
}
