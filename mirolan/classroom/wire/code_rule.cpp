/*
 * Judges whether a sender may send a code: the row's role set is tried first, and only a roster
 * member it leaves out is judged by the condition of the moment.
 */
#include "mirolan/classroom/wire/code_rule.h"

namespace velqo {

bool HasRole(RoleSet roles, int role)
{
    // The range is checked before the shift, which is undefined for a negative or too large count.
    // Role 2 tests the bit of value 4.
    return role >= 0 && role < 32 && (roles & (RoleSet{1} << role)) != 0;
}

bool SenderAllowed(RoleSet roles, AlsoWhen also, const SenderFacts& sender)
{
    if (HasRole(roles, sender.role))
        return true;
    // kRoleUnknown is 7 and kEveryMember holds 0 to 6, so no momentary fact, not even speaking,
    // admits an account off the roster.
    if (!HasRole(kEveryMember, sender.role))
        return false;
    switch (also) {
        case AlsoWhen::kNever:
            return false;
        case AlsoWhen::kSpeaking:
            return sender.speaking;
        case AlsoWhen::kDrawing:
            return sender.speaking || (sender.role == kRoleStudent && sender.drawing_granted);
        case AlsoWhen::kDrawingOrNobodySpeaks:
            return sender.speaking ||
                   (sender.role == kRoleStudent && (sender.drawing_granted || sender.nobody_speaking ||
                                                    sender.boards_blank || sender.awaiting_board));
        case AlsoWhen::kDrawingOrHandOver:
            return sender.speaking ||
                   (sender.role == kRoleStudent && (sender.drawing_granted || sender.awaiting_board));
        case AlsoWhen::kAsked:
            return sender.asked;
        case AlsoWhen::kFinishAgreed:
            return sender.finish_agreed;
    }
    return false;
}

}  // namespace velqo
