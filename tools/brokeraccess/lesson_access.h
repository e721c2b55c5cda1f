#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velqo::brokeraccess {

class BrokerAdmin;

// One rule of an account's role on the broker.
struct AccessRule {
    std::string type;  // the plugin's ACL type, "publishClientSend" and so on
    std::string topic;

    bool operator==(const AccessRule& other) const { return type == other.type && topic == other.topic; }
};

struct LessonMember {
    std::string account;  // the decimal uid
    std::string key;      // the signalling key of the enter-course answer
};

// Who may do what, with literal topics (the plugin does not expand %u), in
// one role per account, "account-<escaped account>":
// - everywhere: publish instant messages and its status under topics that
//   end in its own account, read its own inbox and anyone's status;
// - in a lesson's channel, members only: publish messages and presence under
//   their own account and read the channel's messages and presences.
// Anything else is denied (the plugin's default); anonymous clients are
// refused by the broker's configuration.
std::vector<AccessRule> AccountRules(const std::string& account);
std::vector<AccessRule> LessonRules(const std::string& channel, const std::string& account);
std::string RoleOf(const std::string& account);

// Creates or updates each member's client (password: the key), role and
// rules, granting the channel. Safe to repeat. False with error when the
// broker did not take a command.
bool ProvisionLesson(BrokerAdmin& admin, const std::string& channel, const std::vector<LessonMember>& members,
                     std::string* error);

// The audio/video call of a lesson: each member's call connection has a
// broker user of its own (rtcsdk's CallUser: the channel and the uid), whose
// password is the member's channel key, in a role "call-<escaped user>"
// that may publish its presence and level in that call and read everyone's,
// and send the call's pair messages to any member under its own uid while
// reading only those addressed to it.
// It never touches the member's signalling account.
struct CallMember {
    uint32_t uid = 0;
    std::string key;  // the channel key of the enter-course answer
};
std::vector<AccessRule> CallRules(const std::string& channel, uint32_t uid);
std::string CallRoleOf(const std::string& channel, uint32_t uid);
bool ProvisionCall(BrokerAdmin& admin, const std::string& channel, const std::vector<CallMember>& members,
                   std::string* error);

// Takes the channel away from an account (it stays able to log in).
bool RevokeLesson(BrokerAdmin& admin, const std::string& channel, const std::string& account,
                  std::string* error);

}  // namespace velqo::brokeraccess
