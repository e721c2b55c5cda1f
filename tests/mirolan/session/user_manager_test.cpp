/*
 * Exercises the process-wide session store through its singleton: replies from the backend go in
 * through the setters, and the getters show what was kept, merged, replaced or refused. The store
 * outlives a single test, so a test first writes the state it is about to read, and where other
 * entries may be present it looks for its own or counts from a size taken before. The fixture puts
 * the role back after each test. The later cases cover the heartbeat signals, a reload that goes
 * through the backend, and several threads reading and writing at once.
 */
#include "mirolan/session/user_manager.h"

#include "tests/mirolan/backend/backend_test_support.h"

#include "libcomms/role_type.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <utility>

namespace velqo::test {
namespace {

UserManager* Session()
{
    return UserManager::GetInstance();
}

// Fills a new object at each call, so a test calls it again after a write instead of relying on an
// earlier result.
ClassRoomModuleInfo Classroom()
{
    ClassRoomModuleInfo classroom;
    Session()->GetClassRoomModuleInfo(classroom);
    return classroom;
}

// The token is derived from the phone: "13800000009" gives "tok-13800000009", so the stored token
// tells which reply was kept. hasError stays at its default; a test that needs a refused reply
// sets it.
LoginResponse LoginReply(const std::string& phone, const std::string& login_name)
{
    LoginResponse reply;
    reply.data.token = "tok-" + phone;
    reply.data.userName = "张老师";
    reply.data.phone = phone;
    reply.data.loginName = login_name;
    reply.data.agoraUid = 1001;
    reply.data.isFirst = true;
    reply.data.registerIMFlag = false;
    return reply;
}

class UserManagerTest : public BackendTest {
protected:
    // Notes the role before the test body changes it. TearDown writes it back, because the next
    // test works on the same store.
    void SetUp() override { role_ = Session()->GetRole(); }
    void TearDown() override
    {
        Session()->SetRole(role_);
        BackendTest::TearDown();
    }

private:
    int role_ = -1;
};

TEST_F(UserManagerTest, IsTheFacadesSessionStore)
{
    // The cast yields the address of the SessionStore part, which is what the facade hands out;
    // both sides then have the same pointer type.
    EXPECT_EQ(SessionStore::Instance(), static_cast<SessionStore*>(Session()));
}

TEST_F(UserManagerTest, RoleNamesAndUserMarks)
{
    // Phone and login name differ on purpose, so the mark shows which of the two was used for a
    // role.
    Session()->SetUserInfo(LoginReply("13800000009", "staff09"));
    struct Row {
        int role;
        const char* name;
        const char* mark;
    };
    // Roles 0 and 1 are marked by the phone and 2 to 4 by the login name. Role 5 has a name but no
    // mark, and -1 and 6 have neither.
    const Row rows[] = {{-1, "", ""},
                        {0, "teacher", "13800000009"},
                        {1, "student", "13800000009"},
                        {2, "monitor", "staff09"},
                        {3, "cc", "staff09"},
                        {4, "cr", "staff09"},
                        {5, "ta", ""},
                        {6, "", ""}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.role);
        Session()->SetRole(row.role);
        // Also holds for -1 and 6: the store keeps a role it has no name for instead of correcting
        // it.
        EXPECT_EQ(Session()->GetRole(), row.role);
        // The name depends on the argument alone, while the mark below depends on the stored role
        // and the stored user.
        EXPECT_EQ(UserManager::GetRoleName(row.role), QString::fromUtf8(row.name));
        EXPECT_EQ(Session()->GetUserMark(), QString::fromUtf8(row.mark));
    }
}

TEST_F(UserManagerTest, KeepsTheUserOfALoginReply)
{
    Session()->SetUserInfo(LoginReply("13800000009", "staff09"));
    UserInfo user;
    EXPECT_TRUE(Session()->GetUserInfo(user));
    EXPECT_EQ(user.token_, "tok-13800000009");
    EXPECT_EQ(user.userName_, "张老师");
    EXPECT_EQ(user.login_name_, "staff09");
    EXPECT_EQ(user.agoraUid_, 1001u);
    EXPECT_TRUE(user.isFirst_);
    // The false flag arrives as a string holding one zero byte. The length is given explicitly
    // because converting the literal "\0" to a string would stop at the zero and give an empty
    // one.
    EXPECT_EQ(user.registerIMFlag_, std::string(1, '\0'));
    EXPECT_EQ(Session()->GetToken(), "tok-13800000009");
    EXPECT_EQ(Session()->GetAgoraUid(), 1001u);
}

TEST_F(UserManagerTest, WritersIgnoreRepliesWithAnError)
{
    Session()->SetUserInfo(LoginReply("13800000009", "staff09"));
    // The lambda is called on the spot, so the reply goes in as a temporary and no half-used
    // variable stays in the test.
    Session()->SetCoursewareList([] {
        CoursewareListResponse reply;
        reply.data.resize(2);
        reply.data[0].coursewareUuid = "keep-a";
        reply.data[1].coursewareUuid = "keep-b";
        return reply;
    }());
    Session()->SetClassRoomModuleInfo([] {
        EnterCourseRoomResponse reply;
        reply.data.commChannelId = "av-keep";
        return reply;
    }());

    // Each refused reply would leave a trace if it were stored: another token, another channel, an
    // empty list that drops both coursewares, a page for "keep-a", or the tag "err-tag".
    LoginResponse login = LoginReply("000", "intruder");
    login.hasError = true;
    Session()->SetUserInfo(login);
    EnterCourseRoomResponse enter;
    enter.hasError = true;
    enter.data.commChannelId = "av-other";
    Session()->SetClassRoomModuleInfo(enter);
    CoursewareListResponse list;
    list.hasError = true;
    Session()->SetCoursewareList(list);
    DeleteCoursewareResponse deleted;
    deleted.hasError = true;
    Session()->ClearCoursewareList(deleted);
    CoursewareImgListResponse images;
    images.hasError = true;
    images.data.resize(1);
    images.data[0].coursewareUuid = "keep-a";
    Session()->SetCoursewareImages(images);
    StarCommentResponse tags;
    tags.hasError = true;
    tags.data.push_back({"err-tag", "x"});
    Session()->SetStarCommentList(tags);

    EXPECT_EQ(Session()->GetToken(), "tok-13800000009");
    EXPECT_EQ(Classroom().commChannelId_, "av-keep");
    std::vector<Courseware> coursewares;
    Session()->GetCoursewareList(coursewares);
    ASSERT_EQ(coursewares.size(), 2u);
    EXPECT_TRUE(coursewares[0].coursewareImages.empty());
    std::vector<UserManager::StarTag> stored_tags;
    Session()->GetStarCommentList(stored_tags);
    // The tag list may hold entries from elsewhere, so only the absence of the refused tag is
    // checked, not the size.
    for (const auto& tag : stored_tags)
        EXPECT_NE(tag.classAppraiseStarUuid, "err-tag");
}

// A one-to-one course item with the given students, as the home page hands
// it to the store.
std::string CourseJson(const std::string& class_kind_keys)
{
    // The caller's keys go in last, right before the closing brace, so they must come without a
    // trailing comma. They decide how the student is given: as plain keys or as a studentList.
    return R"({"courseUuid":"c-rule","courseDate":"2024-05-01","startTime":"09:00","endTime":"09:45",)"
           R"("subject":"数学","teacherName":"李","courseType":1,"grade":"三年级",)" +
           class_kind_keys + "}";
}

TEST_F(UserManagerTest, OnlyAOneToOneCourseWithOneStudentTakesTheUidsOver)
{
    Session()->SetRole(kRoleStudent);
    // All uids differ from each other and from the student id 5 in the course text, so a value in
    // the wrong field would show.
    ClassroomAllAgoraUid::Data uids;
    uids.teaAgoraUid = 11;
    uids.stuAgoraUid = 22;
    uids.patAgoraUid = 33;
    uids.tsAgoraUidList = {44};
    struct Row {
        const char* keys;
        bool takes_over;
    };
    // The form of the item decides, not only the number of students: plain student keys make a
    // one-to-one course, while a studentList does not, even with a single entry.
    const Row rows[] = {
        {R"("channelStudentId":5,"studentName":"小明")", true},
        {R"("studentList":[{"channelStudentId":5,"studentName":"甲"},{"channelStudentId":6,"studentName":"乙"}])",
         false},
        {R"("studentList":[{"channelStudentId":5,"studentName":"甲"}])", false},  // "1Tn" with one student
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.keys);
        // The course has to be stored before the uids, because they are written into the course
        // held at that moment. Storing it anew for each row also brings the id back to 5 after the
        // first row turned it into 22.
        Session()->SetCourseInfo(CourseJson(row.keys));
        Session()->SetAllAgoraUid(uids);
        const ClassRoomModuleInfo classroom = Classroom();
        // The uid set itself is kept for every kind of course; only the copy into the course's own
        // fields depends on the row.
        EXPECT_EQ(classroom.agoraUids_.teaAgoraUid, 11u);
        EXPECT_EQ(classroom.agoraUids_.tsAgoraUidList, std::vector<uint32_t>{44});
        ASSERT_FALSE(classroom.course_.studentList.empty());
        EXPECT_EQ(classroom.course_.studentList.front().channelStudentId, row.takes_over ? 22u : 5u);
        if (row.takes_over) {
            EXPECT_EQ(classroom.course_.channelTeacherId, 11u);
            EXPECT_EQ(classroom.course_.channelPatriarchId, 33u);
        }
    }
}

