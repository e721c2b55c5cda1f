/*
 * Builds broker topics from channel names and accounts, and takes received topics apart again. The
 * builders escape each name and then join the levels with '/'. Parse goes the other way: it splits
 * first and unescapes each name afterwards, an order that keeps an escaped slash within its level.
 * Nothing here holds state, and what the builders and Parse return owns its text.
 */
#include "platform/sigsdk/signal_topics.h"

#include <vector>

namespace velqo::sigsdk::topics {

namespace {

constexpr std::string_view kRoot = "mirolan";

bool Plain(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.';
}

// Gives -1 for lower-case digits too, since Escape writes capitals only: Unescape takes "%2F" and
// refuses "%2f".
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string Join(std::initializer_list<std::string_view> levels)
{
    std::string topic;
    for (std::string_view level : levels) {
        // The slash is left out only while topic is still empty, so a later empty level keeps its
        // place: an empty account gives "mirolan/status/".
        if (!topic.empty())
            topic += '/';
        topic += level;
    }
    return topic;
}

// The views point into topic and last only as long as its text. Empty levels are kept: "a//b"
// gives "a", "" and "b", so the level counts in Parse stay exact.
std::vector<std::string_view> Split(std::string_view topic)
{
    std::vector<std::string_view> levels;
    size_t start = 0;
    while (true) {
        const size_t slash = topic.find('/', start);
        levels.push_back(topic.substr(start, slash == std::string_view::npos ? slash : slash - start));
        if (slash == std::string_view::npos)
            return levels;
        start = slash + 1;
    }
}

}  // namespace

std::string Escape(std::string_view name)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(name.size());
    // As unsigned char, a byte from 0x80 up shifts to an index within kHex: 0xC3 becomes "%C3". A
    // negative char would index in front of the table.
    for (unsigned char c : name) {
        if (Plain(c)) {
            text += static_cast<char>(c);
        } else {
            text += '%';
            text += kHex[c >> 4];
            text += kHex[c & 0xF];
        }
    }
    return text;
}

bool Unescape(std::string_view text, std::string* name)
{
    name->clear();
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = text[i];
        if (Plain(c)) {
            *name += static_cast<char>(c);
            continue;
        }
        // Both digits must lie inside text: for "%2", i is 0 and 0 + 2 reaches the size, so it is
        // refused.
        if (c != '%' || i + 2 >= text.size())
            return false;
        const int high = HexValue(text[i + 1]);
        const int low = HexValue(text[i + 2]);
        // Only the one spelling Escape writes: "%41" for 'A' would make two
        // topics of one name.
        if (high < 0 || low < 0 || Plain(static_cast<unsigned char>(high * 16 + low)))
            return false;
        *name += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return true;
}

std::string ChannelMessage(std::string_view channel, std::string_view sender)
{
    return Join({kRoot, "chan", Escape(channel), "msg", Escape(sender)});
}

std::string ChannelMessageFilter(std::string_view channel)
{
    return Join({kRoot, "chan", Escape(channel), "msg", "+"});
}

std::string ChannelPresence(std::string_view channel, std::string_view member)
{
    return Join({kRoot, "chan", Escape(channel), "presence", Escape(member)});
}

std::string ChannelPresenceFilter(std::string_view channel)
{
    return Join({kRoot, "chan", Escape(channel), "presence", "+"});
}

std::string Peer(std::string_view receiver, std::string_view sender)
{
    return Join({kRoot, "peer", Escape(receiver), Escape(sender)});
}

std::string PeerFilter(std::string_view receiver)
{
    return Join({kRoot, "peer", Escape(receiver), "+"});
}

std::string PeerFromPattern(std::string_view sender)
{
    return Join({kRoot, "peer", "+", Escape(sender)});
}

std::string Status(std::string_view account)
{
    return Join({kRoot, "status", Escape(account)});
}

std::string StatusPattern()
{
    return Join({kRoot, "status", "+"});
}

ParsedTopic Parse(std::string_view topic)
{
    ParsedTopic parsed;
    const std::vector<std::string_view> levels = Split(topic);
    if (levels.size() < 3 || levels[0] != kRoot)
        return parsed;
    bool ok = false;
    ParsedTopic::Kind kind = ParsedTopic::kUnknown;
    // The level count must match exactly, and Unescape refuses a bare '+', so a filter such as
    // "mirolan/status/+" comes back as kUnknown.
    if (levels[1] == "chan" && levels.size() == 5 && (levels[3] == "msg" || levels[3] == "presence")) {
        kind = levels[3] == "msg" ? ParsedTopic::kChannelMessage : ParsedTopic::kChannelPresence;
        ok = Unescape(levels[2], &parsed.channel) && Unescape(levels[4], &parsed.account);
    } else if (levels[1] == "peer" && levels.size() == 4) {
        kind = ParsedTopic::kPeer;
        ok = Unescape(levels[2], &parsed.receiver) && Unescape(levels[3], &parsed.account);
    } else if (levels[1] == "status" && levels.size() == 3) {
        kind = ParsedTopic::kStatus;
        ok = Unescape(levels[2], &parsed.account);
    }
    // A failed Unescape can leave a field partly filled, so the names count only when kind is not
    // kUnknown.
    if (ok)
        parsed.kind = kind;
    return parsed;
}

uint32_t UidOfAccount(std::string_view account)
{
    // Ten digits make at most 9999999999, which 64 bits hold, so the range can wait until after
    // the loop: "4294967295" passes, "4294967296" gives 0.
    if (account.empty() || account.size() > 10)
        return 0;
    uint64_t value = 0;
    for (char c : account) {
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    return value > UINT32_MAX ? 0 : static_cast<uint32_t>(value);
}

}  // namespace velqo::sigsdk::topics
