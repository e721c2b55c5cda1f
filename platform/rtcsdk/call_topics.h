#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// How a call's presence maps onto broker topics, beside the signalling
// topics (platform/sigsdk/signal_topics.h) and with the same escaping:
//   mirolan/call/<channel>/member/<uid>  retained state while the member is
//                                        in the call: {"uid":U,"audioMuted":
//                                        b,"videoMuted":b,"video":b,"media":
//                                        {"host":"192.0.2.5","ports":{"audio"
//                                        :P}}}; emptied by a leave, "dropped"
//                                        by the last will of its connection
//   mirolan/call/<channel>/level/<uid>   the member's microphone level "0" to
//                                        "255", every indication interval; its
//                                        acknowledgement times the network
//                                        quality (the volume indication takes
//                                        the others' levels from their audio
//                                        as received)
//   mirolan/call/<channel>/pair/<to>/<from>
//                                        the call's offers, answers and ICE
//                                        candidates from one member to
//                                        another: only <to> reads it, only
//                                        <from> writes it
// The member's connection authenticates as CallUser(channel, uid) with the
// channel key, so it never takes the place of the signalling connection of
// the same account (which logs in as the account with the signalling key).
namespace velqo::rtcsdk::call_topics {

std::string Member(std::string_view channel, uint32_t uid);
std::string MemberFilter(std::string_view channel);
std::string Level(std::string_view channel, uint32_t uid);
std::string LevelFilter(std::string_view channel);
// What from sends to to; to's inbox; what from may send to anyone.
std::string Pair(std::string_view channel, uint32_t to, uint32_t from);
std::string PairFilter(std::string_view channel, uint32_t to);
std::string PairFromPattern(std::string_view channel, uint32_t from);
// The broker user name of uid's connection to the call on channel.
std::string CallUser(std::string_view channel, uint32_t uid);

// The payload a dropped connection's will leaves behind.
constexpr char kDropped[] = "dropped";

struct ParsedTopic {
    enum Kind { kUnknown, kMember, kLevel, kPair };
    Kind kind = kUnknown;
    std::string channel;
    uint32_t uid = 0;     // the member, or the sender of a pair's message
    uint32_t to_uid = 0;  // the receiver of a pair's message
};
ParsedTopic Parse(std::string_view topic);

}  // namespace velqo::rtcsdk::call_topics
