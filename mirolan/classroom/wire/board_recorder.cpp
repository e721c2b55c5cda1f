/*
 * Records board messages in a store while role_, the role of the last speaker change, is 0. A
 * message goes from Received to Take, directly or after a Hold, and then through Write, which
 * alone inserts rows and enforces the limits. Each stretch with role 0 ends in a marker row
 * holding its length.
 */
#include "mirolan/classroom/wire/board_recorder.h"

#include "libbedrock/time_stamps.h"
#include "mirolan/constants/message_codes.h"

#include <glog/logging.h>

namespace velqo {

namespace {

const std::string kMarkerType = "MasterChanged";

}  // namespace

BoardRecorder::BoardRecorder() : BoardRecorder(Limits()) {}

BoardRecorder::BoardRecorder(Limits limits, Clock clock) : limits_(limits), clock_(std::move(clock))
{
    if (!clock_)
        clock_ = [] { return static_cast<int64_t>(getCurrentMillisecondTime()); };
}

// Held messages go first, as they may still change role_; the closing marker then needs the store
// open.
BoardRecorder::~BoardRecorder()
{
    Release();
    if (role_ == 0)
        WriteMarker();
    if (open_)
        store_.DisConnect();
}

bool BoardRecorder::Open(const std::string& course_uuid)
{
    QString unused;
    open_ = store_.Connect(course_uuid, unused) && store_.CreateTable();
    return open_;
}

void BoardRecorder::Received(const std::string& code, const QString& text, int sender_role)
{
    // The arrival time is kept, so rows written later carry the time the message came, not the
    // time of Release.
    if (holding_)
        held_.push_back({code, text, sender_role, clock_()});
    else
        Take(code, text, sender_role);
}

void BoardRecorder::Hold()
{
    holding_ = true;
}

void BoardRecorder::Release()
{
    holding_ = false;
    std::vector<HeldMessage> held;
    held.swap(held_);
    // Two or more held messages are written between one BeginRows and CommitRows; a single one
    // goes without.
    const bool together = held.size() > 1 && open_ && store_.BeginRows();
    for (const HeldMessage& message : held) {
        held_at_ = message.at;
        Take(message.code, message.text, message.sender_role);
    }
    held_at_.reset();
    if (together)
        store_.CommitRows();
}

int64_t BoardRecorder::Now() const
{
    return held_at_ ? *held_at_ : clock_();
}

void BoardRecorder::Take(const std::string& code, const QString& text, int sender_role)
{
    if (code == CODE_SPEAKER_CHANGED) {
        // Decided by the old role: the change message and the marker close the outgoing stretch
        // before role_ and mark_ms_ start the next.
        if (role_ == 0) {
            WriteMessage(code, text);
            WriteMarker();
        }
        role_ = sender_role;
        mark_ms_ = Now();
        return;
    }
    if (role_ == 0)
        WriteMessage(code, text);
}

// No message larger than a member may send is stored: a text of more
// characters than the cap has more bytes too, and is not even converted.
void BoardRecorder::WriteMessage(const std::string& code, const QString& text)
{
    std::string data;
    if (text.size() <= limits_.max_message_bytes)
        data = text.toStdString();
    // With a cap of 10, six characters of two bytes each pass the first test and fail here with
    // 12.
    if (text.size() > limits_.max_message_bytes ||
        static_cast<int64_t>(data.size()) > limits_.max_message_bytes) {
        LOG_EVERY_N(WARNING, 20) << "board recording: a message of " << text.size()
                                 << " characters not stored";
        return;
    }
    Write(code, data, static_cast<int32_t>(text.size()));
}

void BoardRecorder::WriteMarker()
{
    // Milliseconds since the last speaker change: from 5000 to 12000 gives "7000".
    Write(kMarkerType, std::to_string(Now() - mark_ms_), 0);
}

void BoardRecorder::Write(const std::string& type, const std::string& data, int32_t size)
{
    if (!open_ || full_)
        return;
    // A row that lands exactly on a limit is still stored. The first one beyond it sets full_, and
    // later rows are refused even if they are small enough to fit.
    if (rows_ + 1 > limits_.max_rows || bytes_ + static_cast<int64_t>(data.size()) > limits_.max_bytes) {
        full_ = true;
        LOG(WARNING) << "board recording full after " << rows_ << " rows, " << bytes_ << " bytes";
        return;
    }
    BoardMessage row;
    row.data_size = size;
    row.msg_type = type;
    row.timestamp = Now();
    row.data = data;
    store_.Insert(row);
    ++rows_;
    bytes_ += static_cast<int64_t>(data.size());
}

}  // namespace velqo
