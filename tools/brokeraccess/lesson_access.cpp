/*
 * Gives broker accounts the rights they need for a lesson or its call, and takes a lesson's rights
 * back. ProvisionLesson and ProvisionCall turn members into grants of user, key, role and rules;
 * ProvisionClients carries both kinds out in two batches, first creating everything, then reading
 * what the broker holds and sending only the differences. RevokeLesson builds its removals from
 * the same LessonRules that granted them, so the two stay in step. Answers are matched to commands
 * by position, so the order in which a batch is built matters as much as its content.
 */
#include "tools/brokeraccess/lesson_access.h"

#include "platform/rtcsdk/call_topics.h"
#include "platform/sigsdk/signal_topics.h"
#include "tools/brokeraccess/broker_admin.h"

#include <QCryptographicHash>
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

// Serves both granting and revoking: type and topic name the rule in each case, and only
// addRoleACL carries the allow field.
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
    // Matches a word in the broker's text, so an error containing it passes whichever command it
    // answers.
    return error.empty() || error.find("already") != std::string::npos;
}

bool RunAll(BrokerAdmin& admin, const QJsonArray& commands, std::vector<std::string>* errors,
            std::string* error)
{
    if (!admin.Run(commands, errors, error))
        return false;
    // Callers look errors up by command index, so with a different count they could blame the
    // wrong command or read past the end.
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

// One broker client to create or bring up to date, with its own role.
struct ClientGrant {
    std::string user;
    std::string key;
    std::string role;
    std::vector<AccessRule> rules;
};

// Kept in the client's description: tells whether a key is the one it has
// (the plugin does not hand passwords out) without holding the key itself.
QString KeyMark(const ClientGrant& grant)
{
    // The newline keeps user and key apart: "ab" with "c" and "a" with "bc" hash differently.
    // Changing this text or the hash makes the stored marks differ, so existing clients would have
    // their passwords set again and lose their sessions.
    return QString::fromLatin1(
        QCryptographicHash::hash(QByteArray::fromStdString(grant.user + '\n' + grant.key),
                                 QCryptographicHash::Sha256)
            .toHex());
}

bool HasRule(const QJsonArray& acls, const AccessRule& rule)
{
    for (const QJsonValue& value : acls) {
        const QJsonObject acl = value.toObject();
        if (acl.value(QStringLiteral("acltype")).toString() == Q(rule.type) &&
            acl.value(QStringLiteral("topic")).toString() == Q(rule.topic))
            return true;
    }
    return false;
}

// Asks for each grant's role and, for the clients that existed, the client.
bool ReadExisting(BrokerAdmin& admin, const std::vector<ClientGrant>& grants,
                  const std::vector<std::string>& created, QJsonArray* roles, QJsonArray* clients,
                  std::string* error)
{
    QJsonArray queries;
    // Roles are asked for first, one per grant, so an answer whose index is below the grant count
    // is the role of the grant at that index.
    for (const ClientGrant& grant : grants)
        queries.append(Command("getRole", {{"rolename", Q(grant.role)}}));
    // created holds the role answers, then the client answers. With 3 grants, created[3] to
    // created[5] belong to the clients; a non-empty entry there means the client existed, since
    // ProvisionClients has already stopped on other errors.
    for (size_t i = 0; i < grants.size(); ++i)
        if (!created[grants.size() + i].empty())
            queries.append(Command("getClient", {{"username", Q(grants[i].user)}}));
    QJsonArray responses;
    if (!admin.RunForResponses(queries, &responses, error))
        return false;
    for (int i = 0; i < responses.size(); ++i) {
        // An answer without data yields an empty object, so the later lookups find no rules and no
        // description instead of failing here.
        const QJsonObject data = responses[i].toObject().value(QStringLiteral("data")).toObject();
        if (i < static_cast<int>(grants.size()))
            roles->append(data.value(QStringLiteral("role")).toObject());
        else
            clients->append(data.value(QStringLiteral("client")).toObject());
    }
    return true;
}

// Creates what is missing and changes only what differs: the plugin ends
// the live sessions of a client whose password it sets, so a member
// admitted again (a second device, entering once more) keeps its
// connections unless its key really changed.
bool ProvisionClients(BrokerAdmin& admin, const std::vector<ClientGrant>& grants, std::string* error)
{
    // Roles first: a client is created holding its role (adding a role a
    // client holds already is an error in this plugin).
    QJsonArray first;
    for (const ClientGrant& grant : grants)
        first.append(Command("createRole", {{"rolename", Q(grant.role)}}));
    for (const ClientGrant& grant : grants) {
        const QJsonArray roles{QJsonObject{{"rolename", Q(grant.role)}}};
        first.append(Command("createClient", {{"username", Q(grant.user)},
                                              {"password", Q(grant.key)},
                                              {"textdescription", KeyMark(grant)},
                                              {"roles", roles}}));
    }
    // The harmless "already" answers are still needed after the check: they tell existing clients
    // from new ones, which got their key and mark at creation.
    std::vector<std::string> created;
    if (!RunAll(admin, first, &created, error))
        return false;
    *error = FirstFailure(first, created);
    if (!error->empty())
        return false;
    QJsonArray roles;
    QJsonArray clients;
    if (!ReadExisting(admin, grants, created, &roles, &clients, error))
        return false;
    QJsonArray second;
    // clients holds only those that existed, so it needs an index of its own. If grants 0 and 2 of
    // three existed, grant 2 reads clients[1].
    int existing = 0;
    for (size_t i = 0; i < grants.size(); ++i) {
        const ClientGrant& grant = grants[i];
        if (!created[grants.size() + i].empty()) {
            const QJsonObject client = clients[existing++].toObject();
            if (client.value(QStringLiteral("textdescription")).toString() != KeyMark(grant)) {
                second.append(
                    Command("setClientPassword", {{"username", Q(grant.user)}, {"password", Q(grant.key)}}));
                // The mark changes along with the password; if the old one stayed, each later run
                // would set the password again and end the client's sessions.
                second.append(Command("modifyClient",
                                      {{"username", Q(grant.user)}, {"textdescription", KeyMark(grant)}}));
            }
        }
        const QJsonArray acls = roles[static_cast<int>(i)].toObject().value(QStringLiteral("acls")).toArray();
        // Rules are only ever added here, so a role keeps the channels of earlier lessons until
        // RevokeLesson removes them.
        for (const AccessRule& rule : grant.rules)
            if (!HasRule(acls, rule))
                second.append(RuleCommand("addRoleACL", grant.role, rule));
    }
    // Repeating an unchanged provisioning ends here: the marks match and the rules are present.
    if (second.isEmpty())
        return true;
    std::vector<std::string> errors;
    if (!RunAll(admin, second, &errors, error))
        return false;
    *error = FirstFailure(second, errors);
    // What the first batch created stays in place on failure; a repeated call finds it and adds
    // what is still lacking.
    return error->empty();
}

}  // namespace

