// What the classroom protocol tests share: a signalling engine that keeps
// what it is asked to send, and the session, model and board registry of a
// small lesson.
#pragma once

#include "libbedrock/api/course_room_records.h"
#include "libbedrock/board_data_dao.h"
#include "mediacall/chat_engine.h"
#include "mirolan/classroom/protocol/classroom_model.h"
#include "mirolan/classroom/protocol/coursewares_manager.h"
#include "mirolan/session/user_manager.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <string>
#include <utility>
#include <vector>

namespace velqo::test {

// These helpers put the process-wide UserManager and CoursewaresManager into a known state, so
// what one test sets is still there for the next until it is set again. OpenWhiteBoard resets the
// board registry and therefore goes before OpenCourseware, which only adds to it. FillRoster
// touches nothing but the model it is given. RecordedRows bypasses the recording code's own
// reading and queries the SQLite file over a separate connection.
inline const std::string kLessonChannel = "sig-lesson-41";

// Keeps every send; the wire itself is exercised against a broker in
// classroom_wire_broker_test.cpp.
class SentMessages : public ChatEngine {
public:
    // The calls from here to QueryIsOnline report success and record nothing, so code driven
    // through this engine sees no failed login or join.
    bool ReleaseManager() override { return true; }
    bool SetLogPath(const std::wstring&) override { return true; }
    bool Login(const std::string&, unsigned, int) override { return true; }
    bool Logout() override { return true; }
    bool JoinChat(const std::string&) override { return true; }
    bool LeaveChat() override { return true; }
    bool QueryIsOnline(const std::string&) override { return true; }
    bool SendInstanceMessage(const std::string& account, const std::string& msg) override
    {
        // Kept apart from the channel list, so a message to a single account does not show up in
        // Texts().
        instant.emplace_back(account, msg);
        return true;
    }
    bool SendChannelMessage(const std::string& channel, const std::string& msg) override
    {
        channel_messages.emplace_back(channel, msg);
        return true;
    }
    // Returns a copy without the channel names, in sending order; sends made later need another
    // call.
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const auto& sent : channel_messages)
            texts.push_back(sent.second);
        return texts;
    }

    std::vector<std::pair<std::string, std::string>> channel_messages;
    std::vector<std::pair<std::string, std::string>> instant;
};

// The session of a lesson on kLessonChannel as own_uid.
inline void EnterLesson(uint32_t own_uid, int role, const std::string& course_uuid = "course-41")
{
    UserManager* session = UserManager::GetInstance();
    LoginResponse login;
    login.data.agoraUid = own_uid;
    login.data.token = "tok";
    session->SetUserInfo(login);
    session->SetRole(role);
    EnterCourseRoomResponse room;
    // Only the two channel names are filled in. The signalling key keeps its default, so a test
    // that logs in to a real broker has to set its own room info.
    room.data.signallingChannelId = kLessonChannel;
    room.data.commChannelId = "av-lesson-41";
    session->SetClassRoomModuleInfo(room);
    session->SetCourseUuid(course_uuid);
}

// Teacher 100, student 200, monitor 300, parent 600; 999 is not listed.
inline void FillRoster(ClassroomModel& model)
{
    model.AddUser(100, "teacher", kRoleTeacher);
    model.AddUser(200, "student", kRoleStudent);
    model.AddUser(300, "monitor", kRoleClassMonitor);
    model.AddUser(600, "parent", kRoleParent);
}

// A fresh registry with the whiteboard entry (width x height) on page 0.
inline void OpenWhiteBoard(int width = 1000, int height = 750)
{
    CoursewaresManager* boards = CoursewaresManager::GetInstance();
    boards->Reset();
    // Set on each call, so a limit chosen by an earlier test does not carry over.
    boards->SetMaxBoards(CoursewaresManager::kDefaultMaxBoards);
    CoursewareImage blank;
    blank.coursewareUuid = "whiteboard";
    blank.imageUrl = "blank.png";
    blank.imageName = "blank.png";
    // The width must not be negative: -1 would become 4294967295 in the unsigned field.
    blank.width = static_cast<uint32_t>(width);
    blank.height = static_cast<uint32_t>(height);
    boards->AddWhiteBoard(blank, "whiteboard", 0);
}

// Opens a courseware of pages pages named id.
inline void OpenCourseware(const std::string& id, int pages, int width = 1200, int height = 900)
{
    std::vector<CoursewareImage> images;
    // For id "cw" and 2 pages this yields image uuids "cw-0" and "cw-1" with the names "0.png" and
    // "1.png". With 0 pages the list stays empty and the courseware is still handed to the
    // registry.
    for (int page = 0; page < pages; ++page) {
        CoursewareImage image;
        image.coursewareUuid = id;
        image.coursewareImageUuid = id + "-" + std::to_string(page);
        image.imageUrl = "http://127.0.0.1:9/" + id + "/" + std::to_string(page) + ".png";
        image.imageName = std::to_string(page) + ".png";
        image.width = static_cast<uint32_t>(width);
        image.height = static_cast<uint32_t>(height);
        images.push_back(image);
    }
    CoursewareDataManager entry;
    entry.SetImageList(images);
    CoursewaresManager::GetInstance()->AddCourseware(id, entry);
}

// The rows of a lesson's board recording, in the order written.
inline std::vector<BoardMessage> RecordedRows(const std::string& course)
{
    std::vector<BoardMessage> rows;
    const QString name = QString::fromStdString(course);
    // Qt keeps connections in a global table by name. A name of its own leaves the default
    // connection alone.
    const QString connection = QStringLiteral("recorded-rows-check");
    {
        // The handle lives in an inner block because removeDatabase expects no QSqlDatabase or
        // QSqlQuery to be using the connection any more.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(BoardDataDao::MakeNewReocrdDir(name) + "/" + name + ".data");
        // A failed open leaves the result empty, just like a recording without rows.
        if (db.open()) {
            // Without ORDER BY, SQLite promises no order, and rows with equal timestamps could not
            // be told apart by time. The value() indexes below follow this column list, so change
            // both together.
            QSqlQuery query(QStringLiteral("SELECT data_size, msg_type, timestamp, data FROM board_message "
                                           "ORDER BY rowid"),
                            db);
            while (query.next()) {
                BoardMessage row;
                row.data_size = query.value(0).toInt();
                row.msg_type = query.value(1).toString().toStdString();
                row.timestamp = query.value(2).toLongLong();
                row.data = query.value(3).toString().toStdString();
                rows.push_back(row);
            }
        }
        db.close();
    }
    // Frees the name, so the next call can add the connection again.
    QSqlDatabase::removeDatabase(connection);
    return rows;
}

}  // namespace velqo::test
