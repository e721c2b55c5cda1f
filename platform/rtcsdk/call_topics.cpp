#include "platform/rtcsdk/call_topics.h"

#include "platform/sigsdk/signal_topics.h"

namespace velqo::rtcsdk::call_topics {

namespace {

constexpr std::string_view kRoot = "mirolan/call/";
constexpr std::string_view kMember = "member";
constexpr std::string_view kLevel = "level";

std::string Topic(std::string_view channel, std::string_view kind, std::string_view last)
{
    std::string topic(kRoot);
    topic += sigsdk::topics::Escape(channel);
    topic += '/';
    topic += kind;
    topic += '/';
    topic += last;
    return topic;
}

}  // namespace

std::string Member(std::string_view channel, uint32_t uid)
{
    return Topic(channel, kMember, std::to_string(uid));
}

std::string MemberFilter(std::string_view channel)
{
    return Topic(channel, kMember, "+");
}

std::string Level(std::string_view channel, uint32_t uid)
{
    return Topic(channel, kLevel, std::to_string(uid));
}

std::string LevelFilter(std::string_view channel)
{
    return Topic(channel, kLevel, "+");
}

std::string CallUser(std::string_view channel, uint32_t uid)
{
    return "call/" + sigsdk::topics::Escape(channel) + "/" + std::to_string(uid);
}

ParsedTopic Parse(std::string_view topic)
{
    ParsedTopic parsed;
    if (topic.substr(0, kRoot.size()) != kRoot)
        return parsed;
    topic.remove_prefix(kRoot.size());
    const size_t first = topic.find('/');
    if (first == std::string_view::npos)
        return parsed;
    const size_t second = topic.find('/', first + 1);
    if (second == std::string_view::npos || topic.find('/', second + 1) != std::string_view::npos)
        return parsed;
    const std::string_view kind = topic.substr(first + 1, second - first - 1);
    const std::string_view last = topic.substr(second + 1);
    const uint32_t uid = sigsdk::topics::UidOfAccount(last);
    if (uid == 0 || std::to_string(uid) != last ||
        !sigsdk::topics::Unescape(topic.substr(0, first), &parsed.channel))
        return parsed;
    parsed.uid = uid;
    if (kind == kMember)
        parsed.kind = ParsedTopic::kMember;
    else if (kind == kLevel)
        parsed.kind = ParsedTopic::kLevel;
    return parsed;
}

}  // namespace velqo::rtcsdk::call_topics
