/*
 * Fills the development store with fixed accounts, courses, courseware files and rating tags.
 * Prepare seeds a store once, guarded by a meta flag, but checks the tags and moves the upcoming
 * lesson on every call. The constant uuids let rows refer to each other and let later runs find
 * what an earlier one stored.
 */
#include "tools/devserver/seed_data.h"

#include "tools/devserver/courseware_views.h"
#include "tools/devserver/lesson_access.h"
#include "tools/devserver/page_artwork.h"

#include "libbedrock/md5_file_digest.h"
#include "libbedrock/password_hash.h"
#include "libcomms/role_type.h"

#include <QDir>

#include <algorithm>
#include <stdexcept>

namespace velqo {

namespace {

constexpr char kSeededKey[] = "seeded";
constexpr int kPageCount = 3;
constexpr int64_t kDaySeconds = 24 * 3600;
// Minute 1439 counted from midnight, the latest a lesson may end.
constexpr int kLastMinuteOfDay = 23 * 60 + 59;

const std::vector<SeedAccount> kAccounts = {
    {kRoleTeacher, "13800000001", "teacher123", "王老师", 10001, "a0000000-0000-4000-8000-000000000001"},
    {kRoleStudent, "13900000002", "student123", "李小明", 20001, "a0000000-0000-4000-8000-000000000002"},
    {kRoleClassMonitor, "monitor01", "monitor123", "赵监课", 30001, "a0000000-0000-4000-8000-000000000003"},
    {kRoleCourseAdviser, "adviser01", "adviser123", "钱顾问", 30002, "a0000000-0000-4000-8000-000000000004"},
    {kRoleHeadTeacher, "headteacher01", "head123", "孙班主任", 30003, "a0000000-0000-4000-8000-000000000005"},
    {kRoleTechnicalSupport, "support01", "support123", "周技术", 30004,
     "a0000000-0000-4000-8000-000000000006"},
};

// Six tags a level, one for each box of the rating form, worse to better;
// none repeats.
constexpr int kTagsPerStar = 6;
// Row star - 1 holds the tags of that level, and the column becomes the last digit of the tag's
// uuid. Reordering a row therefore does not change a store that already has those uuids.
const char* const kStarTags[5][kTagsPerStar] = {
    {"迟到早退", "网络卡顿", "讲解不清", "态度敷衍", "准备不足", "拖堂严重"},
    {"互动较少", "节奏偏快", "声音不清", "重点不明", "耐心不够", "板书潦草"},
    {"准时上课", "内容适中", "还需改进", "讲解一般", "互动一般", "课件清楚"},
    {"讲解清楚", "互动积极", "准备充分", "耐心解答", "重点突出", "课堂有序"},
    {"讲解生动", "耐心细致", "收获很大", "幽默风趣", "善于鼓励", "思路清晰"},
};

// Gives an empty text for a role without an account, where AccountOf throws.
const char* Uuid(int role)
{
    for (const SeedAccount& account : kAccounts) {
        if (account.role == role)
            return account.uuid;
    }
    return "";
}

// Everyone but the teacher, in roster order: the student and every staff
// role.
std::vector<MemberRow> SeedMembers()
{
    std::vector<MemberRow> members;
    for (const SeedAccount& account : kAccounts) {
        if (account.role != kRoleTeacher)
            members.push_back(MemberRow{account.uuid, account.role});
    }
    return members;
}

// Takes minutes counted from midnight: 1394 becomes "23:14".
std::string MinuteText(int minute_of_day)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%02d:%02d", minute_of_day / 60, minute_of_day % 60);
    return text;
}

// The exception leaves Prepare before the seeded flag is set, so the next start clears the store
// and seeds again.
void Require(bool done, const std::string& what)
{
    if (!done)
        throw std::runtime_error("cannot " + what);
}

}  // namespace

