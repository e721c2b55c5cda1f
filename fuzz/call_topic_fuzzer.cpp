// Call topics come from the broker: whatever they hold, parsing never fails
// badly, and what parses names its channel and uid without ambiguity
// (writing the parts again gives the same topic).
#include "platform/rtcsdk/call_topics.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace call_topics = velqo::rtcsdk::call_topics;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string topic(reinterpret_cast<const char*>(data), size);
    const call_topics::ParsedTopic parsed = call_topics::Parse(topic);
    std::string again = topic;
    if (parsed.kind == call_topics::ParsedTopic::kMember)
        again = call_topics::Member(parsed.channel, parsed.uid);
    else if (parsed.kind == call_topics::ParsedTopic::kLevel)
        again = call_topics::Level(parsed.channel, parsed.uid);
    if (again != topic || (parsed.kind != call_topics::ParsedTopic::kUnknown && parsed.uid == 0))
        std::abort();
    return 0;
}
