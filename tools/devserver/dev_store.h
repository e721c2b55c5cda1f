#pragma once

#include "tools/devserver/sqlite_statement.h"
#include "tools/devserver/store_records.h"

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace velqo {

// The development backend's state in one SQLite file: accounts and their
// sessions, courses and members, coursewares and their pages, help
// requests, rating tags, and what users sent (feedback, comments, device
// reports, command logs, record and log files). Every operation takes the
// store's lock, so handlers on the server's threads may call it freely;
// failures throw std::runtime_error.
class DevStore {
public:
    // Opens (creating when missing) the database file and its tables.
    void Open(const std::string& path);

    // Empties every table (what a failed seeding left behind).
    void ClearAll();

    std::string Meta(const std::string& key);
    void SetMeta(const std::string& key, const std::string& value);

    void AddAccount(const AccountRow& account);
    std::optional<AccountRow> AccountByPhone(const std::string& phone);
    std::optional<AccountRow> AccountByLoginName(const std::string& login_name);
    std::optional<AccountRow> AccountByUuid(const std::string& uuid);
    std::optional<AccountRow> AccountByToken(const std::string& token);
    std::vector<AccountRow> Accounts();
    // Counts a successful login; true when it was the account's first.
    bool CountLogin(const std::string& account_uuid);
    // A login's session. The account's older sessions on the same device end:
    // a login replaces the one before it rather than piling tokens up.
    void AddSession(const std::string& token, const std::string& account_uuid, const std::string& device_type,
                    const std::string& device_id, int64_t created_ms);
    // A session not used (by a call or a heartbeat) for this long ends.
    void SetSessionIdleLimit(std::chrono::milliseconds limit);
    // The session was ended by a newer login of its account on its device.
    bool SessionReplaced(const std::string& token);

    void AddCourse(const CourseRow& course, const std::vector<MemberRow>& members);
    std::optional<CourseRow> Course(const std::string& uuid);
    // The courses an account teaches or belongs to, by date and start time.
    std::vector<CourseRow> CoursesOf(const std::string& account_uuid);
    std::vector<MemberRow> Members(const std::string& course_uuid);
    void SetSchedule(const std::string& course_uuid, const std::string& date, const std::string& start_time,
                     const std::string& end_time);
    void SetFinished(const std::string& course_uuid, bool finished);

    void AddCourseware(const CoursewareRow& courseware, const std::vector<PageRow>& pages);
    std::optional<CoursewareRow> Courseware(const std::string& uuid);
    // A teacher's coursewares, newest first.
    std::vector<CoursewareRow> CoursewaresOf(const std::string& teacher_uuid);
    std::vector<PageRow> Pages(const std::string& courseware_uuid);
    void SetSourceFile(const std::string& courseware_uuid, const std::string& file, uint64_t update_time);
    // Removes the courseware and its pages; false when there was none.
    bool DeleteCourseware(const std::string& uuid);

    void AddHelpRequest(const HelpRow& help, int64_t created_ms);
    std::optional<HelpRow> HelpRequest(const std::string& uuid);
    void SetHelpStatus(const std::string& uuid, int status);

    void AddStarTag(const StarTagRow& tag);
    std::vector<StarTagRow> StarTags(int star);

    // What a user sent, kept as received: kind names the call.
    void AddSubmission(const std::string& kind, const std::string& account_uuid,
                       const std::string& course_uuid, const std::string& body, const std::string& file,
                       int64_t created_ms);
    int CountSubmissions(const std::string& kind);
    // The bodies of that kind, oldest first.
    std::vector<std::string> SubmissionBodies(const std::string& kind);

private:
    std::optional<AccountRow> OneAccount(const char* sql, const std::string& key);
    std::optional<CourseRow> CourseUnlocked(const std::string& uuid);

    using SteadyClock = std::chrono::steady_clock;
    // False when the session has been idle past the limit (it ends then).
    bool TouchSession(const std::string& token);
    void RemoveSession(const std::string& token);

    std::mutex lock_;
    SqliteDatabase db_;
    // What sessions do is kept in memory: a restart counts as their use.
    std::mutex use_lock_;
    std::chrono::milliseconds idle_limit_{std::chrono::hours(2)};
    std::map<std::string, SteadyClock::time_point> last_use_;
    std::map<std::string, SteadyClock::time_point> replaced_;
};

}  // namespace velqo