// Reschedule and TeachersLaunchLink find the upcoming lesson by this constant, so it must match
// the stored row.
const char* const SeedData::kUpcomingCourse = "c0000000-0000-4000-8000-000000000001";
const char* const SeedData::kEndedCourse = "c0000000-0000-4000-8000-000000000002";
const char* const SeedData::kCourseware = "d0000000-0000-4000-8000-000000000001";

const std::vector<SeedAccount>& SeedData::Accounts()
{
    return kAccounts;
}

const SeedAccount& SeedData::AccountOf(int role)
{
    for (const SeedAccount& account : kAccounts) {
        if (account.role == role)
            return account;
    }
    throw std::out_of_range("no seeded account of that role");
}

void SeedData::Prepare(DevStore& store, const DataFolder& folder, const ServerClock& clock)
{
    if (store.Meta(kSeededKey) != "1") {
        store.ClearAll();
        Seed(store, folder, clock);
        // Set last, so that a seeding which threw on the way is not taken for a finished one.
        store.SetMeta(kSeededKey, "1");
    }
    // A data folder seeded when a level had fewer tags gets the rest.
    SeedStarTags(store);
    Reschedule(store, clock);
}

void SeedData::Seed(DevStore& store, const DataFolder& folder, const ServerClock& clock)
{
    // Made once per seeding, so restarts on an already seeded store do not replace it here.
    store.SetMeta("secret", LessonAccessIssuer::NewSecret());
    SeedAccounts(store);
    SeedCourses(store, clock);
    SeedCourseware(store, folder, clock);
}

// The account text goes into one of two fields: roles up to kRoleStudent fill phone, the others
// login_name. The choice rests on the numeric order of the role values.
void SeedData::SeedAccounts(DevStore& store)
{
    for (const SeedAccount& seed : kAccounts) {
        AccountRow account;
        account.uuid = seed.uuid;
        account.role = seed.role;
        (seed.role <= kRoleStudent ? account.phone : account.login_name) = seed.account;
        account.password = seed.password;
        account.name = seed.name;
        account.agora_uid = seed.agora_uid;
        store.AddAccount(account);
    }
}

void SeedData::SeedCourses(DevStore& store, const ServerClock& clock)
{
    CourseRow upcoming;
    upcoming.uuid = kUpcomingCourse;
    upcoming.number = 1;
    upcoming.class_type = "1T1";
    upcoming.subject = "数学";
    upcoming.grade = "五年级";
    upcoming.teacher_uuid = Uuid(kRoleTeacher);
    store.AddCourse(upcoming, SeedMembers());  // scheduled by Reschedule

    // The copy carries over class type, grade and teacher; whatever must differ between the two
    // lessons is overwritten below.
    CourseRow ended = upcoming;
    ended.uuid = kEndedCourse;
    ended.number = 2;
    ended.subject = "英语";
    // The day before the seeding. Reschedule leaves this lesson alone, so its date stays fixed on
    // later starts.
    ended.date = LessonDate(clock.NowSeconds() - kDaySeconds);
    ended.start_time = "09:00";
    ended.end_time = "09:45";
    ended.appraise_uuid = "f0000000-0000-4000-8000-000000000002";
    ended.finished = true;
    store.AddCourse(ended, SeedMembers());
}

