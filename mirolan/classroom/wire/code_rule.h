// Who may send each classroom code, how its payload must read and what the
// receiver does with it, as one row per code. A receiver keeps one table
// of such rows and drives both its rights check and its dispatch from it,
// so a code cannot be acted on without a rule saying who may send it.
#pragma once

#include "mirolan/classroom/wire/classroom_user_list.h"

#include <QJsonObject>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace velqo {

// A set of roster roles, one bit per role number.
using RoleSet = uint32_t;

constexpr RoleSet RolesOf(std::initializer_list<int> roles)
{
    RoleSet set = 0;
    for (int role : roles)
        set |= RoleSet{1} << role;
    return set;
}

constexpr RoleSet kNobody = 0;
constexpr RoleSet kTeacherRole = RolesOf({kRoleTeacher});
// The teacher and the staff roles, whose lesson window is the teacher's.
constexpr RoleSet kTeacherAndStaff =
    RolesOf({kRoleTeacher, kRoleClassMonitor, kRoleCourseAdviser, kRoleHeadTeacher, kRoleTechnicalSupport});
// Who answers a speaker request: the teacher and the staff but the class
// monitor.
constexpr RoleSet kSpeakerAnswerers =
    RolesOf({kRoleTeacher, kRoleCourseAdviser, kRoleHeadTeacher, kRoleTechnicalSupport});
// Everybody on the roster; never an account that is not on it.
constexpr RoleSet kEveryMember = RolesOf({kRoleTeacher, kRoleStudent, kRoleClassMonitor, kRoleCourseAdviser,
                                          kRoleHeadTeacher, kRoleTechnicalSupport, kRoleParent});

// Who else may send the code at the moment it arrives, beyond its roles.
enum class AlsoWhen {
    kNever,
    // The current speaker.
    kSpeaking,
    // The current speaker, or a student while drawing is granted.
    kDrawing,
    // As kDrawing, or a student while nobody speaks, while this side's
    // boards are blank or while it awaits the board: the student who stayed
    // hands the board to a teacher entering again, who speaks at once (a
    // parent never draws; a board state only adds to what a board holds).
    kDrawingOrNobodySpeaks,
    // As kDrawing, or a student while this side awaits the board: the
    // student who stayed hands its boards and pages to a teacher entering
    // again.
    kDrawingOrHandOver,
    // The member this side asked about its system and devices.
    kAsked,
    // The member whose finish request this side agreed to, within the
    // handshake's lock-out.
    kFinishAgreed,
};

// What the sender is at the moment: its roster role (kRoleUnknown when it
// is not on the roster), whether it is the speaker, whether drawing is
// granted in the lesson.
struct SenderFacts {
    int role = kRoleUnknown;
    bool speaking = false;
    bool drawing_granted = false;
    bool nobody_speaking = false;
    // Nothing is on this side's boards yet (no courseware, no stroke).
    bool boards_blank = false;
    // This side entered and has not changed a board yet.
    bool awaiting_board = false;
    // The member this side asked about its system and devices.
    bool asked = false;
    // The member whose finish request this side agreed to, lately.
    bool finish_agreed = false;
};

bool HasRole(RoleSet roles, int role);
bool SenderAllowed(RoleSet roles, AlsoWhen also, const SenderFacts& sender);

// How the payload must read before the handler sees it; a payload that
// does not read is logged and dropped.
enum class PayloadReader {
    kAny,     // taken as it is (plain text, or nothing)
    kObject,  // the text of a JSON object
};

// One row: the code, who may send it, how its payload reads and what
// handles it (none for a code that is only recorded, or never sent).
template <typename Handler>
struct CodeRule {
    std::string_view code;
    RoleSet roles;
    AlsoWhen also;
    PayloadReader reader;
    Handler handler;
};

// The row of code in table; null when there is none.
template <typename Handler>
const CodeRule<Handler>* FindCodeRule(const std::vector<CodeRule<Handler>>& table, std::string_view code)
{
    for (const CodeRule<Handler>& rule : table)
        if (rule.code == code)
            return &rule;
    return nullptr;
}

// What became of a received message in TakeByRule.
enum class RuleTaken {
    kRefused,     // no row for its code, or not its sender's to send
    kRecorded,    // accepted; its row has no handler
    kUnreadable,  // accepted, but its payload does not read as the row asks
    kHandled,
};

// The one way a receiver takes a message by its table: find the code's
// row, check the sender (sender null: a message of this side's own record,
// judged when it was received), tell the receiver it was accepted (handled
// or only recorded), read the payload the row asks for and call the
// handler. read_object(QJsonObject*) reads an object payload;
// call(handler, object) calls the handler. The receiver logs what was
// refused or unreadable, in its own words.
template <typename Handler, typename Accepted, typename ReadObject, typename Call>
RuleTaken TakeByRule(const std::vector<CodeRule<Handler>>& table, std::string_view code,
                     const SenderFacts* sender, Accepted&& accepted, ReadObject&& read_object, Call&& call)
{
    const CodeRule<Handler>* rule = FindCodeRule(table, code);
    if (!rule || (sender && !SenderAllowed(rule->roles, rule->also, *sender)))
        return RuleTaken::kRefused;
    accepted();
    if (!rule->handler)
        return RuleTaken::kRecorded;
    QJsonObject object;
    if (rule->reader == PayloadReader::kObject && !read_object(&object))
        return RuleTaken::kUnreadable;
    call(rule->handler, object);
    return RuleTaken::kHandled;
}

}  // namespace velqo
