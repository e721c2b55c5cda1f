#include "tools/brokeraccess/lesson_access.h"

#include "platform/rtcsdk/call_topics.h"
#include "platform/sigsdk/signal_topics.h"
#include "tools/brokeraccess/broker_admin.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace velqo::brokeraccess {

namespace {

namespace topics = sigsdk::topics;

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

QJsonObject Command(const char* name, QJsonObject fields)
{
    fields.insert(QStringLiteral("command"), QString::fromLatin1(name));
    return fields;
}

QJsonObject RuleCommand(const char* name, const std::string& role, const AccessRule& rule)
{
    QJsonObject fields{{"rolename", Q(role)}, {"acltype", Q(rule.type)}, {"topic", Q(rule.topic)}};
    if (std::string(name) == "addRoleACL")
        fields.insert(QStringLiteral("allow"), true);
    return Command(name, fields);
}

// Repeating a provisioning meets what exists already; that is no failure.
bool Harmless(const std::string& error)
{
    return error.empty() || error.find("already") != std::string::npos;
}

bool RunAll(BrokerAdmin& admin, const QJsonArray& commands, std::vector<std::string>* errors,
            std::string* error)
{
    if (!admin.Run(commands, errors, error))
        return false;
    if (errors->size() != static_cast<size_t>(commands.size())) {
        *error = "the broker answered a different number of commands";
        return false;
    }
    return true;
}

// The first error that matters, named after its command; "" when none.
std::string FirstFailure(const QJsonArray& commands, const std::vector<std::string>& errors)
{
    for (size_t i = 0; i < errors.size(); ++i) {
        if (!Harmless(errors[i])) {
            const QJsonObject command = commands[static_cast<int>(i)].toObject();
            return command.value(QStringLiteral("command")).toString().toStdString() + " " +
                   QJsonDocument(command).toJson(QJsonDocument::Compact).toStdString() + ": " + errors[i];
        }
    }
    return std::string();
}

}  // namespace

std::vector<AccessRule> AccountRules(const std::string& account)
{
    return {
        {"publishClientSend", topics::PeerFromPattern(account)},
        {"publishClientSend", topics::Status(account)},
        {"subscribeLiteral", topics::PeerFilter(account)},
        {"subscribePattern", topics::StatusPattern()},
    };
}

std::vector<AccessRule> LessonRules(const std::string& channel, const std::string& account)
{
    return {
        {"publishClientSend", topics::ChannelMessage(channel, account)},
        {"publishClientSend", topics::ChannelPresence(channel, account)},
        {"subscribeLiteral", topics::ChannelMessageFilter(channel)},
        {"subscribeLiteral", topics::ChannelPresenceFilter(channel)},
    };
}

std::string RoleOf(const std::string& account)
{
    return "account-" + topics::Escape(account);
}

bool ProvisionLesson(BrokerAdmin& admin, const std::string& channel, const std::vector<LessonMember>& members,
                     std::string* error)
{
    // Roles first: a client is created holding its role (adding a role a
    // client holds already is an error in this plugin).
    QJsonArray first;
    for (const LessonMember& member : members)
        first.append(Command("createRole", {{"rolename", Q(RoleOf(member.account))}}));
    for (const LessonMember& member : members) {
        const QJsonArray roles{QJsonObject{{"rolename", Q(RoleOf(member.account))}}};
        first.append(
            Command("createClient",
                    {{"username", Q(member.account)}, {"password", Q(member.key)}, {"roles", roles}}));
    }
    std::vector<std::string> errors;
    if (!RunAll(admin, first, &errors, error))
        return false;
    *error = FirstFailure(first, errors);
    if (!error->empty())
        return false;
    QJsonArray second;
    for (size_t i = 0; i < members.size(); ++i) {
        const LessonMember& member = members[i];
        const std::string role = RoleOf(member.account);
        if (!errors[members.size() + i].empty())  // an existing client gets the new key
            second.append(
                Command("setClientPassword", {{"username", Q(member.account)}, {"password", Q(member.key)}}));
        for (const AccessRule& rule : AccountRules(member.account))
            second.append(RuleCommand("addRoleACL", role, rule));
        for (const AccessRule& rule : LessonRules(channel, member.account))
            second.append(RuleCommand("addRoleACL", role, rule));
    }
    if (!RunAll(admin, second, &errors, error))
        return false;
    *error = FirstFailure(second, errors);
    return error->empty();
}

std::vector<AccessRule> CallRules(const std::string& channel, uint32_t uid)
{
    return {
        {"publishClientSend", rtcsdk::call_topics::Member(channel, uid)},
        {"publishClientSend", rtcsdk::call_topics::Level(channel, uid)},
        {"subscribeLiteral", rtcsdk::call_topics::MemberFilter(channel)},
        {"subscribeLiteral", rtcsdk::call_topics::LevelFilter(channel)},
        {"publishClientSend", rtcsdk::call_topics::PairFromPattern(channel, uid)},
        {"subscribeLiteral", rtcsdk::call_topics::PairFilter(channel, uid)},
    };
}

std::string CallRoleOf(const std::string& channel, uint32_t uid)
{
    return "call-" + topics::Escape(rtcsdk::call_topics::CallUser(channel, uid));
}

bool ProvisionCall(BrokerAdmin& admin, const std::string& channel, const std::vector<CallMember>& members,
                   std::string* error)
{
    QJsonArray first;
    for (const CallMember& member : members)
        first.append(Command("createRole", {{"rolename", Q(CallRoleOf(channel, member.uid))}}));
    for (const CallMember& member : members) {
        const QJsonArray roles{QJsonObject{{"rolename", Q(CallRoleOf(channel, member.uid))}}};
        first.append(
            Command("createClient", {{"username", Q(rtcsdk::call_topics::CallUser(channel, member.uid))},
                                     {"password", Q(member.key)},
                                     {"roles", roles}}));
    }
    std::vector<std::string> errors;
    if (!RunAll(admin, first, &errors, error))
        return false;
    *error = FirstFailure(first, errors);
    if (!error->empty())
        return false;
    QJsonArray second;
    for (size_t i = 0; i < members.size(); ++i) {
        const CallMember& member = members[i];
        if (!errors[members.size() + i].empty())  // an existing user gets the new key
            second.append(Command("setClientPassword",
                                  {{"username", Q(rtcsdk::call_topics::CallUser(channel, member.uid))},
                                   {"password", Q(member.key)}}));
        for (const AccessRule& rule : CallRules(channel, member.uid))
            second.append(RuleCommand("addRoleACL", CallRoleOf(channel, member.uid), rule));
    }
    if (!RunAll(admin, second, &errors, error))
        return false;
    *error = FirstFailure(second, errors);
    return error->empty();
}

bool RevokeLesson(BrokerAdmin& admin, const std::string& channel, const std::string& account,
                  std::string* error)
{
    QJsonArray commands;
    for (const AccessRule& rule : LessonRules(channel, account))
        commands.append(RuleCommand("removeRoleACL", RoleOf(account), rule));
    std::vector<std::string> errors;
    if (!RunAll(admin, commands, &errors, error))
        return false;
    for (const std::string& text : errors) {
        if (!text.empty()) {
            *error = text;
            return false;
        }
    }
    return true;
}

}  // namespace velqo::brokeraccess