TEST_F(UserManagerTest, OneToOneMeansExactly1T1AndOneStudent)
{
    struct Row {
        const char* kind;
        std::size_t students;
        bool one_to_one;
    };
    // The type is compared as a whole, so neither the longer "1T1x" nor the shorter "1T" passes.
    // With the right type, none or two students still fail.
    const Row rows[] = {{"1T1", 1, true}, {"1T1", 2, false}, {"1T1", 0, false}, {"1T1x", 1, false},
                        {"1T", 1, false}, {"1Tn", 1, false}, {"", 1, false}};
    for (const Row& row : rows) {
        Course course;
        course.classType = row.kind;
        course.studentList.resize(row.students);
        EXPECT_EQ(UserManager::TakesRoleUids(course), row.one_to_one) << row.kind << " " << row.students;
    }
}

TEST_F(UserManagerTest, MemberListsAreReplacedNotAppended)
{
    ClassroomAllAgoraUser first;
    first.teacher = {1, "T"};
    // The uid lists are derived from these members: 91 and 92 end up in tsAgoraUidList, while the
    // names stay with agoraUsers_.
    first.tsUserList = {{91, "ts-a"}, {92, "ts-b"}};
    first.qcUserList = {{81, "qc-a"}};
    ClassroomAllAgoraUser second;
    second.teacher = {2, "T2"};
    second.tsUserList = {{93, "ts-c"}};
    Session()->SetAllAgoraUserInfo(first);
    // Stores the same members a second time. A store that appended would now hold 91, 92, 91, 92.
    Session()->SetAllAgoraUserInfo(first);
    EXPECT_EQ(Classroom().agoraUids_.tsAgoraUidList, (std::vector<uint32_t>{91, 92}));
    Session()->SetAllAgoraUserInfo(second);
    const ClassRoomModuleInfo classroom = Classroom();
    EXPECT_EQ(classroom.agoraUids_.teaAgoraUid, 2u);
    EXPECT_EQ(classroom.agoraUids_.tsAgoraUidList, std::vector<uint32_t>{93});
    // The second set has no qc users, and this empty list must replace the earlier 81 as well.
    EXPECT_TRUE(classroom.agoraUids_.qcAgoraUidList.empty());
    EXPECT_EQ(classroom.agoraUsers_.teacher.name, "T2");
}

