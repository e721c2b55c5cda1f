/*
 * Turns the lesson's incoming signalling messages into changes of the classroom model and the
 * board registry, or into signals for the presenter. PraseMessage reads the envelope and joins
 * pieces, HandleWhole decides whether the message is dispatched and recorded, and the payload
 * readers below do the work of the single kinds. DrawPoints, PrasePageDrawData and PraseBoardState
 * share the scale factors kept in the model, so each takes the sender's board size and renews the
 * factors before it reads strokes. Until SetModel has been called, PraseMessage dispatches nothing
 * but chat. Asking for a courseware's images blocks and lets other events run, so a handler stops
 * at once when RequestImageList returns false.
 */
#include "mirolan/classroom/protocol/prase_msg_manager.h"

#include "mirolan/backend/backend_server.h"
#include "mirolan/classroom/protocol/classroom_model.h"
#include "mirolan/classroom/protocol/coursewares_manager.h"
#include "mirolan/classroom/wire/message_pieces.h"
#include "mirolan/classroom/wire/peer_rules.h"
#include "mirolan/classroom/wire/stroke_wire.h"
#include "mirolan/constants/message_codes.h"
#include "mirolan/session/user_manager.h"

#include <QJsonValue>
#include <QPointer>
#include <QVariant>

#include <glog/logging.h>

#include <chrono>
#include <climits>
#include <cmath>

