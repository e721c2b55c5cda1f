/*
 * Answers whether a member is in a lesson from two sets of course and account pairs and a count of
 * heartbeat connections per account, all under one mutex. Pairs are only ever added, so entering
 * again after finishing does not bring a member back.
 */
#include "tools/devserver/lesson_attendance.h"

namespace velqo {

void LessonAttendance::Entered(const std::string& course_uuid, const std::string& account_uuid)
{
    std::lock_guard<std::mutex> guard(mutex_);
    entered_.emplace(course_uuid, account_uuid);
}

void LessonAttendance::FinishedFor(const std::string& course_uuid, const std::string& account_uuid)
{
    std::lock_guard<std::mutex> guard(mutex_);
    finished_.emplace(course_uuid, account_uuid);
}

bool LessonAttendance::HasFinished(const std::string& course_uuid, const std::string& account_uuid) const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return finished_.count({course_uuid, account_uuid}) != 0;
}

bool LessonAttendance::InLesson(const std::string& course_uuid, const std::string& account_uuid) const
{
    std::lock_guard<std::mutex> guard(mutex_);
    const Seat seat{course_uuid, account_uuid};
    // Heartbeats are counted by account, not by course, so one connection serves each lesson the
    // account has entered.
    const auto beating = beating_.find(account_uuid);
    return entered_.count(seat) != 0 && finished_.count(seat) == 0 && beating != beating_.end() &&
           beating->second > 0;
}

void LessonAttendance::Beating(const std::string& account_uuid)
{
    std::lock_guard<std::mutex> guard(mutex_);
    ++beating_[account_uuid];
}

void LessonAttendance::Stopped(const std::string& account_uuid)
{
    std::lock_guard<std::mutex> guard(mutex_);
    const auto found = beating_.find(account_uuid);
    // With two connections up, the first stop leaves 1 and the member stays; the second erases the
    // entry. A stop without an entry changes nothing.
    if (found != beating_.end() && --found->second <= 0)
        beating_.erase(found);
}

}  // namespace velqo