TEST_F(UserManagerTest, CourseInfoThatIsNoCourseChangesNothing)
{
    Session()->SetRole(kRoleTeacher);
    // For a teacher the user name of the login, "张老师", takes the place of "李" from the course
    // text.
    Session()->SetUserInfo(LoginReply("13800000009", ""));
    Session()->SetCourseInfo(CourseJson(R"("channelStudentId":5,"studentName":"小明")"));
    ClassRoomModuleInfo classroom = Classroom();
    EXPECT_EQ(classroom.course_.courseUuid, "c-rule");
    EXPECT_EQ(classroom.course_.teacherName, "张老师");  // a teacher's own name
    EXPECT_EQ(classroom.course_.subject, "数学");

    // Covers empty text, text that is no JSON, an array, an object without a course, a course
    // wrapped in an array and an object cut off in the middle. Each is refused as a whole, so uuid
    // and subject both stay.
    for (const char* text : {"", "not json", "[]", "{}", "[{\"courseUuid\":\"x\"}]", "{\"courseUuid\":"}) {
        SCOPED_TRACE(text);
        Session()->SetCourseInfo(text);
        EXPECT_EQ(Classroom().course_.courseUuid, "c-rule");
        EXPECT_EQ(Classroom().course_.subject, "数学");
    }
    // An empty uuid is ignored too, while the non-empty one below replaces the stored uuid.
    Session()->SetCourseUuid("");
    EXPECT_EQ(Classroom().course_.courseUuid, "c-rule");
    Session()->SetCourseUuid("c-next");
    EXPECT_EQ(Classroom().course_.courseUuid, "c-next");
}

