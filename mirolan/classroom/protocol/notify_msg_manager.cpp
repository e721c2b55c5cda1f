/*
 * Turns lesson events (chat, strokes, board pages, speaker changes, device texts) into coded
 * envelopes and sends them over the signalling channel. The senders build a payload, often from
 * the model and the open boards, and hand it to Send, which wraps it and passes it whole or in
 * pieces to SendToChannel. The sending_ fields tell SendToChannel which code, chat line or stroke
 * is under way, so they are set just before the call and cleared right after. Accepted sends are
 * entered in ledger_, which OnSendAnswered consults when an answer comes.
 */
#include "mirolan/classroom/protocol/notify_msg_manager.h"

#include "libbedrock/time_stamps.h"
#include "mediacall/avc_engine_manager.h"
#include "mediacall/library/call_engine_library.h"
#include "mediacall/chat_engine.h"
#include "mirolan/board/paint_stroke.h"
#include "mirolan/classroom/protocol/classroom_model.h"
#include "mirolan/classroom/protocol/coursewares_manager.h"
#include "mirolan/classroom/wire/message_pieces.h"
#include "mirolan/classroom/wire/stroke_wire.h"
#include "mirolan/constants/message_codes.h"
#include "mirolan/session/user_manager.h"

#include <glog/logging.h>

