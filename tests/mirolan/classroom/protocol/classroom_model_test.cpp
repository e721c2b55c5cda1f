/*
 * Checks how a classroom model turns a set of per-role accounts into one ordered list of users,
 * and how it tracks presence, the current speaker and lesson time on top of that list. Most model
 * tests load accounts through SetClassroomInfo, change state by uid, then read it back through
 * getters or a list filled by CopyUserList. The list tests at the end drive ClassroomUserList
 * directly with AddUser. Throughout, uid 0 stands for nobody: it is refused as an entry and
 * returned when nothing was found or changed.
 */
#include "mirolan/classroom/protocol/classroom_model.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace velqo {
namespace {

using AgoraUser = ClassroomAllAgoraUser::AgoraUser;

// The part of a list entry that comes from the classroom info. Online, speaker and channel state
// are left out, so roster comparisons don't depend on them.
struct Entry {
    uint32_t uid;
    std::string name;
    int role;
};

// Flattens the model's list into plain values that can be compared in one step. CopyUserList has
// to succeed even when the classroom has no members, since the "nobody" case also comes through
// here.
std::vector<Entry> Roster(const ClassroomModel& model)
{
    ClassroomUserList list;
    EXPECT_TRUE(model.CopyUserList(list));
    std::vector<Entry> entries;
    // First only rewinds the cursor; the Next call that follows still yields the first entry, so
    // nobody is skipped.
    list.First();
    for (ClassroomUser* user = list.Next(); user != nullptr; user = list.Next())
        entries.push_back({user->uid, user->name, user->role});
    return entries;
}

// EXPECT_EQ on two vectors of Entry needs this. It sits in the same namespace as Entry so that
// argument-dependent lookup finds it from inside the standard library.
bool operator==(const Entry& a, const Entry& b)
{
    return a.uid == b.uid && a.name == b.name && a.role == b.role;
}

// GoogleTest finds this by argument-dependent lookup and uses it to show entries in a failure
// message; without it they would appear as raw bytes.
void PrintTo(const Entry& e, std::ostream* os)
{
    *os << "{" << e.uid << ", " << e.name << ", " << e.role << "}";
}

// Ten members with distinct uids, filling every role the tests look at. The uids don't rise in
// roster order: the parent, 16, is listed before technical, 15, and the qc users, 31 and 32,
// before the ts users, 21 and 22. Sorting by uid would therefore fail the order test. Other tests
// rely on these uids and on the total of ten.
ClassRoomModuleInfo FullClassroom()
{
    ClassRoomModuleInfo info;
    ClassroomAllAgoraUser& users = info.agoraUsers_;
    users.teacher = AgoraUser(10, "老师");
    users.student = AgoraUser(11, "学生");
    users.parent = AgoraUser(16, "家长");
    users.cc = AgoraUser(13, "cc");
    users.cr = AgoraUser(14, "cr");
    users.technical = AgoraUser(15, "tech");
    users.tsUserList = {AgoraUser(21, "ts1"), AgoraUser(22, "ts2")};
    users.qcUserList = {AgoraUser(31, "qc1"), AgoraUser(32, "qc2")};
    info.course_.courseUuid = "course-1";
    return info;
}

TEST(ClassroomModelTest, StartsWithUsableBoardAndScaleValues)
{
    const ClassroomModel model;
    EXPECT_EQ(0, model.GetBoardWidth());
    EXPECT_EQ(0, model.GetBoardHeight());
    EXPECT_EQ(0, model.GetPeerBoardWidth());
    EXPECT_EQ(0, model.GetPeerBoardHeight());
    EXPECT_EQ(1.0f, model.GetScaleX());
    EXPECT_EQ(1.0f, model.GetScaleY());
    EXPECT_FALSE(model.IsStarted());
    EXPECT_FALSE(model.IsFinished());
    EXPECT_FALSE(model.IsDrawAuthorized());
    EXPECT_TRUE(model.IsAutoDelayAllowed());
    EXPECT_EQ(0, model.GetSpeakerUid());
    EXPECT_TRUE(model.GetSpeakerName().isEmpty());
}

TEST(ClassroomModelTest, RosterFollowsTheRoleOrder)
{
    ClassroomModel model;
    model.SetClassroomInfo(FullClassroom());
    // The third value is the role number. The qc and ts users share role 2, so only their position
    // tells the two groups apart.
    const std::vector<Entry> expected = {
        {10, "老师", 0}, {11, "学生", 1}, {13, "cc", 3},  {14, "cr", 4},  {16, "家长", 6},
        {15, "tech", 5}, {31, "qc1", 2},  {32, "qc2", 2}, {21, "ts1", 2}, {22, "ts2", 2},
    };
    EXPECT_EQ(expected, Roster(model));
    EXPECT_EQ(QStringLiteral("course-1"), model.GetCourseUuid());
}

TEST(ClassroomModelTest, RosterSkipsMissingMembersAndRepeats)
{
    struct Case {
        const char* what;
        ClassRoomModuleInfo info;
        std::vector<Entry> expected;
    };
    ClassRoomModuleInfo one_to_one;
    one_to_one.agoraUsers_.teacher = AgoraUser(10, "t");
    one_to_one.agoraUsers_.student = AgoraUser(11, "s");

    // Uid 10 is already listed as teacher and 11 as student, so their staff entries are dropped
    // along with uid 0. Only 40 is added, and the first two keep their original names and roles.
    ClassRoomModuleInfo teacher_also_staff = one_to_one;
    teacher_also_staff.agoraUsers_.qcUserList = {AgoraUser(10, "t as qc"), AgoraUser(0, "nobody")};
    teacher_also_staff.agoraUsers_.tsUserList = {AgoraUser(11, "s as ts"), AgoraUser(40, "ts")};

    // The cc place comes before technical in roster order, so uid 13 stays as cc with role 3.
    ClassRoomModuleInfo staff_twice;
    staff_twice.agoraUsers_.cc = AgoraUser(13, "cc");
    staff_twice.agoraUsers_.technical = AgoraUser(13, "cc as tech");

    const Case cases[] = {
        {"one to one", one_to_one, {{10, "t", 0}, {11, "s", 1}}},
        {"teacher also staff", teacher_also_staff, {{10, "t", 0}, {11, "s", 1}, {40, "ts", 2}}},
        {"staff twice", staff_twice, {{13, "cc", 3}}},
        {"nobody", ClassRoomModuleInfo(), {}},
    };
    for (const Case& c : cases) {
        ClassroomModel model;
        model.SetClassroomInfo(c.info);
        EXPECT_EQ(c.expected, Roster(model)) << c.what;
    }
}

TEST(ClassroomModelTest, LookupsOfUnknownUidsFindNothingAndChangeNothing)
{
    ClassroomModel model;
    model.SetClassroomInfo(FullClassroom());
    ClassroomUser user;
    // Uid 0 is nobody and 99 is not in FullClassroom. The setters must ignore both rather than
    // create an entry, which the roster size of ten confirms after the loop.
    for (const uint32_t uid : {0u, 99u}) {
        EXPECT_FALSE(model.FindUser(uid, user)) << uid;
        EXPECT_EQ(kRoleUnknown, model.GetUserRole(uid)) << uid;
        model.SetUserOnline(uid, true);
        model.SetSpeaker(uid, true);
        model.SetInAvChannel(uid, true);
        EXPECT_FALSE(model.IsOnline(uid)) << uid;
        EXPECT_FALSE(model.IsInAvChannel(uid)) << uid;
    }
    EXPECT_EQ(0, model.CountOnline());
    EXPECT_EQ(0u, model.GetSpeakerUid());
    EXPECT_EQ(10u, Roster(model).size());

    // A known member still has its starting state, so the ignored writes didn't land on another
    // entry.
    EXPECT_TRUE(model.FindUser(14, user));
    EXPECT_EQ("cr", user.name);
    EXPECT_EQ(kOnlineNotSeen, user.onlineState);
    EXPECT_EQ(kSpeakerNone, user.speakerState);
    EXPECT_FALSE(user.inAvChannel);
}

TEST(ClassroomModelTest, PresenceCountsOnlyOnlineEntries)
{
    ClassroomModel model;
    model.SetClassroomInfo(FullClassroom());
    EXPECT_FALSE(model.IsOnline(10));
    model.SetUserOnline(10, true);
    model.SetUserOnline(11, true);
    model.SetUserOnline(31, true);
    model.SetUserOnline(11, false);
    EXPECT_TRUE(model.IsOnline(10));
    EXPECT_FALSE(model.IsOnline(11));
    // Uids 10 and 31 remain online; 11 came online and left again, so it no longer counts.
    EXPECT_EQ(2, model.CountOnline());

    ClassroomUserList list;
    ASSERT_TRUE(model.CopyUserList(list));
    // Someone who left is kOffline, while someone never reported on stays kOnlineNotSeen. Neither
    // counts as online, but the two states must stay distinct.
    EXPECT_EQ(kOffline, list.GetOnlineState(11));
    EXPECT_EQ(kOnlineNotSeen, list.GetOnlineState(21));
    // The four entries with this role are 31, 32, 21 and 22, and only 31 was set online.
    EXPECT_EQ(1, list.CountOnlineByRole(kRoleClassMonitor));
    EXPECT_EQ(4, list.CountByRole(kRoleClassMonitor));

    model.SetInAvChannel(10, true);
    EXPECT_TRUE(model.IsInAvChannel(10));
    model.SetInAvChannel(10, false);
    EXPECT_FALSE(model.IsInAvChannel(10));
}

TEST(ClassroomModelTest, ThereIsOneSpeakerAtATime)
{
    ClassroomModel model;
    model.SetClassroomInfo(FullClassroom());
    // Takes a new copy of the list on each call and returns the speaker states in roster order, so
    // index 0 is uid 10, index 1 is 11 and index 2 is 13.
    auto speaker_states = [&model] {
        std::vector<int> states;
        ClassroomUserList list;
        model.CopyUserList(list);
        list.First();
        for (ClassroomUser* user = list.Next(); user != nullptr; user = list.Next())
            states.push_back(user->speakerState);
        return states;
    };

    model.SetSpeaker(10, true);
    EXPECT_EQ(10u, model.GetSpeakerUid());
    EXPECT_EQ(QStringLiteral("老师"), model.GetSpeakerName());

    model.SetSpeaker(11, true);
    EXPECT_EQ(11u, model.GetSpeakerUid());
    // Making 11 the speaker moves 10 from 1, speaking, to 2, stopped. Members never touched stay
    // at 0.
    EXPECT_EQ((std::vector<int>{2, 1, 0, 0, 0, 0, 0, 0, 0, 0}), speaker_states());

    model.SetSpeaker(11, true);  // again: still the one speaker
    EXPECT_EQ((std::vector<int>{2, 1, 0, 0, 0, 0, 0, 0, 0, 0}), speaker_states());

    // Stopping someone who wasn't speaking still marks that entry 2, but must not take the floor
    // from 11.
    model.SetSpeaker(13, false);
    EXPECT_EQ((std::vector<int>{2, 1, 2, 0, 0, 0, 0, 0, 0, 0}), speaker_states());
    EXPECT_EQ(11u, model.GetSpeakerUid());

    // When the speaker stops, nobody takes over: the uid returns to 0 and the earlier speaker, 10,
    // is not restored.
    model.SetSpeaker(11, false);
    EXPECT_EQ(0u, model.GetSpeakerUid());
    EXPECT_TRUE(model.GetSpeakerName().isEmpty());
}

TEST(ClassroomModelTest, FindTeacherTakesTheFirstTeacher)
{
    ClassroomModel model;
    ClassroomUser teacher;
    EXPECT_FALSE(model.FindTeacher(teacher));
    // The student is added first, so the search has to go by role and not just return the first
    // entry.
    model.AddUser(20, "student", kRoleStudent);
    model.AddUser(21, "first", kRoleTeacher);
    model.AddUser(22, "second", kRoleTeacher);
    ASSERT_TRUE(model.FindTeacher(teacher));
    EXPECT_EQ(21u, teacher.uid);
    EXPECT_EQ("first", teacher.name);
}

TEST(ClassroomModelTest, ElapsedTimeCountsFromTheStart)
{
    ClassroomModel model;
    int64_t now = 1700000000000;
    // The clock captures now by reference, so changing the variable moves the model's time without
    // another SetClock call.
    model.SetClock([&now] { return now; });
    model.SetStartMs(now);
    now += 60000;
    EXPECT_EQ(60000, model.GetElapsedMs());
    EXPECT_EQ(1700000000000, model.GetStartMs());

    model.SetStartMs(now);  // re-based by a record-time message
    now += 250;
    // Elapsed time counts from the latest start only: 250, not 60250.
    EXPECT_EQ(250, model.GetElapsedMs());

    // The real wall clock is the default.
    model.SetClock({});
    // The old start came from the fake clock, so it must be set again before elapsed time means
    // anything on the real one. Time passes between the two reads, hence a range below instead of
    // an exact value.
    model.SetStartMs(model.NowMs());
    const int64_t elapsed = model.GetElapsedMs();
    EXPECT_GE(elapsed, 0);
    EXPECT_LT(elapsed, 5000);
}

TEST(ClassroomModelTest, ExtensionsAddToLengthAndRemainingTime)
{
    ClassroomModel model;
    model.SetLessonSeconds(3600);
    model.SetRemainingSeconds(1780);
    model.AddLessonSeconds(600);
    EXPECT_EQ(4200, model.GetLessonSeconds());
    EXPECT_EQ(2380, model.GetRemainingSeconds());
}

// Extensions altogether stay within a day, and no sum wraps whatever the
// counters hold.
TEST(ClassroomModelTest, ExtensionsAreBoundedAndNeverWrap)
{
    // The three pieces add up to 108000 seconds, more than a day, so the total stops at the cap. A
    // huge request is cut to the cap, not rejected. In the last case 600 more would pass
    // INT32_MAX, and the counter is expected to stay as it was instead of being raised to the
    // maximum.
    struct Case {
        const char* name;
        int lesson;
        std::vector<int> added;
        int expected_total;
    } cases[] = {
        {"a day in pieces", 3600, {36000, 36000, 36000}, 3600 + ClassroomModel::kMaxExtensionSeconds},
        {"one huge request", 3600, {INT32_MAX}, 3600 + ClassroomModel::kMaxExtensionSeconds},
        {"negative requests add nothing", 3600, {-600, INT32_MIN}, 3600},
        {"near the top of the counter", INT32_MAX - 10, {600}, INT32_MAX - 10},
    };
    for (const Case& c : cases) {
        ClassroomModel model;
        model.SetLessonSeconds(c.lesson);
        // Both counters start from the same number, so one expected total serves for both.
        model.SetRemainingSeconds(c.lesson);
        for (int seconds : c.added)
            model.AddLessonSeconds(seconds);
        EXPECT_EQ(model.GetLessonSeconds(), c.expected_total) << c.name;
        EXPECT_EQ(model.GetRemainingSeconds(), c.expected_total) << c.name;
    }
}

TEST(ClassroomUserListTest, AddUserAnswersTheUidItKeeps)
{
    ClassroomUserList list;
    EXPECT_EQ(0u, list.AddUser("zero", 0, 1, 0, 0, false));
    EXPECT_EQ(5u, list.AddUser("five", 5, 1, 1, 2, true));
    // Adding a uid again returns that uid but changes nothing; the checks below still find the
    // name, role and states of the first call.
    EXPECT_EQ(5u, list.AddUser("again", 5, 0, 0, 0, false));
    EXPECT_EQ(1, list.Size());
    ClassroomUser user;
    ASSERT_TRUE(list.FindUser(5, user));
    EXPECT_EQ("five", user.name);
    EXPECT_EQ(1, user.role);
    EXPECT_EQ(1, user.onlineState);
    EXPECT_EQ(2, user.speakerState);
    EXPECT_TRUE(user.inAvChannel);

    // The state setters return the uid they changed, or 0 when there is no such entry.
    EXPECT_EQ(0u, list.SetOnlineState(6, 1));
    EXPECT_EQ(0u, list.SetSpeakerState(0, 1));
    EXPECT_EQ(5u, list.SetSpeakerState(5, 1));
    EXPECT_EQ(5u, list.GetSpeakerUid());
}

TEST(ClassroomUserListTest, RemoveUserKeepsTheOrderOfTheOthers)
{
    ClassroomUserList list;
    for (uint32_t uid = 1; uid <= 4; ++uid)
        list.AddUser("u", uid, 1, 0, 0, false);
    EXPECT_EQ(2u, list.RemoveUser(2));
    // A second removal finds nothing and returns 0, as removing uid 0 does.
    EXPECT_EQ(0u, list.RemoveUser(2));
    EXPECT_EQ(0u, list.RemoveUser(0));
    std::vector<uint32_t> uids;
    list.First();
    for (ClassroomUser* user = list.Next(); user != nullptr; user = list.Next())
        uids.push_back(user->uid);
    EXPECT_EQ((std::vector<uint32_t>{1, 3, 4}), uids);
}

TEST(ClassroomUserListTest, IterationYieldsEveryEntryOnce)
{
    struct Case {
        std::vector<int> roles;
        int role;
        std::vector<uint32_t> by_role;
    };
    // Uids are the position plus one, so roles {0, 2, 1, 2, 2} searched for role 2 give uids 2, 4
    // and 5.
    const Case cases[] = {
        {{}, 2, {}},        {{1}, 1, {1}},       {{0, 2, 1, 2, 2}, 2, {2, 4, 5}}, {{2, 2, 2}, 2, {1, 2, 3}},
        {{0, 1, 3}, 2, {}}, {{2, 0, 0}, 2, {1}},
    };
    for (const Case& c : cases) {
        ClassroomUserList list;
        for (size_t i = 0; i < c.roles.size(); ++i)
            list.AddUser("u", static_cast<uint32_t>(i + 1), c.roles[i], 0, 0, false);

        const ClassroomUser* first = list.First();
        EXPECT_EQ(c.roles.empty() ? 0u : 1u, first == nullptr ? 0u : first->uid);
        std::vector<uint32_t> all;
        // The size limit ends the loop one entry past the expected count, so a cursor that never
        // reaches the end fails the size check instead of hanging the test.
        for (ClassroomUser* user = list.Next(); user != nullptr && all.size() <= c.roles.size();
             user = list.Next())
            all.push_back(user->uid);
        EXPECT_EQ(c.roles.size(), all.size());

        // The cursor is at the end after the loop above, so this call has to rewind it. As with
        // First, the entry it returns is yielded again by the first FindNextByRole.
        const ClassroomUser* first_of_role = list.FindFirstByRole(c.role);
        EXPECT_EQ(c.by_role.empty() ? 0u : c.by_role.front(),
                  first_of_role == nullptr ? 0u : first_of_role->uid);
        std::vector<uint32_t> by_role;
        for (ClassroomUser* user = list.FindNextByRole(c.role);
             user != nullptr && by_role.size() <= c.roles.size(); user = list.FindNextByRole(c.role))
            by_role.push_back(user->uid);
        EXPECT_EQ(c.by_role, by_role);
    }
}

}  // namespace
}  // namespace velqo
