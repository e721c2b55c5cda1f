// The board recording of a lesson: while the sender of the last speaker
// change ("23") is a teacher of the roster, every received classroom
// message is a row of the lesson's board-message store, and each teacher
// period ends with a "MasterChanged" row that says how long it lasted. A
// lesson's recording is bounded in rows and bytes, and a message over the
// signalling cap is never stored.
#pragma once

#include "libbedrock/board_data_dao.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velqo {

class BoardRecorder {
public:
    struct Limits {
        int64_t max_rows = 200000;
        int64_t max_bytes = 256ll << 20;
        // The largest message stored, in bytes: what a member may send.
        int max_message_bytes = 64 << 10;
    };
    using Clock = std::function<int64_t()>;

    // The clock defaults to the wall-clock milliseconds the rows carry.
    BoardRecorder();
    explicit BoardRecorder(Limits limits, Clock clock = Clock());
    // Writes what is held, closes the period of a speaking teacher, then the
    // store.
    ~BoardRecorder();
    BoardRecorder(const BoardRecorder&) = delete;
    BoardRecorder& operator=(const BoardRecorder&) = delete;

    // Opens <record>/<today>/<course>/<course>.data; false when it cannot
    // be opened (the lesson goes on without rows).
    bool Open(const std::string& course_uuid);

    // One received message: its code and whole envelope text. For a "23",
    // sender_role is the roster role of its sender (7 when not listed).
    void Received(const std::string& code, const QString& text, int sender_role);

    // From Hold to Release, received messages wait, in order and with the
    // time they came, and are written then: a stroke is drawn before its
    // row goes to the disk.
    void Hold();
    void Release();

    // Roster role of the last "23" sender; rows are written only while 0.
    int RecordingRole() const { return role_; }
    int64_t RowsWritten() const { return rows_; }

private:
    struct HeldMessage {
        std::string code;
        QString text;
        int sender_role;
        int64_t at;
    };

    void Take(const std::string& code, const QString& text, int sender_role);
    // The clock, or the time a held message came while it is written.
    int64_t Now() const;
    void WriteMessage(const std::string& code, const QString& text);
    void Write(const std::string& type, const std::string& data, int32_t size);
    void WriteMarker();

    Limits limits_;
    Clock clock_;
    BoardDataDao store_;
    bool open_ = false;
    bool full_ = false;
    int role_ = 7;
    int64_t mark_ms_ = 0;
    int64_t rows_ = 0;
    int64_t bytes_ = 0;
    bool holding_ = false;
    std::vector<HeldMessage> held_;
    std::optional<int64_t> held_at_;
};

}  // namespace velqo
