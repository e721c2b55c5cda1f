// The dispatch that both receivers' tables share: which steps a message
// reaches, in order, and what the handler is given.
#include "mirolan/classroom/wire/code_rule.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace velqo {
namespace {

// A handler is named by a text here; null for a row that only records.
using NamedHandler = const char*;

const std::vector<CodeRule<NamedHandler>>& TakenRules()
{
    static const std::vector<CodeRule<NamedHandler>> rules = {
        {"01", kTeacherAndStaff, AlsoWhen::kDrawing, PayloadReader::kAny, "draw"},
        {"08", kEveryMember, AlsoWhen::kNever, PayloadReader::kAny, nullptr},
        {"14", kTeacherAndStaff, AlsoWhen::kNever, PayloadReader::kObject, "state"},
        {"29", kNobody, AlsoWhen::kNever, PayloadReader::kAny, "never"},
    };
    return rules;
}

struct TakeCase {
    const char* what;
    const char* code;
    std::optional<int> sender_role;  // none: from this side's own record
    bool payload_reads;
    RuleTaken taken;
    // The steps reached, in order: "accepted", "read", then the handler's name.
    std::vector<std::string> steps;
};

TEST(CodeRule, TakeByRuleStopsAtTheFirstStepThatFails)
{
    const TakeCase cases[] = {
        {"unknown code", "99", kRoleTeacher, true, RuleTaken::kRefused, {}},
        {"not the sender's to send", "01", kRoleStudent, true, RuleTaken::kRefused, {}},
        {"account not on the roster", "08", kRoleUnknown, true, RuleTaken::kRefused, {}},
        {"only recorded", "08", kRoleStudent, true, RuleTaken::kRecorded, {"accepted"}},
        {"payload taken as it is", "01", kRoleTeacher, false, RuleTaken::kHandled, {"accepted", "draw"}},
        {"object payload", "14", kRoleTeacher, true, RuleTaken::kHandled, {"accepted", "read", "state"}},
        {"object payload unreadable",
         "14",
         kRoleTeacher,
         false,
         RuleTaken::kUnreadable,
         {"accepted", "read"}},
        {"own record is not judged", "29", std::nullopt, true, RuleTaken::kHandled, {"accepted", "never"}},
        {"own record, unknown code", "99", std::nullopt, true, RuleTaken::kRefused, {}},
    };
    for (const TakeCase& c : cases) {
        SCOPED_TRACE(c.what);
        SenderFacts facts;
        facts.role = c.sender_role.value_or(kRoleUnknown);
        std::vector<std::string> steps;
        QJsonObject given;
        const RuleTaken taken = TakeByRule(
            TakenRules(), c.code, c.sender_role ? &facts : nullptr, [&] { steps.emplace_back("accepted"); },
            [&](QJsonObject* object) {
                steps.emplace_back("read");
                object->insert(QStringLiteral("read"), true);
                return c.payload_reads;
            },
            [&](NamedHandler handler, const QJsonObject& object) {
                steps.emplace_back(handler);
                given = object;
            });
        EXPECT_EQ(taken, c.taken);
        EXPECT_EQ(steps, c.steps);
        // The handler sees the object read for its row, and none for a row
        // that takes its payload as it is.
        if (taken == RuleTaken::kHandled)
            EXPECT_EQ(given.value(QStringLiteral("read")).toBool(), c.code == std::string("14"));
    }
}

}  // namespace
}  // namespace velqo
