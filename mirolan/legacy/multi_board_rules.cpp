// The multi-member window's rules: one row per message code, driving who
// may send it and how MultiBoardReader dispatches it.
#include "mirolan/backend/courseware_folder.h"
#include "mirolan/classroom/wire/classroom_message.h"
#include "mirolan/constants/message_codes.h"
#include "mirolan/legacy/multi_board_codec.h"
#include "mirolan/legacy/multi_board_reader.h"

#include <glog/logging.h>

namespace velqo {

namespace {

using R = MultiBoardReader;
constexpr auto kAny = PayloadReader::kAny;
// Marks the rows whose handlers take their fields from the decoded object, OnDraw and OnBoardSync.
// The other handlers ignore the object and work from the raw payload or from nothing.
constexpr auto kObject = PayloadReader::kObject;
constexpr auto kNever = AlsoWhen::kNever;
// Every member's window is the same window and draws: the teacher, the
// students and the staff. A parent never draws.
constexpr RoleSet kDrawingMembers = kTeacherAndStaff | RolesOf({kRoleStudent});

}  // namespace

// The window sends "00", "01", "05" and "08" to "14"; of those it acts on
// "01", "08", "09", "10" and "14". Codes of the lesson window it never
// sends are taken from nobody.
const std::vector<MultiBoardReader::Rule>& MultiBoardReader::Rules()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. Rows with kDrawingMembers and a null handler are codes MultiBoardSender sends
    // but this reader does not act on.
    static const std::vector<Rule> rules = {
        {CODE_IM, kNobody, kNever, kAny, nullptr},
        {CODE_BOARD, kNobody, kNever, kAny, nullptr},
        {CODE_FINISH_CLASS_REQUEST, kDrawingMembers, kNever, kAny, nullptr},
        {CODE_DRAW, kDrawingMembers, kNever, kObject, &R::OnDraw},
        {CODE_LINE, kNobody, kNever, kAny, nullptr},
        {CODE_RECTANGLE, kNobody, kNever, kAny, nullptr},
        {CODE_ELLIPSE, kNobody, kNever, kAny, nullptr},
        {CODE_TEXT, kDrawingMembers, kNever, kAny, nullptr},
        {CODE_06, kNobody, kNever, kAny, nullptr},
        {CODE_ERASER, kNobody, kNever, kAny, nullptr},
        {CODE_CLEAR_DRAW, kDrawingMembers, kNever, kAny, &R::OnClear},
        {CODE_OPEN_DOC, kDrawingMembers, kNever, kAny, &R::OnOpenDoc},
        {CODE_PAGE_TURN, kDrawingMembers, kNever, kAny, &R::OnPageTurn},
        {CODE_CLOSE_DOC, kDrawingMembers, kNever, kAny, nullptr},
        {CODE_BOARD_SIZE, kDrawingMembers, kNever, kAny, nullptr},
        {CODE_13, kDrawingMembers, kNever, kAny, nullptr},
        {CODE_BOARD_SYNC, kDrawingMembers, kNever, kObject, &R::OnBoardSync},
        {CODE_GRANT_DRAW, kNobody, kNever, kAny, nullptr},
        {CODE_REVOKE_DRAW, kNobody, kNever, kAny, nullptr},
        {CODE_START_COURSE, kNobody, kNever, kAny, nullptr},
        {CODE_SPEAKER_REQUEST, kNobody, kNever, kAny, nullptr},
        {CODE_SPEAKER_ACCEPT, kNobody, kNever, kAny, nullptr},
        {CODE_SPEAKER_REFUSE, kNobody, kNever, kAny, nullptr},
        {CODE_DELAY_COURSE, kNobody, kNever, kAny, nullptr},
        {CODE_22, kNobody, kNever, kAny, nullptr},
        {CODE_SPEAKER_CHANGED, kNobody, kNever, kAny, nullptr},
        {CODE_FINISH_CLASS, kNobody, kNever, kAny, nullptr},
        {CODE_RECORD_TIME, kNobody, kNever, kAny, nullptr},
        {CODE_CURRENT_SPEAKER, kNobody, kNever, kAny, nullptr},
        {CODE_LOCK_SCREEN, kNobody, kNever, kAny, nullptr},
        {CODE_FRAGMENT, kNobody, kNever, kAny, nullptr},
        {CODE_AUTO_DELAY, kNobody, kNever, kAny, nullptr},
        {CODE_RIGHT_TRIANGLE, kNobody, kNever, kAny, nullptr},
        {CODE_TRIANGLE, kNobody, kNever, kAny, nullptr},
        {CODE_32, kNobody, kNever, kAny, nullptr},
        {CODE_33, kNobody, kNever, kAny, nullptr},
        {CODE_34, kNobody, kNever, kAny, nullptr},
        {CODE_SCROLL, kNobody, kNever, kAny, nullptr},
        {CODE_GET_SYSTEM_INFO, kNobody, kNever, kAny, nullptr},
        {CODE_GET_DEVICE_INFO, kNobody, kNever, kAny, nullptr},
        {CODE_SYSTEM_INFO, kNobody, kNever, kAny, nullptr},
        {CODE_DEVICE_INFO, kNobody, kNever, kAny, nullptr},
    };
    return rules;
}

