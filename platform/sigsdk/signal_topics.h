#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// How the signalling traffic maps onto broker topics. Every topic a client
// publishes ends in its own account, so the broker's access rules vouch for
// the sender and a receiver takes the sender from the topic, never from the
// payload.
//   mirolan/chan/<channel>/msg/<sender>       channel messages, QoS 1
//   mirolan/chan/<channel>/presence/<member>  retained "<uid>" while the member
//                                             is in the channel; emptied by the
//                                             leave or by the last will of the
//                                             member's channel connection
//   mirolan/peer/<receiver>/<sender>          instant messages, QoS 1
//   mirolan/status/<account>                  retained "1" while logged in,
//                                             "0" after (also the last will)
// Payloads are the message bytes as they are. Channel names and accounts are
// escaped: every byte but A-Z a-z 0-9 - _ . becomes %XX, so '/', '+', '#',
// '%' and non-ASCII text never form levels or wildcards.
namespace velqo::sigsdk::topics {

std::string Escape(std::string_view name);
// False for a malformed escape (the topic was not written by this mapping).
bool Unescape(std::string_view text, std::string* name);

std::string ChannelMessage(std::string_view channel, std::string_view sender);
std::string ChannelMessageFilter(std::string_view channel);
std::string ChannelPresence(std::string_view channel, std::string_view member);
std::string ChannelPresenceFilter(std::string_view channel);
std::string Peer(std::string_view receiver, std::string_view sender);
std::string PeerFilter(std::string_view receiver);
// Instant messages from sender to anyone, the pattern an access rule names.
std::string PeerFromPattern(std::string_view sender);
std::string Status(std::string_view account);
// Every account's status, the pattern an access rule names.
std::string StatusPattern();

struct ParsedTopic {
    enum Kind { kUnknown, kChannelMessage, kChannelPresence, kPeer, kStatus };
    Kind kind = kUnknown;
    std::string channel;   // channel topics
    std::string receiver;  // peer topics
    std::string account;   // the sender, member or account the topic ends in
};
ParsedTopic Parse(std::string_view topic);

// The uid an account stands for: its decimal value when it is one (at most
// 4294967295, digits only), otherwise 0.
uint32_t UidOfAccount(std::string_view account);

}  // namespace velqo::sigsdk::topics