namespace velqo {

namespace {

// Must equal the key of the whiteboard entry in CoursewaresManager: SendBoardState finds the entry
// by it and compares the current id with it.
const std::string kWhiteBoard = "whiteboard";

bool ChangesTheBoard(const std::string& code)
{
    // A board state alone is no change: the speaker sends its board, blank
    // or not, to every member arriving.
    return code == CODE_DRAW || code == CODE_CLEAR_DRAW || code == CODE_OPEN_DOC || code == CODE_PAGE_TURN ||
           code == CODE_GRANT_DRAW || code == CODE_REVOKE_DRAW;
}

QString Text(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

}  // namespace

// Delegates with no engine first, then fetches the one the library's manager holds; the other
// constructor takes the engine it is given.
NotifyMsgManager::NotifyMsgManager() : NotifyMsgManager(nullptr)
{
    RefreshChatEngine();
}

NotifyMsgManager::NotifyMsgManager(ChatEngine* engine) : chat_engine_(engine) {}

// Until a model is set, strokes are not sent, and the other messages go out with 0 for times and
// board sizes.
void NotifyMsgManager::SetModel(ClassroomModel* model)
{
    model_ = model;
}

// Replaces the held pointer with the manager's present engine. While it is null, sends are dropped
// and leave no ledger entry.
void NotifyMsgManager::RefreshChatEngine()
{
    chat_engine_ = CallEngineLibrary::Manager()->GetChatEngine();
}

void NotifyMsgManager::Send(const std::string& methodtype, const std::string& methodparam,
                            const std::string& scaling)
{
    // This side holds a board once it changes one: a board handed over by
    // those who stayed is no longer awaited.
    if (model_ && model_->IsAwaitingBoard() && ChangesTheBoard(methodtype)) {
        LOG(INFO) << "classroom: a board handed over is no longer awaited (own code " << methodtype << ")";
        model_->SetAwaitingBoard(false);
    }
    // The limit is measured on the finished envelope, not on methodparam, since the envelope is
    // what travels.
    const std::string text = WriteEnvelope({methodtype, methodparam, scaling});
    // Stays set while pieces go out, so each piece is entered in the ledger under the code of the
    // message it belongs to, not under CODE_FRAGMENT.
    sending_code_ = methodtype;
    if (text.size() <= static_cast<size_t>(kWholeMessageLimit))
        SendToChannel(text);
    else
        SendFragments(text, static_cast<int>(text.size()));
    sending_code_.clear();
}

// Decides whether SendToChannel keeps the full text in the ledger. CODE_DRAW is absent because a
// tracked stroke is entered as the stroke itself, with its courseware and page.
bool NotifyMsgManager::SentAgainWhenFailed(const std::string& code)
{
    return code == CODE_IM || code == CODE_GRANT_DRAW || code == CODE_REVOKE_DRAW || CarriedByTheBoard(code);
}

bool NotifyMsgManager::CarriedByTheBoard(const std::string& code)
{
    return code == CODE_PAGE_TURN || code == CODE_OPEN_DOC || code == CODE_CLOSE_DOC ||
           code == CODE_CLEAR_DRAW || code == CODE_32 || code == CODE_33;
}

// The answer brings only success or failure, no message id, so the ledger has to tell which send
// it belongs to. It gives a negative number when no chat line is concerned, and then nothing is
// emitted.
void NotifyMsgManager::OnSendAnswered(bool ok)
{
    const int line = ledger_.Answered(ok);
    if (line >= 0)
        emit SigChatLineAnswered(line, ok);
}

// The kept text is already an envelope or a single piece, so it skips Send: wrapping or cutting it
// again would change what members receive. Restoring the code and chat line first lets
// SendToChannel enter the repeat like the first attempt, so its answer can be matched as well.
void NotifyMsgManager::SendAgain(const SendLedger::Text& text)
{
    sending_code_ = text.code;
    sending_chat_line_ = text.chat_line;
    SendToChannel(text.text);
    sending_code_.clear();
    sending_chat_line_ = -1;
}

void NotifyMsgManager::SendFragments(std::string text, int size)
{
    // Send passes only texts longer than the whole-message limit.
    if (size <= kPieceLimit)
        return;
    // The time stamp is taken once, so all pieces of one text are cut with the same value.
    for (const MessageFragment& piece : CutIntoPieces(text, GetCurrentTimeStamp()))
        SendFragment(piece);
}

// Goes straight to SendToChannel: through Send, the piece would overwrite sending_code_ with
// CODE_FRAGMENT and be measured for cutting again.
void NotifyMsgManager::SendFragment(const MessageFragment& piece)
{
    SendToChannel(WriteEnvelope({CODE_FRAGMENT, JsonToText(FragmentPayload(piece)), ""}));
}

void NotifyMsgManager::SendToChannel(const std::string& text)
{
    // The channel id is read anew for each send, so a change of classroom takes effect with the
    // next message.
    ClassRoomModuleInfo info;
    UserManager::GetInstance()->GetClassRoomModuleInfo(info);
    // A send the engine refuses gets no ledger entry, as the ledger holds only sends it accepted.
    if (!chat_engine_ || !chat_engine_->SendChannelMessage(info.signallingChannelId_, text))
        return;
    // A stroke under way takes precedence over its code. Everything else not listed for repeating
    // is still entered, with an empty stroke, so that each accepted send has its entry.
    if (!sending_stroke_.stroke && SentAgainWhenFailed(sending_code_))
        ledger_.SentText({sending_code_, text, sending_chat_line_});
    else
        ledger_.Sent(sending_stroke_);
}

// Addresses one member by the decimal text of the uid instead of the channel. The text goes out as
// given, without an envelope, and its ledger entry is empty: it is counted, but holds nothing to
// repeat.
void NotifyMsgManager::SendInstanceMessage(uint uid, const std::string& text)
{
    if (chat_engine_ && chat_engine_->SendInstanceMessage(QString::number(uid).toStdString(), text))
        ledger_.Sent({});
}

// The bare code is the whole message, with no payload or envelope around it.
void NotifyMsgManager::SendFinishClassRequest(uint uid)
{
    SendInstanceMessage(uid, CODE_FINISH_CLASS_REQUEST);
}

std::string NotifyMsgManager::JsonToText(const QJsonObject& payload)
{
    return PayloadText(payload);
}

// The time here is the current time stamp, not the elapsed lesson time that the board messages
// carry.
void NotifyMsgManager::SendChat(QString msg)
{
    QJsonObject payload;
    payload.insert(QStringLiteral("msg"), msg);
    payload.insert(QStringLiteral("role"), UserManager::GetInstance()->GetRole());
    payload.insert(QStringLiteral("time"), static_cast<qint64>(GetCurrentTimeStamp()));
    Send(CODE_IM, JsonToText(payload), "");
}

// Ties the message to the caller's line number, which later comes back through
// SigChatLineAnswered. The reset to -1 keeps the next message from being reported under this line.
void NotifyMsgManager::SendChatLine(QString msg, int line)
{
    sending_chat_line_ = line;
    SendChat(std::move(msg));
    sending_chat_line_ = -1;
}

// Sends without tracking: the ledger gets no stroke to hold, and the page is the one current at
// the time of sending.
void NotifyMsgManager::SendStroke(PaintStroke* stroke)
{
    SendStrokeTracked(stroke, {});
}

// Notes the current courseware and page together with the stroke, so the ledger entry still names
// them after the board has moved on. With no entry current, the id is empty and the page 0.
void NotifyMsgManager::SendStroke(const std::shared_ptr<PaintStroke>& stroke)
{
    QString course_id;
    int page = 0;
    if (const CoursewareDataManager* current = CoursewaresManager::GetInstance()->GetCurrent()) {
        course_id = Text(current->GetId());
        page = current->GetCurrentPage();
    }
    SendStrokeOf(stroke, course_id, page);
}

// For a stroke whose page the caller names, whatever is on the board now; the shared pointer keeps
// the stroke alive while it is tracked.
void NotifyMsgManager::SendStrokeOf(const std::shared_ptr<PaintStroke>& stroke, const QString& course_id,
                                    int page)
{
    SendStrokeTracked(stroke.get(), {stroke, course_id, page});
}

void NotifyMsgManager::SendStrokeTracked(PaintStroke* stroke, const SendLedger::Stroke& tracked)
{
    if (!stroke || !model_)
        return;
    StrokeSendInfo info;
    info.elapsed_ms = ElapsedMs();
    info.start_ms = StartMs();
    // A tracked stroke keeps the page it was drawn on; reading the current page here could place
    // it on another one.
    if (tracked.stroke) {
        info.course_id = tracked.course_id;
        info.page = tracked.page;
    } else if (const CoursewareDataManager* current = CoursewaresManager::GetInstance()->GetCurrent()) {
        info.course_id = Text(current->GetId());
        info.page = current->GetCurrentPage();
    }
    info.student = model_->GetRole() == 1;
    info.board_width = model_->GetBoardWidth();
    info.board_height = model_->GetBoardHeight();
    info.peer_width = model_->GetPeerBoardWidth();
    info.peer_height = model_->GetPeerBoardHeight();
    info.scale = {model_->GetScaleX(), model_->GetScaleY()};
    // Set only around Send: left in place, it would make SendToChannel enter the next message as
    // this stroke.
    sending_stroke_ = tracked;
    Send(CODE_DRAW, StrokeMessage(*stroke, info), "");
    sending_stroke_ = {};
}

void NotifyMsgManager::SendClear()
{
    QJsonObject payload;
    payload.insert(QStringLiteral("time"), static_cast<qint64>(ElapsedMs()));
    Send(CODE_CLEAR_DRAW, JsonToText(payload), "");
}

// Here methodparam is the bare id, and the page and board size travel in the envelope's third
// field, which the other senders leave empty. GetCurrentPageOf gives -1 for an id that is not
// open, so the courseware has to be open before this is called.
void NotifyMsgManager::SendBoardPage(const std::string& coursewareId)
{
    QJsonObject scaling;
    scaling.insert(QStringLiteral("time"), static_cast<qint64>(ElapsedMs()));
    scaling.insert(QStringLiteral("boardWidth"), model_ ? model_->GetBoardWidth() : 0);
    scaling.insert(QStringLiteral("boardHeight"), model_ ? model_->GetBoardHeight() : 0);
    scaling.insert(QStringLiteral("boardId"), QString());
    scaling.insert(QStringLiteral("courseId"), Text(coursewareId));
    scaling.insert(QStringLiteral("pageNum"),
                   CoursewaresManager::GetInstance()->GetCurrentPageOf(coursewareId));
    Send(CODE_OPEN_DOC, coursewareId, JsonToText(scaling));
}

// With no entry current the id is empty, and the message then goes out with an empty stroke list.
void NotifyMsgManager::SendPageDrawData(int page)
{
    const CoursewareDataManager* current = CoursewaresManager::GetInstance()->GetCurrent();
    SendPageDrawDataOf(current ? current->GetId() : std::string(), page);
}

void NotifyMsgManager::SendPageDrawDataOf(const std::string& id, int page)
{
    QJsonObject payload;
    payload.insert(QStringLiteral("time"), static_cast<qint64>(ElapsedMs()));
    payload.insert(QStringLiteral("pageNum"), page);
    payload.insert(QStringLiteral("courseId"), Text(id));
    CoursewaresManager* boards = CoursewaresManager::GetInstance();
    CoursewareDataManager* entry = boards->Find(id);
    const bool shown = entry && entry == boards->GetCurrent();
    // A page of an entry not shown is in the board that entry is shown on.
    const QSize board =
        shown || !entry ? QSize(model_ ? model_->GetBoardWidth() : 0, model_ ? model_->GetBoardHeight() : 0)
                        : boards->FitWithinWhiteBoard(entry->GetWidth(), entry->GetHeight());
    payload.insert(QStringLiteral("boardWidth"), board.width());
    payload.insert(QStringLiteral("boardHeight"), board.height());
    payload.insert(QStringLiteral("boardId"), QString());
    std::vector<std::shared_ptr<PaintStroke>> strokes;
    // The page on the board is read from the current strokes, other pages from those kept with the
    // entry. If the shown entry is on page 2, asking for 2 takes the former and asking for 3 the
    // latter.
    if (shown && page == entry->GetCurrentPage())
        strokes = entry->GetCurrentPageStrokes();
    else if (entry)
        strokes = entry->GetPageStrokes(page);
    Send(CODE_PAGE_TURN, PayloadTextWith(payload, "drawData", DrawDataUtf8(strokes, StartMs())), "");
}

// Width and height are written as text here, while SendPageDrawDataOf and SendBoardPage write them
// as numbers; receivers see the difference in the JSON.
void NotifyMsgManager::SendBoardSize(int width, int height)
{
    QJsonObject payload;
    payload.insert(QStringLiteral("time"), static_cast<qint64>(ElapsedMs()));
    payload.insert(QStringLiteral("boardWidth"), QString::number(width));
    payload.insert(QStringLiteral("boardHeight"), QString::number(height));
    payload.insert(QStringLiteral("boardId"), QStringLiteral("board1"));
    Send(CODE_BOARD_SIZE, JsonToText(payload), "");
}

void NotifyMsgManager::SendCode13(const std::string& text)
{
    Send(CODE_13, text, "");
}

// Describes the whole board in one message: sizes, drawing permission, the entry shown, its page
// and image, and the strokes of that page. It reads the model and the boards as they are now, so
// both must be up to date before the call.
void NotifyMsgManager::SendBoardState()
{
    CoursewaresManager* boards = CoursewaresManager::GetInstance();
    const int board_width = model_ ? model_->GetBoardWidth() : 0;
    const int board_height = model_ ? model_->GetBoardHeight() : 0;
    QJsonObject payload;
    payload.insert(QStringLiteral("time"), static_cast<qint64>(ElapsedMs()));
    payload.insert(QStringLiteral("boardWidth"), QString::number(board_width));
    payload.insert(QStringLiteral("boardHeight"), QString::number(board_height));
    const CoursewareDataManager* white_board = boards->Find(kWhiteBoard);
    payload.insert(QStringLiteral("WhiteBoardWidth"),
                   QString::number(white_board ? white_board->GetWidth() : 0));
    payload.insert(QStringLiteral("WhiteBoardHeight"),
                   QString::number(white_board ? white_board->GetHeight() : 0));
    payload.insert(QStringLiteral("authDraw"), model_ ? model_->IsDrawAuthorized() : false);
    payload.insert(QStringLiteral("version"), QStringLiteral("2.0"));
    const CoursewareDataManager* current = boards->GetCurrent();
    const std::string id = current ? current->GetId() : std::string();
    const bool on_white_board = id == kWhiteBoard;
    // The whiteboard is "board1" with openDocFlag false and no courseware id; a courseware is
    // "board0" with the flag true and its own id.
    payload.insert(QStringLiteral("boardId"),
                   on_white_board ? QStringLiteral("board1") : QStringLiteral("board0"));
    payload.insert(QStringLiteral("openDocFlag"), !on_white_board);
    payload.insert(QStringLiteral("coursewareId"), on_white_board ? QString() : Text(id));
    payload.insert(QStringLiteral("pageNum"), QString::number(current ? current->GetCurrentPage() : 0));
    payload.insert(QStringLiteral("imgUrl"), current ? current->GetCurrentImageUrl() : QString());
    // The image size is the board's size, written as numbers, whereas boardWidth and boardHeight
    // above carry the same values as text.
    payload.insert(QStringLiteral("imgWidth"), board_width);
    payload.insert(QStringLiteral("imgHeight"), board_height);
    Send(CODE_BOARD_SYNC, PayloadTextWith(payload, "drawData", BuildDrawDataList()), "");
}

// The code alone carries the decision; both other fields of the envelope stay empty.
void NotifyMsgManager::SendDrawAuth(bool allow)
{
    Send(allow ? CODE_GRANT_DRAW : CODE_REVOKE_DRAW, "", "");
}

void NotifyMsgManager::SendStartCourse()
{
    QJsonObject payload;
    payload.insert(QStringLiteral("data"), QStringLiteral("start-course"));
    payload.insert(QStringLiteral("time"), static_cast<qint64>(ElapsedMs()));
    Send(CODE_START_COURSE, JsonToText(payload), "");
}

// The parameter is the plain decimal uid, not a JSON object.
void NotifyMsgManager::SendRequestSpeaker()
{
    Send(CODE_SPEAKER_REQUEST, std::to_string(UserManager::GetInstance()->GetAgoraUid()), "");
}

// The caller picks the code, and the text is passed on as it stands.
void NotifyMsgManager::SendSpeakerAnswer(const std::string& code, QString text)
{
    Send(code, text.toStdString(), "");
}

// Remaining and total seconds are read from the model at the time of sending, so a change meant to
// be reported has to be in the model first.
void NotifyMsgManager::SendDelayTime(int minutes)
{
    QJsonObject payload;
    payload.insert(QStringLiteral("time"), static_cast<qint64>(ElapsedMs()));
    payload.insert(QStringLiteral("delayTime"), minutes);
    payload.insert(QStringLiteral("remainTime"), model_ ? model_->GetRemainingSeconds() : 0);
    payload.insert(QStringLiteral("totalTime"), model_ ? model_->GetLessonSeconds() : 0);
    Send(CODE_DELAY_COURSE, JsonToText(payload), "");
}

void NotifyMsgManager::SendMasterChange(uint uid)
{
    SendSpeaker(CODE_SPEAKER_CHANGED, uid);
}

void NotifyMsgManager::SendFinishClass()
{
    QJsonObject payload;
    payload.insert(QStringLiteral("time"), static_cast<qint64>(ElapsedMs()));
    Send(CODE_FINISH_CLASS, JsonToText(payload), "");
}

void NotifyMsgManager::SendCurrentSpeaker(uint uid)
{
    SendSpeaker(CODE_CURRENT_SPEAKER, uid);
}

void NotifyMsgManager::SendLockScreen(bool lock)
{
    QJsonObject payload;
    payload.insert(QStringLiteral("filterhook"), lock);
    Send(CODE_LOCK_SCREEN, JsonToText(payload), "");
}

void NotifyMsgManager::SendDelayFlag()
{
    QJsonObject payload;
    payload.insert(QStringLiteral("delayFlag"), false);
    Send(CODE_AUTO_DELAY, JsonToText(payload), "");
}

// Adding a page has its own code, CODE_32, while both kinds of removal below share CODE_33.
void NotifyMsgManager::SendAddBoardPage(int page)
{
    QJsonObject payload;
    payload.insert(QStringLiteral("courseId"), Text(kWhiteBoard));
    payload.insert(QStringLiteral("page"), page);
    Send(CODE_32, JsonToText(payload), "");
}

// Carries no "page" key, which is what sets it apart from the removal of a single whiteboard page
// under the same code.
void NotifyMsgManager::SendRemoveCourseware(const std::string& coursewareId)
{
    QJsonObject payload;
    payload.insert(QStringLiteral("courseId"), Text(coursewareId));
    Send(CODE_33, JsonToText(payload), "");
}

void NotifyMsgManager::SendRemoveBoardPage(int page)
{
    QJsonObject payload;
    payload.insert(QStringLiteral("courseId"), Text(kWhiteBoard));
    payload.insert(QStringLiteral("page"), page);
    Send(CODE_33, JsonToText(payload), "");
}

// Sends the maximum along with the position, plus the size and page of the entry shown, so the
// position can be read relative to them. With no entry current these are 0 and the id is empty.
void NotifyMsgManager::SendWheelPos(int pos, int max)
{
    QJsonObject payload;
    payload.insert(QStringLiteral("max"), max);
    payload.insert(QStringLiteral("pos"), pos);
    const CoursewareDataManager* current = CoursewaresManager::GetInstance()->GetCurrent();
    payload.insert(QStringLiteral("imgW"), current ? current->GetWidth() : 0);
    payload.insert(QStringLiteral("imgH"), current ? current->GetHeight() : 0);
    payload.insert(QStringLiteral("page"), current ? current->GetCurrentPage() : 0);
    payload.insert(QStringLiteral("courseId"), current ? Text(current->GetId()) : QString());
    Send(CODE_SCROLL, JsonToText(payload), "");
}

void NotifyMsgManager::SendGetSystemInfo(QString json)
{
    Send(CODE_GET_SYSTEM_INFO, json.toStdString(), "");
}

void NotifyMsgManager::SendGetDeviceInfo(QString json)
{
    Send(CODE_GET_DEVICE_INFO, json.toStdString(), "");
}

void NotifyMsgManager::SendSystemInfo(QString json)
{
    Send(CODE_SYSTEM_INFO, json.toStdString(), "");
}

void NotifyMsgManager::SendDeviceInfo(QString json)
{
    Send(CODE_DEVICE_INFO, json.toStdString(), "");
}

QString NotifyMsgManager::FormatColor(const QPen& pen)
{
    // The qualifier is needed: a plain FormatColor would name this member and call itself without
    // end.
    return velqo::FormatColor(pen);
}

QString NotifyMsgManager::FormatPoints(const std::string& drawMode, const std::vector<QPoint>& points,
                                       const std::vector<int64_t>& times) const
{
    return velqo::FormatPoints(drawMode, points, times, StartMs());
}

QString NotifyMsgManager::FormatScaledPoints(const std::string& drawMode, const std::vector<QPoint>& points,
                                             const std::vector<int64_t>& times) const
{
    // Without a model the default BoardScale is used.
    const BoardScale scale = model_ ? BoardScale{model_->GetScaleX(), model_->GetScaleY()} : BoardScale();
    return velqo::FormatScaledPoints(drawMode, points, times, StartMs(), scale);
}

// Covers only the page on the board; with no entry current it is built from an empty stroke list.
std::string NotifyMsgManager::BuildDrawDataList() const
{
    CoursewareDataManager* current = CoursewaresManager::GetInstance()->GetCurrent();
    return DrawDataUtf8(
        current ? current->GetCurrentPageStrokes() : std::vector<std::shared_ptr<PaintStroke>>(), StartMs());
}

int64_t NotifyMsgManager::ElapsedMs() const
{
    return model_ ? model_->GetElapsedMs() : 0;
}

int64_t NotifyMsgManager::StartMs() const
{
    return model_ ? model_->GetStartMs() : 0;
}

// Shared by SendMasterChange and SendCurrentSpeaker, whose messages differ only in their code. Uid
// and role are written as text, and the role is "7" when no model is set.
void NotifyMsgManager::SendSpeaker(const std::string& code, uint uid)
{
    QJsonObject payload;
    payload.insert(QStringLiteral("time"), static_cast<qint64>(ElapsedMs()));
    payload.insert(QStringLiteral("uid"), QString::number(uid));
    payload.insert(QStringLiteral("role"), QString::number(model_ ? model_->GetUserRole(uid) : 7));
    Send(code, JsonToText(payload), "");
}

}  // namespace velqo