// Files come before rows: each digest is read from the saved picture, and the PDF is made from the
// same pictures. A failed drawing or PDF throws before AddCourseware, so no rows are added for it.
void SeedData::SeedCourseware(DevStore& store, const DataFolder& folder, const ServerClock& clock)
{
    const std::string relative = CoursewareFolder(kCourseware);
    const QString dir = QString::fromStdString(folder.Files() + "/" + relative);
    Require(QDir().mkpath(dir), "make " + dir.toStdString());
    std::vector<PageRow> pages;
    QStringList page_files;
    for (int number = 1; number <= kPageCount; ++number) {
        const std::string name = "page_" + std::to_string(number) + ".png";
        const QString path = dir + "/" + QString::fromStdString(name);
        Require(PageArtwork::DrawPage(number, kPageCount, path), "draw " + name);
        page_files << path;
        // The page number is the last digit of the uuid, which keeps its length only up to nine
        // pages. The row holds the path relative to the files folder, while drawing and hashing
        // use the full one.
        pages.push_back(PageRow{"e0000000-0000-4000-8000-00000000000" + std::to_string(number), kCourseware,
                                number, relative + "/" + name, Md5FileDigest().FileDigest(path.toStdString()),
                                PageArtwork::kWidth, PageArtwork::kHeight, name});
    }
    Require(PageArtwork::WritePdf(page_files, dir + "/sample.pdf"), "write sample.pdf");
    CoursewareRow courseware;
    courseware.uuid = kCourseware;
    courseware.teacher_uuid = Uuid(kRoleTeacher);
    courseware.name = "示例课件.pdf";
    courseware.file = relative + "/sample.pdf";
    courseware.page_num = kPageCount;
    courseware.conver_status = 1;
    courseware.update_time = static_cast<uint64_t>(clock.NowSeconds());
    store.AddCourseware(courseware, pages);
}

void SeedData::SeedStarTags(DevStore& store)
{
    for (int star = 1; star <= 5; ++star) {
        const std::vector<StarTagRow> kept = store.StarTags(star);
        for (int k = 0; k < kTagsPerStar; ++k) {
            // The uuid ends in level and column, so level 3, column 4 ends in 34. Both must stay
            // single digits.
            const std::string uuid =
                "b0000000-0000-4000-8000-0000000000" + std::to_string(star) + std::to_string(k);
            // Matching by uuid makes repeated runs add only what is absent; a stored tag keeps its
            // text.
            const bool there = std::any_of(kept.begin(), kept.end(),
                                           [&uuid](const StarTagRow& tag) { return tag.uuid == uuid; });
            if (!there)
                store.AddStarTag(StarTagRow{uuid, star, kStarTags[star - 1][k]});
        }
    }
}

// A lesson cannot run past midnight (the client reads times of one day), so
// late in the day it is moved back to end at 23:59 and is already under way.
void SeedData::Reschedule(DevStore& store, const ServerClock& clock)
{
    // Goes to the next whole minute before adding the lead: 10:00:20 gives 10:04:00, so at least
    // kLeadMinutes remain.
    const int64_t start = (clock.NowSeconds() / 60 + 1 + kLeadMinutes) * 60;
    const std::string clock_text = LessonClock(start);
    // Reads hours and minutes from fixed places in the text: "10:04" becomes 604.
    const int start_minute = std::stoi(clock_text.substr(0, 2)) * 60 + std::stoi(clock_text.substr(3, 2));
    // The latest start is 1439 - 45 = 1394, or 23:14. A start of 23:30 is moved back to that,
    // while 10:04 stays and ends at 10:49.
    const int first = std::min(start_minute, kLastMinuteOfDay - kLessonMinutes);
    // The date is taken from start rather than from now: at 23:58 the start is 00:02, which
    // belongs to the next day.
    store.SetSchedule(kUpcomingCourse, LessonDate(start), MinuteText(first),
                      MinuteText(first + kLessonMinutes));
    // A lesson marked finished in an earlier run has to be open again after it is moved.
    store.SetFinished(kUpcomingCourse, false);
}

std::string SeedData::TeachersLaunchLink(int64_t stamp)
{
    const SeedAccount& teacher = AccountOf(kRoleTeacher);
    // The same text goes into the hash and into the link, so the hash matches the stamp sent with
    // it.
    const std::string text = std::to_string(stamp);
    return std::string("mirolan://courseUuid=") + kUpcomingCourse + "&user=" + teacher.account +
           "&userPwd=" + CryptPassword(teacher.account, teacher.password, text) + "&timestemp=" + text;
}

}  // namespace velqo