// These rules name no channel, so RevokeLesson leaves them in place. A subscribeLiteral rule
// admits just the exact filter text, so the client must subscribe with the very string PeerFilter
// builds; subscribePattern admits filters its pattern covers.
std::vector<AccessRule> AccountRules(const std::string& account)
{
    return {
        {"publishClientSend", topics::PeerFromPattern(account)},
        {"publishClientSend", topics::Status(account)},
        {"subscribeLiteral", topics::PeerFilter(account)},
        {"subscribePattern", topics::StatusPattern()},
    };
}

// Both publish topics carry the account, while both filters depend on the channel alone, so
// members of a channel share the same two subscriptions.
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
    // The prefix differs from the one in CallRoleOf, so lesson and call grants can't end up in the
    // same role.
    return "account-" + topics::Escape(account);
}

bool ProvisionLesson(BrokerAdmin& admin, const std::string& channel, const std::vector<LessonMember>& members,
                     std::string* error)
{
    std::vector<ClientGrant> grants;
    for (const LessonMember& member : members) {
        std::vector<AccessRule> rules = AccountRules(member.account);
        // The temporary vector lives until the loop ends, so its rules can be moved out.
        for (AccessRule& rule : LessonRules(channel, member.account))
            rules.push_back(std::move(rule));
        grants.push_back({member.account, member.key, RoleOf(member.account), std::move(rules)});
    }
    return ProvisionClients(admin, grants, error);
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

// Built from the same CallUser text as the user name in ProvisionCall, so user and role stay
// paired per channel and uid.
std::string CallRoleOf(const std::string& channel, uint32_t uid)
{
    return "call-" + topics::Escape(rtcsdk::call_topics::CallUser(channel, uid));
}

bool ProvisionCall(BrokerAdmin& admin, const std::string& channel, const std::vector<CallMember>& members,
                   std::string* error)
{
    std::vector<ClientGrant> grants;
    for (const CallMember& member : members)
        grants.push_back({rtcsdk::call_topics::CallUser(channel, member.uid), member.key,
                          CallRoleOf(channel, member.uid), CallRules(channel, member.uid)});
    return ProvisionClients(admin, grants, error);
}

bool RevokeLesson(BrokerAdmin& admin, const std::string& channel, const std::string& account,
                  std::string* error)
{
    QJsonArray commands;
    // Only the channel's rules go; the client, its password and its role are left as they are.
    for (const AccessRule& rule : LessonRules(channel, account))
        commands.append(RuleCommand("removeRoleACL", RoleOf(account), rule));
    std::vector<std::string> errors;
    if (!RunAll(admin, commands, &errors, error))
        return false;
    // Harmless is not consulted here: the first non-empty text fails the call, even though the
    // other removals were sent in the same batch.
    for (const std::string& text : errors) {
        if (!text.empty()) {
            *error = text;
            return false;
        }
    }
    return true;
}

}  // namespace velqo::brokeraccess