namespace velqo {

namespace {

// The registry id of the whiteboard entry. Handlers compare ids with it to choose between
// ShowWhiteBoardPage, for its tabs, and GoToPage, for the pages of a courseware.
const std::string kWhiteBoard = "whiteboard";

std::string Utf8(const QJsonValue& value)
{
    return value.toString().toStdString();
}

QString Text(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

// A page number or uid sent as a number or as decimal text; fallback when
// it is neither.
int PeerIntOrText(const QJsonValue& value, int fallback)
{
    // Text has to be a whole decimal int: "7" gives 7, while "7a", an empty text or a number too
    // large for int gives the fallback.
    if (value.isString()) {
        bool ok = false;
        const int number = value.toString().toInt(&ok);
        return ok ? number : fallback;
    }
    return PeerInt(value, INT_MIN, INT_MAX, fallback);
}

// Text that is no number reads as 0, the same value as the fallback for other kinds, so the
// callers leave it to IsPeerBoardSize to judge the result.
int PeerBoardSide(const QJsonValue& value)
{
    return value.isString() ? value.toString().toInt() : PeerInt(value, INT_MIN, INT_MAX, 0);
}

}  // namespace

PraseMsgManager::PraseMsgManager()
{
    UserManager* session = UserManager::GetInstance();
    session->GetClassRoomModuleInfo(classroom_info_);
    session->GetUserInfo(user_info_);
    if (const CoursewareDataManager* current = CoursewaresManager::GetInstance()->GetCurrent())
        entry_at_start_ = current->GetId();
    recorder_.Open(classroom_info_.course_.courseUuid);
    // The default request goes to the backend; SetImageListRequest can put another in its place,
    // and RequestImageList is the one place that runs it.
    image_list_request_ = [](const std::string& id) {
        BackendServer::GetInstance()->ReqCoursewareImgList(id, false);
    };
    // Single shot, so that one WriteHeldRecording leads to one release of the held rows and the
    // timer then rests until the next call.
    recording_delay_.setSingleShot(true);
    recording_delay_.setInterval(kRecordingDelayMs);
    connect(&recording_delay_, &QTimer::timeout, this, [this] { recorder_.Release(); });
}

PraseMsgManager::~PraseMsgManager() = default;

void PraseMsgManager::WriteHeldRecording()
{
    // A running timer is left alone. Starting it again on each call would push the write back for
    // as long as strokes come less than 200 ms apart; this way calls at 0, 150 and 190 ms lead to
    // one write at about 200 ms.
    if (!recording_delay_.isActive())
        recording_delay_.start();
}

void PraseMsgManager::SetModel(ClassroomModel* model)
{
    // A null keeps the model already set, so model_ never goes back to null. The null tests in the
    // handlers are for messages that come before the first model.
    if (model)
        model_ = model;
}

void PraseMsgManager::SetImageListRequest(ImageListRequest request)
{
    image_list_request_ = std::move(request);
}

void PraseMsgManager::PraseMessage(QString channel, const QString& account, uint, const QString& msg)
{
    if (lesson_ended_)
        return;
    bool numeric = false;
    // The signalling account is the uid in decimal. An account that is no number counts as sender
    // 0, which HandleWhole does not dispatch.
    const uint sender = account.toUInt(&numeric);
    // Without a model there is no channel to compare with, so the message counts as coming from
    // elsewhere.
    const bool on_channel =
        model_ && channel.toStdString() == model_->GetClassroomInfo().signallingChannelId_;
    ClassroomMessage message;
    if (!ReadEnvelope(msg.toStdString(), &message)) {
        LOG_EVERY_N(WARNING, 50) << "classroom message from " << account.toStdString() << " is no envelope";
        recorder_.Received(message.methodtype, msg, kRoleUnknown);
        return;
    }
    if (message.methodtype != CODE_FRAGMENT) {
        HandleWhole(msg, message, account, numeric ? sender : 0, on_channel);
        return;
    }
    // A piece: handled, shown and recorded once its message is whole.
    if (!numeric || sender == 0)
        return;
    // Empty both for a malformed piece and for a message that still lacks pieces; in either case
    // there is nothing more to do now.
    const auto joined = PraseFragment(message.methodparam, sender);
    if (!joined)
        return;
    ClassroomMessage whole;
    // The joined text must be an ordinary envelope. One that is again a piece is refused, so
    // joining never goes deeper than one level.
    if (!ReadEnvelope(*joined, &whole) || whole.methodtype == CODE_FRAGMENT) {
        LOG(WARNING) << "joined classroom message from " << sender << " is no envelope";
        return;
    }
    // The joined text is passed on, not the last piece, so that the recording holds the message as
    // if it had arrived whole.
    HandleWhole(Text(*joined), whole, account, sender, on_channel);
}

void PraseMsgManager::HandleWhole(const QString& text, const ClassroomMessage& message,
                                  const QString& account, uint sender, bool on_channel)
{
    // Being one's own only keeps a message from being dispatched; it still reaches the recorder
    // below.
    const bool own = sender == user_info_.agoraUid_;
    // Chat is shown from wherever it comes, the rest acted on only from the
    // lesson's channel; neither from oneself.
    const bool chat = message.methodtype == CODE_IM;
    if ((on_channel || chat) && !own && sender != 0)
        Dispatch(message, sender);
    // Chat ends here and is not put into the board recording.
    if (chat)
        return;
    const bool speaker_change = message.methodtype == CODE_SPEAKER_CHANGED;
    // The sender's role is looked up for a speaker change alone; with any other code the recorder
    // is told kRoleUnknown.
    recorder_.Received(message.methodtype, text, speaker_change ? SenderRole(sender) : kRoleUnknown);
}

// Enters directly at Dispatch: the channel and own-account tests of HandleWhole are not made and
// nothing is recorded, so the caller answers for senderUid. The length is not used, as the string
// knows its own.
void PraseMsgManager::DispatchMessage(QString msg, int length, uint senderUid)
{
    ClassroomMessage message;
    if (ParseEnvelope(msg, length, &message))
        Dispatch(message, senderUid);
}

bool PraseMsgManager::ParseEnvelope(QString msg, int, ClassroomMessage* out)
{
    return ReadEnvelope(msg.toStdString(), out);
}

bool PraseMsgManager::ParseMethodParam(const std::string& text, QJsonObject* out)
{
    return ParsePayloadObject(text, out);
}

// Without a model there is no roster to ask, and the sender's role is unknown.
int PraseMsgManager::SenderRole(uint sender) const
{
    return model_ ? model_->GetUserRole(sender) : kRoleUnknown;
}

std::optional<std::string> PraseMsgManager::PraseFragment(const std::string& payload, uint senderUid)
{
    QJsonObject object;
    MessageFragment piece;
    if (!ParseMethodParam(payload, &object) || !ReadFragment(object, &piece)) {
        LOG_EVERY_N(WARNING, 50) << "classroom piece from " << senderUid << " is malformed";
        return std::nullopt;
    }
    // Pieces are collected under their sender, so messages of two members arriving at the same
    // time are not mixed. The time comes from a clock that does not jump when the system time is
    // set.
    return reassembler_.Add(senderUid, piece, MonotonicMs());
}

// Sets only the own board size. The scale factors are not computed here; they follow at the next
// AdjustBoardScale.
void PraseMsgManager::FitBoardSize(int width, int height)
{
    if (!model_ || width <= 0 || height <= 0)
        return;
    const QSize fitted = CoursewaresManager::GetInstance()->FitWithinWhiteBoard(width, height);
    model_->SetBoardSize(fitted.width(), fitted.height());
}

// Works in two steps: the given size becomes the model's board size, reduced when it is wider than
// the whiteboard, and the factors are then computed from the own and the peer's size. The peer's
// size must therefore be stored before the call.
void PraseMsgManager::AdjustBoardScale(int width, int height)
{
    if (!model_)
        return;
    const CoursewareDataManager* white_board = CoursewaresManager::GetInstance()->Find(kWhiteBoard);
    const int limit = white_board ? white_board->GetWidth() : 0;
    if (IsPeerBoardSize(width, height)) {
        // A missing whiteboard entry or one without a width sets no limit, and the size is taken
        // as it is.
        if (limit <= 0 || width <= limit) {
            model_->SetBoardSize(width, height);
        } else {
            // Scales to the board width the model has now and keeps the proportions. With a limit
            // and a present width of 1000, a size of 2000x1000 gives the factor 0.5 and becomes
            // 1000x500.
            const float factor = static_cast<float>(model_->GetBoardWidth()) / static_cast<float>(width);
            model_->SetBoardSize(static_cast<int>(static_cast<float>(width) * factor),
                                 static_cast<int>(static_cast<float>(height) * factor));
        }
    }
    // Read again from the model, because the step above may have changed the size.
    const int own_width = model_->GetBoardWidth();
    const int own_height = model_->GetBoardHeight();
    const int peer_width = model_->GetPeerBoardWidth();
    const int peer_height = model_->GetPeerBoardHeight();
    // Without two real sizes the previous factors stay.
    if (!IsPeerBoardSize(own_width, own_height) || !IsPeerBoardSize(peer_width, peer_height))
        return;
    // Own size over peer size: an own width of 800 against a peer's 1600 gives 0.5, so a peer's x
    // of 400 belongs at 200 here. The sending side divides by the same factors.
    model_->SetScaleX(static_cast<float>(own_width) / static_cast<float>(peer_width));
    model_->SetScaleY(static_cast<float>(own_height) / static_cast<float>(peer_height));
}

// Only stores the size. The factors stay as they were until AdjustBoardScale runs, and a refused
// size leaves the previous peer size in place.
bool PraseMsgManager::TakePeerBoardSize(int width, int height)
{
    if (!model_ || !IsPeerBoardSize(width, height)) {
        LOG_EVERY_N(WARNING, 50) << "peer board size " << width << "x" << height << " ignored";
        return false;
    }
    model_->SetPeerBoardSize(width, height);
    return true;
}

void PraseMsgManager::RescaleToPeerBoard(const QJsonObject& object)
{
    // The own size is handed back unchanged, so only the factors move. A true result also means
    // that model_ is set, which the next line relies on.
    if (TakePeerBoardSize(PeerBoardSide(object.value(QStringLiteral("boardWidth"))),
                          PeerBoardSide(object.value(QStringLiteral("boardHeight")))))
        AdjustBoardScale(model_->GetBoardWidth(), model_->GetBoardHeight());
}

void PraseMsgManager::PraseDrawPoints(QString methodparam)
{
    DrawPoints(methodparam.toStdString());
}

void PraseMsgManager::DrawPoints(const std::string& methodparam)
{
    CoursewaresManager* boards = CoursewaresManager::GetInstance();
    QJsonObject object;
    if (!model_ || boards->GetOpenCount() == 0 || !ParseMethodParam(methodparam, &object))
        return;
    // A message without points ends before the rescale and so does not touch the factors.
    if (object.value(QStringLiteral("points")).toString().isEmpty())
        return;
    // Has to come before the stroke is read: the model holds one pair of factors, and the last one
    // may belong to a member with another board size.
    RescaleToPeerBoard(object);
    const auto stroke = StrokeFromMessage(object, {model_->GetScaleX(), model_->GetScaleY()});
    const std::string course_id = Utf8(object.value(QStringLiteral("courseId")));
    const int page = PeerIntOrText(object.value(QStringLiteral("page")), -1);
    CoursewareDataManager* current = boards->GetCurrent();
    // A stroke without a course id is taken for the shown page. With an id, both entry and page
    // must match; a missing page reads as -1.
    const bool for_shown_page =
        course_id.empty() || (current && course_id == current->GetId() && page == current->GetCurrentPage());
    if (!for_shown_page) {
        // A stroke of another open page (one sent again after its member
        // came back) is kept with that page instead of being dropped.
        if (stroke && boards->Contains(course_id))
            boards->AddPageStroke(course_id, page, stroke);
        return;
    }
    // SigOtherDraw carries no argument, so the stroke has to be stored with the entry before the
    // signal goes out.
    if (stroke && current)
        current->SetLastReceivedStroke(*stroke);
    emit SigOtherDraw();
}

// Opens a courseware by id. One already in the registry is opened at page 0; for a new one, a side
// that is not a student's may first ask for something to be closed, and the image list is then
// requested.
void PraseMsgManager::PraseBoardPage(QString coursewareId)
{
    const std::string id = coursewareId.toStdString();
    if (id.empty())
        return;
    if (!IsPeerCoursewareId(id)) {
        LOG(WARNING) << "courseware id from a peer refused";
        return;
    }
    CoursewaresManager* boards = CoursewaresManager::GetInstance();
    // Read before the registry is changed, so that it still names the courseware selected when the
    // message came.
    const std::string selected = boards->GetSelectedCoursewareId();
    if (boards->Contains(id)) {
        boards->Open(id, 0);
    } else {
        // Those who stayed hand over every open courseware: none is closed
        // for the next.
        if (model_ && model_->GetRole() != kRoleStudent && !model_->IsAwaitingBoard() &&
            boards->GetCoursewareCount() != 0) {
            // With the whiteboard tabs at their maximum the last tab is given up, otherwise the
            // selected courseware. Tabs count from 0, so a maximum of 3 gives tab 2.
            if (boards->GetOpenWhiteBoardCount() == boards->GetMaxWhiteBoardCount())
                emit SigRemoveWhiteboard(boards->GetMaxWhiteBoardCount() - 1);
            else
                emit SigRemoveCourseware(Text(selected));
        }
        // On false this object may already be gone, so the handler returns without emitting or
        // touching a member.
        if (!RequestImageList(id))
            return;
    }
    emit SigPreLoadCoursewareImage(coursewareId, 0, 0);
}

void PraseMsgManager::PrasePageDrawData(QString methodparam)
{
    QJsonObject object;
    if (methodparam.isEmpty() || !ParseMethodParam(methodparam.toStdString(), &object))
        return;
    const int page = PeerIntOrText(object.value(QStringLiteral("pageNum")), 0);
    const std::string id = Utf8(object.value(QStringLiteral("courseId")));
    // The result is not needed: with a refused size the previous one stays, and the page is still
    // read and shown. The factors follow below, once the entry's own size is known.
    TakePeerBoardSize(PeerBoardSide(object.value(QStringLiteral("boardWidth"))),
                      PeerBoardSide(object.value(QStringLiteral("boardHeight"))));
    CoursewaresManager* boards = CoursewaresManager::GetInstance();
    if (!IsPeerCoursewareId(id) || !boards->Contains(id))
        return;
    // What the board shows stays with its page before another is merged
    // and shown.
    boards->SaveCurrentAndClear();
    // Contains was checked above, which is why the current entry is used here without a null test.
    boards->SetCurrentById(id);
    CoursewareDataManager* current = boards->GetCurrent();
    // The page's strokes are in the sender's board for that page: the
    // factors follow it, as for a board state.
    AdjustBoardScale(current->GetWidth(), current->GetHeight());
    // Merged before the page is shown, so that the strokes that came with the message belong to
    // the page when it is drawn.
    ReadDrawData(id, page, object.value(QStringLiteral("drawData")).toString());
    if (id == kWhiteBoard) {
        current->ShowWhiteBoardPage(page);
        emit SigWhiteBoardShown(page);
    } else {
        emit SigShowLoading(true);
        current->GoToPage(page);
    }
    emit SigPreLoadCoursewareImage(Text(id), page, 0);
}

// Reads two forms of the message. Version "2.0" names the entry by id and has a page for the
// whiteboard too; the form without it goes by "boardId", where "board0" with an id is a courseware
// and the rest falls to the whiteboard.
void PraseMsgManager::PraseBoardState(QString methodparam)
{
    QJsonObject object;
    if (!ParseMethodParam(methodparam.toStdString(), &object))
        return;
    const std::string board_id = Utf8(object.value(QStringLiteral("boardId")));
    TakePeerBoardSize(PeerBoardSide(object.value(QStringLiteral("boardWidth"))),
                      PeerBoardSide(object.value(QStringLiteral("boardHeight"))));
    std::string id = Utf8(object.value(QStringLiteral("coursewareId")));
    const int page = PeerIntOrText(object.value(QStringLiteral("pageNum")), 0);
    const QString draw_data = object.value(QStringLiteral("drawData")).toString();
    CoursewaresManager* boards = CoursewaresManager::GetInstance();
    boards->SetShownImageUrl(QString());
    // "board1" stands for the whiteboard, whatever courseware id the message carries with it.
    if (board_id == "board1")
        id = kWhiteBoard;
    if (!id.empty() && !IsPeerCoursewareId(id)) {
        LOG(WARNING) << "courseware id from a peer refused";
        return;
    }

    if (object.value(QStringLiteral("version")).toString() == QLatin1String("2.0")) {
        // Asked before the board is saved and switched: the call lets other events run, which may
        // change what is shown. Saving afterwards keeps the strokes of the entry that is current
        // by then.
        if (id != kWhiteBoard && !RequestImageList(id))
            return;
        boards->SaveCurrentAndClear();
        boards->SetCurrentById(id);
        CoursewareDataManager* current = boards->GetCurrent();
        if (!current)
            return;
        AdjustBoardScale(current->GetWidth(), current->GetHeight());
        ReadDrawData(id, page, draw_data);
        if (id == kWhiteBoard) {
            current->ShowWhiteBoardPage(page);
            emit SigShowLoading(false);
            emit SigWhiteBoardShown(page);
        } else {
            current->GoToPage(page);
        }
        // Must come before the awaiting mark is cleared below, because the grant is taken only
        // while a board is awaited.
        TakeHandedOverGrant(object.value(QStringLiteral("authDraw")));
        // The shown page ends a board handed over.
        if (model_ && model_->IsAwaitingBoard()) {
            LOG(INFO) << "classroom: the board handed over is in";
            model_->SetAwaitingBoard(false);
        }
        return;
    }

    // In the older form a message without "boardId" says nothing about which board to show, and
    // the current one stays.
    if (board_id.empty())
        return;
    boards->SaveCurrentAndClear();
    if (board_id == "board0" && !id.empty()) {
        if (boards->Contains(id)) {
            boards->SetCurrentById(id);
        } else {
            // A student's side never counts as having room here; the other roles do while fewer
            // entries are open than the maximum.
            const bool room_left = model_ && model_->GetRole() != kRoleStudent &&
                                   boards->GetOpenCount() < boards->GetMaxWhiteBoardCount();
            if (!room_left && boards->GetOpenWhiteBoardCount() >= boards->GetMaxWhiteBoardCount())
                emit SigRemoveWhiteboard(boards->GetMaxWhiteBoardCount() - 1);
            if (!RequestImageList(id))
                return;
        }
        CoursewareDataManager* current = boards->GetCurrent();
        if (!current)
            return;
        AdjustBoardScale(current->GetWidth(), current->GetHeight());
        ReadDrawData(id, page, draw_data);
        current->GoToPage(page);
        return;
    }
    // Reached by "board1", by "board0" without a courseware id and by other board names. This form
    // has a single whiteboard page, so page 0 is used and "pageNum" is not looked at.
    boards->SetCurrentById(kWhiteBoard);
    CoursewareDataManager* current = boards->GetCurrent();
    if (!current)
        return;
    AdjustBoardScale(current->GetWidth(), current->GetHeight());
    ReadDrawData(kWhiteBoard, 0, draw_data);
    current->ShowWhiteBoardPage(0);
    emit SigShowLoading(false);
}

void PraseMsgManager::PraseDelayTime(QString methodparam)
{
    QJsonObject object;
    if (!model_ || !ParseMethodParam(methodparam.toStdString(), &object))
        return;
    const int minutes = PeerInt(object.value(QStringLiteral("delayTime")), 0, kMaxPeerDelayMinutes);
    // The message counts in minutes, the model in seconds: a delay of 5 adds 300.
    model_->AddLessonSeconds(minutes * 60);
}

void PraseMsgManager::PraseRecordTime(QString methodparam)
{
    QJsonObject object;
    if (!model_ || !ParseMethodParam(methodparam.toStdString(), &object))
        return;
    const int duration = PeerInt(object.value(QStringLiteral("duration")), 0, kMaxPeerDurationMs);
    // Only a student's side takes its lesson clock from the message; the other roles keep their
    // own.
    if (model_->GetRole() != kRoleStudent)
        return;
    // The start is set back by the time already gone: with the clock at 1000000 ms and a duration
    // of 60000, the start becomes 940000.
    model_->SetStartMs(model_->NowMs() - duration);
    LOG(INFO) << "PraseRecordTime start_time_stamp_:record_time" << model_->GetStartMs() << " " << duration;
}

void PraseMsgManager::PraseMasterChanged(QString methodparam)
{
    QJsonObject object;
    if (!model_ || !ParseMethodParam(methodparam.toStdString(), &object))
        return;
    const uint uid = PeerUid(object.value(QStringLiteral("uid")));
    // The lesson clock restarts on each speaker change, also when the new speaker is oneself; only
    // the signal is kept for others.
    model_->SetStartMs(model_->NowMs());
    if (uid != user_info_.agoraUid_)
        emit SigMasterChanged(uid);
}

void PraseMsgManager::PraseWheelPos(QString methodparam)
{
    QJsonObject object;
    if (!ParseMethodParam(methodparam.toStdString(), &object))
        return;
    const float pos = static_cast<float>(object.value(QStringLiteral("pos")).toDouble());
    const float max = static_cast<float>(object.value(QStringLiteral("max")).toDouble());
    // A fraction rather than a percentage: 30 of 120 gives 0.25. Floating-point division by zero
    // gives an infinity or no number instead of stopping the program, so it can be tested after
    // the fact.
    const float percent = pos / max;
    // No maximum, no position.
    if (max == 0.0f || !std::isfinite(percent))
        return;
    emit SigWheelEvent(percent);
}

void PraseMsgManager::PraseDelayFlag(const std::string& methodparam)
{
    QJsonObject object;
    // A missing "delayFlag", or one that is not a boolean, reads as false and switches the
    // automatic delay off.
    if (model_ && ParseMethodParam(methodparam, &object))
        model_->SetAutoDelayAllowed(object.value(QStringLiteral("delayFlag")).toBool());
}

void PraseMsgManager::PraseBoardSize(QString methodparam)
{
    QJsonObject object;
    if (methodparam.isEmpty() || !ParseMethodParam(methodparam.toStdString(), &object))
        return;
    RescaleToPeerBoard(object);
}

void PraseMsgManager::PraseAddBoardPage(QString methodparam)
{
    std::string id;
    int page = -1;
    // DLOG writes in debug builds only; in a release build the message is read without any effect.
    if (ReadCoursePage(methodparam, &id, &page))
        DLOG(INFO) << "board page " << page << " of " << id << " announced";
}

void PraseMsgManager::PraseRemoveCourseware(QString methodparam)
{
    QJsonObject object;
    if (!ParseMethodParam(methodparam.toStdString(), &object))
        return;
    const std::string id = Utf8(object.value(QStringLiteral("courseId")));
    // The whiteboard's tabs close one by one; removing its entry would
    // leave the open count wrong.
    if (id == kWhiteBoard || !IsPeerCoursewareId(id))
        return;
    CoursewaresManager::GetInstance()->RemoveCourseware(id);
}

void PraseMsgManager::PraseRemoveBoardPage(QString methodparam)
{
    std::string id;
    int page = -1;
    CoursewaresManager* boards = CoursewaresManager::GetInstance();
    // Closing counts an open board down: only for an entry that is open.
    if (ReadCoursePage(methodparam, &id, &page) && boards->Contains(id))
        boards->CloseWhiteBoard(id, page);
}

// False only when the payload is no object, and the outputs are then untouched. A missing id gives
// an empty text and a missing page -1, both with true, so callers have to check the values
// themselves.
bool PraseMsgManager::ReadCoursePage(const QString& methodparam, std::string* id, int* page)
{
    QJsonObject object;
    if (!ParseMethodParam(methodparam.toStdString(), &object))
        return false;
    *id = Utf8(object.value(QStringLiteral("courseId")));
    *page = PeerIntOrText(object.value(QStringLiteral("page")), -1);
    return true;
}

void PraseMsgManager::PrasePageDrawDataV1(QString methodparam)
{
    QJsonObject object;
    // Looked up afresh for each message, because the entry may have left the registry since the
    // parser was made; the message is then dropped.
    CoursewareDataManager* entry = CoursewaresManager::GetInstance()->Find(entry_at_start_);
    if (!entry || !ParseMethodParam(methodparam.toStdString(), &object))
        return;
    const int page = PeerIntOrText(object.value(QStringLiteral("pageNum")), -1);
    ReadDrawData(std::string(), page, object.value(QStringLiteral("drawData")).toString());
    // Showing the page makes it the entry's page; the page left keeps its
    // strokes.
    if (entry->GetId() == kWhiteBoard)
        entry->ShowWhiteBoardPage(page);
    else
        entry->GoToPage(page);
}

void PraseMsgManager::RequestBeSpeaker(QString uid)
{
    emit SigRequestBeSpeaker(uid);
}

// Merges the strokes of drawData into a page of the entry courseId, with the factors as they
// stand, so a caller with a new peer size adjusts them first. An id that is not in the registry
// drops the strokes.
void PraseMsgManager::ReadDrawData(const std::string& courseId, int page, QString drawData)
{
    const BoardScale scale = model_ ? BoardScale{model_->GetScaleX(), model_->GetScaleY()} : BoardScale();
    // A page from a member adds what this side lacks and takes nothing
    // away: the sender may lack strokes that never reached it.
    if (CoursewareDataManager* entry = CoursewaresManager::GetInstance()->Find(courseId))
        entry->MergePageStrokes(page, velqo::ReadDrawData(drawData, scale));
}

void PraseMsgManager::TakeHandedOverGrant(const QJsonValue& auth_draw)
{
    // A teacher's side entering again takes back the grant it had given,
    // from the board the members who stayed hand over.
    if (!model_ || model_->GetRole() == kRoleStudent || !model_->IsAwaitingBoard() || !auth_draw.toBool() ||
        model_->IsDrawAuthorized())
        return;
    // The model is changed before the signal, so that a slot called directly already finds the new
    // right in it.
    model_->SetDrawAuthorized(true);
    emit SigDrawAuth(true);
}

QColor PraseMsgManager::ParseColor(const std::string& text)
{
    // The qualified name is needed: inside the class, ParseColor alone would mean this member,
    // which would then call itself.
    return velqo::ParseColor(text);
}

bool PraseMsgManager::RequestImageList(const std::string& id)
{
    // With nothing to ask there was no waiting, so true lets the caller go on. This covers the
    // empty id that PraseBoardState lets through.
    if (!image_list_request_ || !IsPeerCoursewareId(id))
        return true;
    // Taken before the call, because QPointer turns null when the object is destroyed while the
    // request waits.
    const QPointer<PraseMsgManager> self(this);
    image_list_request_(id);
    // The pointer is tested first: lesson_ended_ is a member and may only be read while the object
    // still exists.
    return self && !lesson_ended_;
}

// The starting point of the steady clock is arbitrary, so these values serve only to be compared
// with each other, not as a time of day.
int64_t PraseMsgManager::MonotonicMs() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace velqo
