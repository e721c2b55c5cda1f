/*
 * Builds the broker topics of a call and takes received ones apart again. The topic builders share
 * Topic, which escapes the channel; Parse takes the channel as everything before the first slash
 * after the root, so it depends on that escaping leaving no slash in it. Parse sets the kind last,
 * so a topic refused on the way comes back as kUnknown.
 */
#include "platform/rtcsdk/call_topics.h"

#include "platform/sigsdk/signal_topics.h"

namespace velqo::rtcsdk::call_topics {

namespace {

constexpr std::string_view kRoot = "mirolan/call/";
constexpr std::string_view kMember = "member";
constexpr std::string_view kLevel = "level";
constexpr std::string_view kPair = "pair";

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

std::string Pair(std::string_view channel, uint32_t to, uint32_t from)
{
    // The receiver's level comes before the sender's: a message to 7 from 9 ends in pair/7/9,
    // which both 7's PairFilter (pair/7/+) and 9's PairFromPattern (pair/+/9) match.
    return Topic(channel, kPair, std::to_string(to) + "/" + std::to_string(from));
}

std::string PairFilter(std::string_view channel, uint32_t to)
{
    return Topic(channel, kPair, std::to_string(to) + "/+");
}

std::string PairFromPattern(std::string_view channel, uint32_t from)
{
    return Topic(channel, kPair, "+/" + std::to_string(from));
}

std::string CallUser(std::string_view channel, uint32_t uid)
{
    return "call/" + sigsdk::topics::Escape(channel) + "/" + std::to_string(uid);
}

namespace {

// A uid written as the topic level is, or 0.
uint32_t UidLevel(std::string_view level)
{
    const uint32_t uid = sigsdk::topics::UidOfAccount(level);
    // Written back and compared, so that only one spelling of a uid passes: "007" is refused,
    // since no number is written that way. 0 is the refusal, so it cannot be a member's uid.
    return uid != 0 && std::to_string(uid) == level ? uid : 0;
}

}  // namespace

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
    if (second == std::string_view::npos)
        return parsed;
    const std::string_view kind = topic.substr(first + 1, second - first - 1);
    std::string_view last = topic.substr(second + 1);
    uint32_t to = 0;
    // A pair has one level more: from "7/9" this takes 7 as the receiver and leaves "9" to be read
    // as the uid below.
    if (kind == kPair) {
        const size_t slash = last.find('/');
        if (slash == std::string_view::npos || (to = UidLevel(last.substr(0, slash))) == 0)
            return parsed;
        last.remove_prefix(slash + 1);
    }
    const uint32_t uid = UidLevel(last);
    // A slash still left here means too many levels.
    if (uid == 0 || last.find('/') != std::string_view::npos ||
        !sigsdk::topics::Unescape(topic.substr(0, first), &parsed.channel))
        return parsed;
    parsed.uid = uid;
    parsed.to_uid = to;
    // Another kind stays kUnknown although channel and uid are filled in, so kind has to be looked
    // at first.
    if (kind == kMember)
        parsed.kind = ParsedTopic::kMember;
    else if (kind == kLevel)
        parsed.kind = ParsedTopic::kLevel;
    else if (kind == kPair)
        parsed.kind = ParsedTopic::kPair;
    return parsed;
}

}  // namespace velqo::rtcsdk::call_topics