TEST_F(UserManagerTest, CoursewaresAndTheirPages)
{
    CoursewareListResponse list;
    list.data.resize(2);
    list.data[0].coursewareUuid = "cw-a";
    list.data[0].coursewareUrl = "http://h/a.pdf";
    list.data[1].coursewareUuid = "cw-b";
    // Replaces the whole list, so coursewares stored earlier do not count towards the total of 3
    // at the end.
    Session()->SetCoursewareList(list);

    CoursewareImgListResponse pages;
    // Pages are attached by their courseware uuid. Two equal pages stay two pages.
    pages.data.assign(2, CoursewareImage("p", "cw-b", "http://h/b1.png", 10, 10, "m", "1.png"));
    Session()->SetCoursewareImages(pages);
    // No listed courseware has this uuid, so the store adds an entry for it: two listed and one
    // added give 3.
    pages.data.assign(1, CoursewareImage("p", "cw-new", "http://h/n1.png", 10, 10, "m", "1.png"));
    Session()->SetCoursewareImages(pages);
    // A reply without pages leaves the pages and the list as they are.
    Session()->SetCoursewareImages(CoursewareImgListResponse());

    Courseware found;
    EXPECT_FALSE(Session()->GetCourseware("", found));
    // "cw-" is the start of every stored uuid, so this fails only if the lookup compares the whole
    // string. A miss leaves the caller's object untouched.
    EXPECT_FALSE(Session()->GetCourseware("cw-", found));
    EXPECT_TRUE(found.coursewareUuid.empty());
    ASSERT_TRUE(Session()->GetCourseware("cw-b", found));
    EXPECT_EQ(found.coursewareImages.size(), 2u);
    ASSERT_TRUE(Session()->GetCourseware("cw-new", found));
    EXPECT_EQ(found.coursewareImages.size(), 1u);
    ASSERT_TRUE(Session()->GetCoursewareByUrl("http://h/a.pdf", found));
    EXPECT_EQ(found.coursewareUuid, "cw-a");
    EXPECT_FALSE(Session()->GetCoursewareByUrl("http://h/none.pdf", found));

    std::vector<Courseware> all;
    Session()->GetCoursewareList(all);
    EXPECT_EQ(all.size(), 3u);
}

TEST_F(UserManagerTest, CourseListMergesByCourse)
{
    CourseListResponse reply;
    reply.data.list.resize(2);
    reply.data.list[0].courseUuid = "merge-a";
    reply.data.list[0].subject = "语文";
    reply.data.list[1].courseUuid = "merge-b";
    Session()->SetCourseList(reply);
    // The second reply names only "merge-a". Its subject is updated in place, and "merge-b", which
    // is absent from the reply, stays in the store.
    reply.data.list.resize(1);
    reply.data.list[0].subject = "数学";
    Session()->SetCourseList(reply);
    std::vector<UserManager::CourseItem> courses;
    Session()->GetCourseList(courses);
    // Counts the one course instead of the whole list, which may hold courses from elsewhere.
    int a = 0;
    for (const auto& course : courses) {
        if (course.courseUuid == "merge-a") {
            ++a;
            EXPECT_EQ(course.subject, "数学");
        }
    }
    EXPECT_EQ(a, 1);

    // Handed over whole: the same merge, a course twice in one reply taking
    // its last state.
    CourseListResponse moved;
    // Three items name two courses: "merge-b" is known and "merge-c" is new but listed twice. The
    // list therefore grows by one, and "merge-c" ends with its later subject.
    moved.data.list.resize(3);
    moved.data.list[0].courseUuid = "merge-b";
    moved.data.list[0].subject = "英语";
    moved.data.list[1].courseUuid = "merge-c";
    moved.data.list[1].subject = "物理";
    moved.data.list[2].courseUuid = "merge-c";
    moved.data.list[2].subject = "化学";
    const size_t before = courses.size();
    Session()->SetCourseList(std::move(moved));
    Session()->GetCourseList(courses);
    ASSERT_EQ(courses.size(), before + 1);
    std::map<std::string, std::string> subjects;
    for (const auto& course : courses)
        subjects[course.courseUuid] = course.subject;
    EXPECT_EQ(subjects["merge-a"], "数学");
    EXPECT_EQ(subjects["merge-b"], "英语");
    EXPECT_EQ(subjects["merge-c"], "化学");
    // A new course goes to the end of the list; known ones are not moved there.
    EXPECT_EQ(courses.back().courseUuid, "merge-c");
}

