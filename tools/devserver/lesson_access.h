#pragma once

// Who may enter a lesson's real-time channels, and with which keys. The
// channel names and keys of the enter-course reply are made here and only
// here, so that whatever admits clients to the channels (the broker of the
// classroom, provisioned through BrokerAccess) sees the same texts.

#include "tools/devserver/store_records.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace velqo {

// What one member gets for one lesson.
struct LessonAccess {
    std::string course_uuid;
    std::string comm_channel;           // the audio/video channel
    std::string signalling_channel;     // the lesson's signalling channel
    uint32_t uid = 0;                   // the member being admitted
    std::string channel_key;            // admits uid to the audio/video channel
    std::string signaling_key;          // uid's password for signalling
    std::vector<uint32_t> member_uids;  // everyone who may read the lesson's channels
    // Time-limited credentials of the TURN relay (empty without a relay).
    std::string turn_username;
    std::string turn_password;
};

// Keys are derived from a secret kept with the server's data: the same data
// folder always gives an account the same keys (a broker configured once for
// the seeded accounts keeps working), another folder gives other keys.
class LessonAccessIssuer {
public:
    explicit LessonAccessIssuer(std::string secret);
    // Admissions then carry TURN credentials made with the relay's secret
    // (its use-auth-secret), valid for lifetime from their issue.
    void IssueTurnCredentials(std::string turn_secret, std::chrono::seconds lifetime);

    static std::string CommChannel(const std::string& course_uuid);
    static std::string SignallingChannel(const std::string& course_uuid);

    // 32 lower-case hex digits; the signalling key is the account's, for
    // every lesson, because the broker knows one password per account.
    std::string SignalingKey(uint32_t uid) const;
    std::string ChannelKey(const std::string& comm_channel, uint32_t uid) const;

    // now_s: the real time, for the TURN credentials' expiry.
    LessonAccess Issue(const std::string& course_uuid, uint32_t uid, std::vector<uint32_t> member_uids,
                       int64_t now_s = 0) const;

    // A new secret for a new data folder.
    static std::string NewSecret();

private:
    std::string Derive(const std::string& purpose) const;

    std::string secret_;
    std::string turn_secret_;
    std::chrono::seconds turn_lifetime_{0};
};

// The hook through which the broker learns an admission before the member
// is told its keys. The enter-course call fails when Grant does.
class BrokerAccess {
public:
    virtual ~BrokerAccess() = default;
    virtual bool Grant(const LessonAccess& access) = 0;
};

// No broker to provision: every admission stands.
class NoBrokerAccess : public BrokerAccess {
public:
    bool Grant(const LessonAccess&) override { return true; }
};

}  // namespace velqo
