#pragma once

#include "tools/devserver/dev_store.h"
#include "tools/devserver/server_clock.h"
#include "tools/devserver/server_context.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velqo {

// One seeded account; README lists the same.
struct SeedAccount {
    int role;
    const char* account;  // phone (teacher, student) or login name (staff)
    const char* password;
    const char* name;
    uint32_t agora_uid;
    const char* uuid;
};

// The data a fresh data folder starts with: a teacher and a student, one
// account per staff role, a one-to-one course of the teacher and the student
// that starts a few minutes after the server starts and one that has ended,
// a courseware of three page pictures and a PDF, and the rating tags.
class SeedData {
public:
    static const std::vector<SeedAccount>& Accounts();
    // The seeded account of a role; std::out_of_range when there is none.
    static const SeedAccount& AccountOf(int role);
    static const char* const kUpcomingCourse;
    static const char* const kEndedCourse;
    static const char* const kCourseware;
    // Minutes from the server's start to the upcoming lesson's start, and
    // the lesson's length.
    static constexpr int kLeadMinutes = 3;
    static constexpr int kLessonMinutes = 45;

    // Seeds an unseeded store (anything a failed earlier seeding left is
    // cleared first), then puts the upcoming lesson a few minutes ahead of
    // now: every start of the server has a lesson to enter at once.
    static void Prepare(DevStore& store, const DataFolder& folder, const ServerClock& clock);

    // A launch link of the seeded teacher into the upcoming lesson, its
    // password hashed with stamp (seconds since 1970) as a login sends it.
    static std::string TeachersLaunchLink(int64_t stamp);

private:
    static void Seed(DevStore& store, const DataFolder& folder, const ServerClock& clock);
    static void SeedAccounts(DevStore& store);
    static void SeedCourses(DevStore& store, const ServerClock& clock);
    static void SeedCourseware(DevStore& store, const DataFolder& folder, const ServerClock& clock);
    static void SeedStarTags(DevStore& store);
    static void Reschedule(DevStore& store, const ServerClock& clock);
};

}  // namespace velqo