TEST_F(UserManagerTest, HeartbeatSignals)
{
    // Both spies are connected before the calls, since a spy records only what is emitted after it
    // was created. The counts are read straight afterwards, so the signals must be emitted during
    // the calls.
    QSignalSpy start(Session(), &UserManager::SigStartHeartBeat);
    QSignalSpy state(Session(), &UserManager::SigHeartBeatState);
    Session()->StartHeartBeat();
    Session()->OnHeartBeatRet(3);
    EXPECT_EQ(start.count(), 1);
    ASSERT_EQ(state.count(), 1);
    EXPECT_EQ(state[0][0].toUInt(), 3u);
}

TEST_F(UserManagerTest, RefreshListAsyncReloadsTheCoursewaresOnAWorker)
{
    LogInAs(kRoleTeacher);
    // Empties the list first, so the coursewares found at the end must come from the reload.
    Session()->SetCoursewareList(CoursewareListResponse());
    // Listens before anything is asked for, so that the reply cannot be missed.
    Received<CoursewareListResponse> listed(&BackendServer::SigReqCoursewareListRet);
    Session()->RefreshListAsync(0);
    // Gives an unwanted reply time to arrive before the count of 0 is checked: the value 0 must
    // not reload the coursewares, while 1 must.
    Settle();
    EXPECT_EQ(listed.Count(), 0);
    Session()->RefreshListAsync(1);
    ASSERT_TRUE(listed.WaitFor(1));
    std::vector<Courseware> coursewares;
    Session()->GetCoursewareList(coursewares);
    EXPECT_FALSE(coursewares.empty());
}

TEST_F(UserManagerTest, ReadersAndWritersOnManyThreads)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The thread number is captured by value, because the loop variable changes while the
        // thread runs.
        threads.emplace_back([t] {
            for (int i = 0; i < 500; ++i) {
                LoginResponse reply;
                reply.data.token = "tok-" + std::to_string(t);
                reply.data.agoraUid = static_cast<uint32_t>(t);
                Session()->SetUserInfo(reply);
                ClassroomAllAgoraUser users;
                // Writer t stores t + 1 entries that all carry uid t: writer 2 stores three
                // entries with uid 2. First entry and size together therefore show whether a list
                // is whole.
                users.tsUserList.assign(static_cast<std::size_t>(t + 1), {static_cast<uint32_t>(t), "ts"});
                Session()->SetAllAgoraUserInfo(users);
                // Another thread may have written since, so the checks compare the fields of one
                // result with each other and not with this thread's t.
                UserInfo user;
                Session()->GetUserInfo(user);
                ClassRoomModuleInfo classroom;
                Session()->GetClassRoomModuleInfo(classroom);
                // Each write is whole: a list never mixes two writers.
                const auto& list = classroom.agoraUids_.tsAgoraUidList;
                // Guards front() below. A failure returns from the lambda only, so this thread
                // stops and the others run on.
                ASSERT_FALSE(list.empty());
                EXPECT_EQ(list.size(), static_cast<std::size_t>(list.front() + 1));
                EXPECT_EQ(user.token_, "tok-" + std::to_string(user.agoraUid_));
            }
        });
    }
    // Every thread must be joined before the vector goes away, because destroying a joinable
    // std::thread ends the program.
    for (std::thread& thread : threads)
        thread.join();
}

}  // namespace
}  // namespace velqo::test
