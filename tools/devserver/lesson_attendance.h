#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace velqo {

// Who is in which lesson, as far as the backend can tell: a member who
// entered it and whose client still keeps the heartbeat channel. A member
// who finished a lesson for itself alone stays out of it. Kept for one run
// of the server; handlers and the heartbeat thread call it freely.
class LessonAttendance {
public:
    void Entered(const std::string& course_uuid, const std::string& account_uuid);
    // The member ended the lesson for itself; the others go on.
    void FinishedFor(const std::string& course_uuid, const std::string& account_uuid);
    bool HasFinished(const std::string& course_uuid, const std::string& account_uuid) const;
    bool InLesson(const std::string& course_uuid, const std::string& account_uuid) const;

    // A heartbeat connection of the account came up or went.
    void Beating(const std::string& account_uuid);
    void Stopped(const std::string& account_uuid);

private:
    using Seat = std::pair<std::string, std::string>;  // course, account

    mutable std::mutex mutex_;
    std::set<Seat> entered_;
    std::set<Seat> finished_;
    std::map<std::string, int> beating_;
};

}  // namespace velqo
