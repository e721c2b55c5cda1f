// The receiver's rules: one row per message code, driving the rights check
// and the dispatch of PraseMsgManager.
#include "mirolan/classroom/protocol/classroom_model.h"
#include "mirolan/classroom/protocol/coursewares_manager.h"
#include "mirolan/classroom/wire/peer_rules.h"
#include "mirolan/classroom/protocol/prase_msg_manager.h"

#include "mirolan/constants/message_codes.h"

#include <glog/logging.h>

#include <cstdlib>

namespace velqo {

namespace {

using M = PraseMsgManager;
using Rule = PraseMsgManager::Rule;
constexpr auto kAny = PayloadReader::kAny;
constexpr auto kObject = PayloadReader::kObject;
constexpr auto kNever = AlsoWhen::kNever;
constexpr RoleSet kTechnicalSupportRole = RolesOf({kRoleTechnicalSupport});

QString Text(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

}  // namespace

// Roles follow the windows that send each code: the teacher's window (which
// the staff roles share) runs the lesson; a student draws and turns pages
// while it speaks or drawing is granted; a speaker request comes only from
// a teacher and is answered by the teacher or the staff but the class
// monitor. Codes that are only recorded have no handler; draw modes and
// codes nobody sends are taken from nobody.
const std::vector<Rule>& PraseMsgManager::Rules()
{
    static const std::vector<Rule> rules = {
        {CODE_IM, kEveryMember, kNever, kObject, &M::OnChat},
        {CODE_BOARD, kNobody, kNever, kAny, nullptr},
        // Peer to peer only, never on the channel.
        {CODE_FINISH_CLASS_REQUEST, kNobody, kNever, kAny, nullptr},
        {CODE_DRAW, kTeacherAndStaff, AlsoWhen::kDrawing, kAny, &M::OnDraw},
        {CODE_LINE, kNobody, kNever, kAny, nullptr},
        {CODE_RECTANGLE, kNobody, kNever, kAny, nullptr},
        {CODE_ELLIPSE, kNobody, kNever, kAny, nullptr},
        {CODE_TEXT, kNobody, kNever, kAny, nullptr},
        {CODE_06, kNobody, kNever, kAny, nullptr},
        {CODE_ERASER, kNobody, kNever, kAny, nullptr},
        {CODE_CLEAR_DRAW, kTeacherAndStaff, AlsoWhen::kDrawing, kAny, &M::OnClear},
        {CODE_OPEN_DOC, kTeacherAndStaff, AlsoWhen::kDrawingOrHandOver, kAny, &M::OnOpenDoc},
        {CODE_PAGE_TURN, kTeacherAndStaff, AlsoWhen::kDrawingOrHandOver, kAny, &M::OnPageTurn},
        {CODE_CLOSE_DOC, kNobody, kNever, kAny, nullptr},
        {CODE_BOARD_SIZE, kEveryMember, kNever, kAny, nullptr},
        {CODE_13, kNobody, kNever, kAny, nullptr},
        {CODE_BOARD_SYNC, kTeacherAndStaff, AlsoWhen::kDrawingOrNobodySpeaks, kAny, &M::OnBoardSync},
        {CODE_GRANT_DRAW, kTeacherAndStaff, kNever, kAny, &M::OnDrawGrant},
        {CODE_REVOKE_DRAW, kTeacherAndStaff, kNever, kAny, &M::OnDrawGrant},
        {CODE_START_COURSE, kTeacherAndStaff, kNever, kAny, nullptr},
        {CODE_SPEAKER_REQUEST, kTeacherRole, kNever, kAny, &M::OnSpeakerRequest},
        {CODE_SPEAKER_ACCEPT, kSpeakerAnswerers, kNever, kAny, &M::OnSpeakerAnswer},
        {CODE_SPEAKER_REFUSE, kSpeakerAnswerers, kNever, kAny, &M::OnSpeakerAnswer},
        {CODE_DELAY_COURSE, kTeacherAndStaff, kNever, kObject, &M::OnExtend},
        {CODE_22, kNobody, kNever, kAny, nullptr},
        {CODE_SPEAKER_CHANGED, kTeacherAndStaff, kNever, kObject, &M::OnSpeakerChanged},
        // The lesson is the teacher's to finish: its word ends it for all.
        // The member whose finish request it agreed to announces the end
        // too, and the teacher then ends it for all.
        {CODE_FINISH_CLASS, kTeacherRole, AlsoWhen::kFinishAgreed, kAny, &M::OnFinishClass},
        {CODE_RECORD_TIME, kTeacherAndStaff, kNever, kObject, &M::OnRecordTime},
        {CODE_CURRENT_SPEAKER, kTeacherAndStaff, AlsoWhen::kSpeaking, kObject, &M::OnCurrentSpeaker},
        {CODE_LOCK_SCREEN, kTeacherAndStaff, kNever, kObject, &M::OnLockScreen},
        // Judged piece by piece when joined, by the real sender.
        {CODE_FRAGMENT, kEveryMember, kNever, kObject, nullptr},
        {CODE_AUTO_DELAY, kTeacherAndStaff, kNever, kObject, &M::OnAutoDelay},
        {CODE_RIGHT_TRIANGLE, kNobody, kNever, kAny, nullptr},
        {CODE_TRIANGLE, kNobody, kNever, kAny, nullptr},
        {CODE_32, kNobody, kNever, kAny, nullptr},
        {CODE_33, kNobody, kNever, kAny, nullptr},
        {CODE_34, kNobody, kNever, kAny, nullptr},
        {CODE_SCROLL, kEveryMember, kNever, kObject, &M::OnScroll},
        // A member's computer is asked about by technical support alone.
        {CODE_GET_SYSTEM_INFO, kTechnicalSupportRole, kNever, kAny, &M::OnInfoRequest},
        {CODE_GET_DEVICE_INFO, kTechnicalSupportRole, kNever, kAny, &M::OnInfoRequest},
        // The answer of the member asked (DeviceInfoMayAct).
        {CODE_SYSTEM_INFO, kNobody, AlsoWhen::kAsked, kObject, &M::OnSystemInfo},
        // Technical support's device choice for this computer, or the
        // devices of the member asked: the handler tells which
        // (DeviceInfoMayAct).
        {CODE_DEVICE_INFO, kTechnicalSupportRole, AlsoWhen::kAsked, kObject, &M::OnDeviceInfo},
    };
    return rules;
}

void PraseMsgManager::Dispatch(const ClassroomMessage& message, uint sender)
{
    const std::string& code = message.methodtype;
    const SenderFacts facts = FactsOf(sender);
    const RuleTaken taken = TakeByRule(
        Rules(), code, &facts, [&] { SettleClearedPage(message, sender); },
        [&](QJsonObject* object) { return ParseMethodParam(message.methodparam, object); },
        [&](Handler handler, const QJsonObject& object) {
            (this->*handler)(Received{message, sender, object});
        });
    if (taken == RuleTaken::kRefused) {
        LOG_EVERY_N(WARNING, 20) << "classroom code \"" << code.substr(0, 16) << "\" from " << sender
                                 << " (role " << facts.role << ") ignored";
    } else if (taken == RuleTaken::kUnreadable) {
        LOG_EVERY_N(WARNING, 50) << "classroom code " << code << " from " << sender
                                 << " has no object payload";
    }
}

SenderFacts PraseMsgManager::FactsOf(uint sender) const
{
    SenderFacts facts;
    facts.role = SenderRole(sender);
    facts.speaking = model_ && sender != 0 && model_->GetSpeakerUid() == sender;
    facts.drawing_granted = model_ && model_->IsDrawAuthorized();
    facts.nobody_speaking = model_ && model_->GetSpeakerUid() == 0;
    facts.boards_blank = !CoursewaresManager::GetInstance()->HoldsDrawing();
    facts.awaiting_board = model_ && model_->IsAwaitingBoard();
    facts.asked = model_ && sender != 0 && model_->GetAskedUid() == sender;
    facts.finish_agreed = model_ && sender != 0 && model_->GetFinishAgreedUid() == sender;
    return facts;
}

// The label of a line comes from the roster entry of its vouched sender,
// never from what the payload claims.
void PraseMsgManager::OnChat(const Received& in)
{
    if (in.message.methodparam.size() > static_cast<size_t>(kMaxChatBytes)) {
        LOG_EVERY_N(WARNING, 20) << "chat line of " << in.message.methodparam.size() << " bytes from "
                                 << in.sender << " refused";
        return;
    }
    QJsonObject line = in.object;
    line.insert(QStringLiteral("role"), SenderRole(in.sender));
    emit SigChatMessage(QString::number(in.sender), Text(PayloadText(line)));
}

void PraseMsgManager::OnDraw(const Received& in)
{
    DrawPoints(in.message.methodparam);
}

void PraseMsgManager::OnOpenDoc(const Received& in)
{
    if (!in.message.methodparam.empty())
        PraseBoardPage(Text(in.message.methodparam));
}

void PraseMsgManager::OnPageTurn(const Received& in)
{
    PrasePageDrawData(Text(in.message.methodparam));
}

void PraseMsgManager::OnClear(const Received& in)
{
    // Kept until the sender's next message tells a clear from a board move.
    CoursewareDataManager* current = CoursewaresManager::GetInstance()->GetCurrent();
    if (current)
        cleared_page_ = ClearedPage{in.sender, current->GetId(), current->GetCurrentPage(),
                                    SentAt(in.message), current->GetCurrentPageStrokes()};
    emit SigClearAllDraw();
}

// Senders clear the board ("08") just before they show another page or
// board ("12", "09", "10", "14", sent in the same moment): that clear only
// empties the board, and the page left keeps its strokes here as it does
// on the sender's side. A clear followed by anything else, or later, stands.
void PraseMsgManager::SettleClearedPage(const ClassroomMessage& message, uint sender)
{
    if (!cleared_page_ || cleared_page_->sender != sender || message.methodtype == CODE_CLEAR_DRAW)
        return;
    const ClearedPage cleared = std::move(*cleared_page_);
    cleared_page_.reset();
    const std::string& code = message.methodtype;
    const bool board_move =
        code == CODE_BOARD_SIZE || code == CODE_OPEN_DOC || code == CODE_PAGE_TURN || code == CODE_BOARD_SYNC;
    const int64_t sent_at = SentAt(message);
    if (!board_move || cleared.sent_at < 0 || sent_at < 0 ||
        std::llabs(sent_at - cleared.sent_at) > kBoardMoveMs)
        return;
    if (CoursewareDataManager* entry = CoursewaresManager::GetInstance()->Find(cleared.id))
        entry->MergePageStrokes(cleared.page, cleared.strokes);
}

int64_t PraseMsgManager::SentAt(const ClassroomMessage& message)
{
    // "09" carries its time with the sizes, every other code in its payload.
    QJsonObject object;
    const std::string& text = message.methodtype == CODE_OPEN_DOC ? message.scaling : message.methodparam;
    if (!ParseMethodParam(text, &object))
        return -1;
    const QJsonValue time = object.value(QStringLiteral("time"));
    return time.isDouble() ? static_cast<int64_t>(time.toDouble()) : -1;
}

void PraseMsgManager::OnBoardSync(const Received& in)
{
    PraseBoardState(Text(in.message.methodparam));
}

// The grant is the lesson's: every member keeps it, so that a student's
// board messages are judged by it.
void PraseMsgManager::OnDrawGrant(const Received& in)
{
    const bool allow = in.message.methodtype == CODE_GRANT_DRAW;
    if (model_)
        model_->SetDrawAuthorized(allow);
    emit SigDrawAuth(allow);
}

// A request names its sender; one naming anybody else is not answered.
void PraseMsgManager::OnSpeakerRequest(const Received& in)
{
    const QString requester = Text(in.message.methodparam);
    if (requester != QString::number(in.sender)) {
        LOG_EVERY_N(WARNING, 20) << "speaker request from " << in.sender << " naming someone else ignored";
        return;
    }
    RequestBeSpeaker(requester);
}

void PraseMsgManager::OnSpeakerAnswer(const Received& in)
{
    emit SigRequestSpeakerRet(in.message.methodtype == CODE_SPEAKER_ACCEPT, Text(in.message.methodparam));
}

void PraseMsgManager::OnExtend(const Received& in)
{
    PraseDelayTime(Text(in.message.methodparam));
}

void PraseMsgManager::OnSpeakerChanged(const Received& in)
{
    PraseMasterChanged(Text(in.message.methodparam));
}

void PraseMsgManager::OnRecordTime(const Received& in)
{
    PraseRecordTime(Text(in.message.methodparam));
}

void PraseMsgManager::OnCurrentSpeaker(const Received& in)
{
    emit SigCurrentMaster(PeerUid(in.object.value(QStringLiteral("uid"))));
}

void PraseMsgManager::OnLockScreen(const Received& in)
{
    emit SigFilterHook(in.sender, in.object.value(QStringLiteral("filterhook")).toBool());
}

void PraseMsgManager::OnAutoDelay(const Received& in)
{
    PraseDelayFlag(in.message.methodparam);
}

void PraseMsgManager::OnFinishClass(const Received& in)
{
    emit SigFinishClass(in.sender);
}

void PraseMsgManager::OnScroll(const Received& in)
{
    PraseWheelPos(Text(in.message.methodparam));
}

void PraseMsgManager::OnInfoRequest(const Received& in)
{
    const QString payload = Text(in.message.methodparam);
    if (in.message.methodtype == CODE_GET_SYSTEM_INFO)
        emit SigGetSystemInfo(payload);
    else
        emit SigGetDeviceInfo(payload);
}

void PraseMsgManager::OnSystemInfo(const Received& in)
{
    if (!DeviceInfoMayAct(in.message, in.sender)) {
        LOG_EVERY_N(WARNING, 20) << "system information from " << in.sender << " ignored";
        return;
    }
    emit SigSystemInfo(Text(in.message.methodparam));
}

void PraseMsgManager::OnDeviceInfo(const Received& in)
{
    if (!DeviceInfoMayAct(in.message, in.sender)) {
        LOG_EVERY_N(WARNING, 20) << "device information from " << in.sender << " (role "
                                 << SenderRole(in.sender) << ") ignored";
        return;
    }
    emit SigDeviceInfo(Text(in.message.methodparam));
}

bool PraseMsgManager::DeviceInfoMayAct(const ClassroomMessage& message, uint sender) const
{
    if (message.methodparam.size() > static_cast<size_t>(kMaxDeviceAnswerBytes))
        return false;
    QJsonObject object;
    if (!ParseMethodParam(message.methodparam, &object))
        return false;
    const QJsonValue userid = object.value(QStringLiteral("userid"));
    auto names = [&userid](uint uid) {
        return uid != 0 &&
               (userid.isString() ? userid.toString() == QString::number(uid) : PeerUid(userid) == uid);
    };
    // A device choice switches this computer's devices: it must name us and
    // come from technical support, the one role that chooses a member's
    // devices.
    if (message.methodtype == CODE_DEVICE_INFO && MayAskForDeviceInformation(SenderRole(sender)) &&
        names(user_info_.agoraUid_))
        return true;
    // A member's answer describes the member's own computer; only technical
    // support asks, and only its window takes the answer of the member asked.
    const int own_role = model_ ? model_->GetRole() : kRoleUnknown;
    return model_ && sender == model_->GetAskedUid() && names(sender) && MayAskForDeviceInformation(own_role);
}

}  // namespace velqo