// Reads the envelope, then lets TakeByRule pick the row for its code. The decoding lambda reads
// the payload as an object, and the last lambda calls the row's handler on this reader with both
// the raw payload and that object.
void MultiBoardReader::ParseChannelMessage(const char* text, size_t length, int sender_role)
{
    if (!text)
        return;
    ClassroomMessage message;
    // The length bounds the text, so it needs no terminating zero.
    if (!ReadEnvelope(std::string(text, length), &message))
        return;
    const std::string& code = message.methodtype;
    SenderFacts sender;
    sender.role = sender_role;
    // A null sender stands for the board record, whose rows are not judged by role again.
    // Otherwise sender is a local that only has to live for this call.
    const RuleTaken taken = TakeByRule(
        Rules(), code, sender_role == kFromRecord ? nullptr : &sender, [] {},
        [&](QJsonObject* object) {
            return DecodeBoardPayload(QString::fromStdString(message.methodparam), object);
        },
        [&](Handler handler, const QJsonObject& object) { (this->*handler)(message.methodparam, object); });
    if (taken == RuleTaken::kRefused) {
        // The code is the sender's own text, so it is cut to 16 characters, and only one refusal
        // in 20 is logged so that a repeated message cannot flood the log.
        LOG_EVERY_N(WARNING, 20) << "board code \"" << code.substr(0, 16) << "\" from role " << sender_role
                                 << " ignored";
    } else if (taken == RuleTaken::kUnreadable) {
        LOG_EVERY_N(WARNING, 50) << "board code " << code << " has no object payload";
    }
}

void MultiBoardReader::OnDraw(const std::string&, const QJsonObject& object)
{
    ApplyDraw(object);
    // Emitted after the stroke is handed over, because the slots run before this returns and must
    // find it on the board.
    target_->EmitOtherDrawBoard();
}

void MultiBoardReader::OnClear(const std::string&, const QJsonObject&)
{
    target_->EmitClearAllDraw();
}

// The payload is the bare courseware id, not JSON, which is why its row does not ask for an
// object.
void MultiBoardReader::OnOpenDoc(const std::string& payload, const QJsonObject&)
{
    if (payload.empty())
        return;
    // Checked before state_ is written, so a refused id leaves the earlier courseware_id in place.
    if (!IsSafePathPart(payload)) {
        LOG(WARNING) << "board message names a courseware that cannot be a folder; dropped";
        return;
    }
    // Unlike a board state that opens a document, this leaves remote_open and pending_page as they
    // were.
    state_.courseware_id = payload;
    // The last step: whether the window went in the wait changes nothing here.
    (void)target_->RequestCoursewareImgList(state_.courseware_id);
}

void MultiBoardReader::OnPageTurn(const std::string& payload, const QJsonObject&)
{
    // Returning before LeavingPage keeps it paired with PageTurned.
    if (payload.empty())
        return;
    // The order matters: the window must keep the strokes of the page it leaves before they are
    // cleared, and the clear must come before the new strokes are added or it would wipe them.
    target_->LeavingPage();
    target_->EmitClearAllDraw();
    // The payload is decoded only here, after the clear, so one that is not empty but cannot be
    // read still leaves a cleared board. PageTurned follows in that case too.
    ParsePageDrawData(payload);
    target_->PageTurned();
}

void MultiBoardReader::OnBoardSync(const std::string&, const QJsonObject& object)
{
    ApplyClassRoomInfo(object);
    // One redraw serves the whole list, since ParseDrawDataList adds its strokes without a signal
    // of its own.
    target_->EmitReDrawBoard();
}

}  // namespace velqo
