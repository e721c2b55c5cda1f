// The facade's calls against devserver: what each sends (as the server kept
// it), what its reply leaves in the session store and which signal carries
// it, on the test thread and on worker threads.

#include "mirolan/backend/forwarding_callback.h"
#include "mirolan/backend/http_connection_callback2.h"
#include "mirolan/backend/response_callback_registry.h"
#include "mirolan/session/user_manager.h"

#include "tests/mirolan/backend/backend_test_support.h"
#include "tests/support/test_environment.h"

#include "libbedrock/path_helpers.h"
#include "libcomms/http_method_connects.h"
#include "libcomms/role_type.h"
#include "libcomms/upload_courseware_connect_ex.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace velqo::test {
namespace {

const std::string kCourse = SeedData::kUpcomingCourse;
const std::string kEnded = SeedData::kEndedCourse;
const std::string kCourseware = SeedData::kCourseware;

BackendServer* Facade()
{
    return BackendServer::GetInstance();
}

UserManager* Session()
{
    return UserManager::GetInstance();
}

// Gives the state at the moment of the call. A test that wants to see a later change has to call
// it again, and one that compares before with after keeps the earlier result.
ClassRoomModuleInfo Classroom()
{
    ClassRoomModuleInfo classroom;
    Session()->GetClassRoomModuleInfo(classroom);
    return classroom;
}

// Replaces the session's token, keeping the rest of the user.
void UseToken(const std::string& token)
{
    // Builds a login reply by hand, because the store takes its user from one. Name and uid are
    // carried over from the stored user; a test that depends on another field of the reply has to
    // copy it here too.
    LoginResponse reply;
    UserInfo user;
    Session()->GetUserInfo(user);
    reply.data.token = token;
    reply.data.userName = user.userName_;
    reply.data.agoraUid = user.agoraUid_;
    Session()->SetUserInfo(reply);
}

using BackendServerTest = BackendTest;

// Entering takes two steps: the room is asked for first, and the members after a good reply. The
// enter signal must wait until the members are stored, so that a classroom opened by it finds them
// there.
TEST_F(BackendServerTest, EnteringACourseStoresItsMembersBeforeTheClassroomHearsOfIt)
{
    LogInAs(kRoleTeacher);
    std::vector<std::string> order;
    uint32_t student_uid_seen = 0;
    // Declared after the variables that the lambdas use, so it is destroyed before them and takes
    // the connections with it. As the receiver it also brings signals raised on a worker thread
    // over to the test thread.
    QObject context;
    QObject::connect(Facade(), &BackendServer::SigReqAllAgoraUserInfoRet, &context,
                     [&](const AllAgoraUserInfoResponse&) { order.push_back("members"); });
    QObject::connect(Facade(), &BackendServer::SigReqEnterCourseRoomRet, &context,
                     [&](const EnterCourseRoomResponse& reply) {
                         order.push_back(reply.hasError ? "enter error" : "enter");
                         student_uid_seen = Classroom().agoraUsers_.student.agoraUid;
                     });
    // With true as the last argument the call returns before its replies are in, so the test has
    // to wait. The tests that pass false check the outcome right after the call.
    ASSERT_TRUE(Facade()->ReqEnterCourseRoom(kCourse, 3, true));
    ASSERT_TRUE(WaitUntil([&] { return order.size() == 2; }, 15000));
    EXPECT_EQ(order, (std::vector<std::string>{"members", "enter"}));
    // This uid was read inside the enter handler. Reading the store at this point instead would
    // not prove that the members were there when the signal came.
    EXPECT_EQ(student_uid_seen, Seeded(kRoleStudent).agora_uid);

    const ClassRoomModuleInfo classroom = Classroom();
    EXPECT_EQ(classroom.course_.courseUuid, kCourse);
    // The 3 given to ReqEnterCourseRoom is kept as the flag, and the two channel ids are the
    // course uuid behind "av-" and "sig-".
    EXPECT_EQ(classroom.classRoomFlag_, 3);
    EXPECT_EQ(classroom.commChannelId_, "av-" + kCourse);
    EXPECT_EQ(classroom.signallingChannelId_, "sig-" + kCourse);
    EXPECT_FALSE(classroom.signalingKey_.empty());
    EXPECT_EQ(classroom.agoraUsers_.teacher.agoraUid, Seeded(kRoleTeacher).agora_uid);
    EXPECT_EQ(classroom.agoraUids_.teaAgoraUid, Seeded(kRoleTeacher).agora_uid);
}

TEST_F(BackendServerTest, AnEnterRoomErrorAsksForNoMembers)
{
    LogInAs(kRoleTeacher);
    // Requests made earlier may already be in this count, so the test compares it with a second
    // reading instead of with zero.
    const int members_before = RequestsTo("/api/course/members");
    Received<EnterCourseRoomResponse> entered(&BackendServer::SigReqEnterCourseRoomRet);
    Received<AllAgoraUserInfoResponse> members(&BackendServer::SigReqAllAgoraUserInfoRet);
    Facade()->ReqEnterCourseRoom("no-such-course", 0, false);
    ASSERT_EQ(entered.Count(), 1);
    EXPECT_TRUE(entered.Last().hasError);
    EXPECT_EQ(entered.Last().code, 404);
    EXPECT_EQ(members.Count(), 0);
    EXPECT_EQ(RequestsTo("/api/course/members"), members_before);
}

TEST_F(BackendServerTest, FetchCourseInfoFindsTheCourseAnywhereInTheList)
{
    const LoginResponse teacher = LogInAs(kRoleTeacher);
    for (const std::string& course : {kEnded, kCourse}) {
        SCOPED_TRACE(course);
        EXPECT_TRUE(Facade()->FetchCourseInfo(course));
        // The second round has to replace the course that the first one stored, so a lookup that
        // picks the wrong entry or leaves the store alone fails on the uuid.
        const Course stored = Classroom().course_;
        EXPECT_EQ(stored.courseUuid, course);
        EXPECT_FALSE(stored.courseDate.empty());
        EXPECT_FALSE(stored.startTime.empty());
        EXPECT_EQ(stored.teacherName, teacher.data.userName);
        EXPECT_EQ(stored.classType, "1T1");
    }
}

TEST_F(BackendServerTest, FetchCourseInfoLeavesTheStoreAloneOnAMissAndAnError)
{
    LogInAs(kRoleStudent);
    ASSERT_TRUE(Facade()->FetchCourseInfo(kCourse));
    const Course before = Classroom().course_;

    EXPECT_FALSE(Facade()->FetchCourseInfo("not-a-course"));
    // The uuid without its last character must miss as well, which shows that the whole uuid is
    // compared and not just its beginning.
    EXPECT_FALSE(Facade()->FetchCourseInfo(kCourse.substr(0, kCourse.size() - 1)));
    UseToken("expired-token");
    EXPECT_FALSE(Facade()->FetchCourseInfo(kEnded));
    Session()->SetRole(kRoleTechnicalSupport);
    EXPECT_FALSE(Facade()->FetchCourseInfo(kEnded));

    // The last two lookups asked for kEnded while kCourse was stored, so a store written in spite
    // of the failure would show up as another uuid.
    const Course after = Classroom().course_;
    EXPECT_EQ(after.courseUuid, before.courseUuid);
    EXPECT_EQ(after.courseDate, before.courseDate);
    EXPECT_EQ(after.startTime, before.startTime);
}

TEST_F(BackendServerTest, AllAgoraUidStoresTheRoleUidsAndEmitsNothing)
{
    LogInAs(kRoleTeacher);
    Received<AllAgoraUserInfoResponse> members(&BackendServer::SigReqAllAgoraUserInfoRet);
    Facade()->ReqAllAgoraUid(kCourse, false);
    const ClassRoomModuleInfo classroom = Classroom();
    EXPECT_EQ(classroom.agoraUids_.teaAgoraUid, Seeded(kRoleTeacher).agora_uid);
    EXPECT_EQ(classroom.agoraUids_.stuAgoraUid, Seeded(kRoleStudent).agora_uid);
    // The call above passed false and is over by now, so zero means that no signal was raised, not
    // that one is still on its way.
    EXPECT_EQ(members.Count(), 0);
}

TEST_F(BackendServerTest, StudentCommentJoinsTheNonEmptyTags)
{
    LogInAs(kRoleStudent);
    Received<StudentCommentResponse> commented(&BackendServer::SigReqStudentCommentRet);
    // Bodies kept from earlier sends stay in this list, so "before" serves as the index of the
    // first of the two sent here.
    const std::size_t before = Submissions("student_comment").size();
    // The empty tag is dropped before joining: "tag-a", "" and "tag-c" give "tag-a,tag-c" without
    // a double comma. An empty list gives an empty text, and the field is still sent.
    Facade()->ReqStudentComment(kEnded, "5", "讲得清楚", {"tag-a", "", "tag-c"}, false);
    Facade()->ReqStudentComment(kEnded, "4", "", {}, false);
    ASSERT_EQ(commented.Count(), 2);
    EXPECT_FALSE(commented.All()[0].hasError) << commented.All()[0].message;
    const std::vector<std::string> bodies = Submissions("student_comment");
    ASSERT_EQ(bodies.size(), before + 2);
    EXPECT_NE(bodies[before].find(R"("classAppraiseStarUuids":"tag-a,tag-c")"), std::string::npos)
        << bodies[before];
    EXPECT_NE(bodies[before].find(R"("remark":"讲得清楚")"), std::string::npos) << bodies[before];
    EXPECT_NE(bodies[before + 1].find(R"("classAppraiseStarUuids":"")"), std::string::npos)
        << bodies[before + 1];
}

TEST_F(BackendServerTest, CommentRepliesGoOutWithTheirErrorFlag)
{
    LogInAs(kRoleTeacher);
    Received<TeacherCommentResponse> teacher(&BackendServer::SigReqTeacherCommentRet);
    Received<StudentCommentResponse> student(&BackendServer::SigReqStudentCommentRet);
    Facade()->ReqTeacherComment(kEnded, "认真完成了练习", false);
    // Only a student of the lesson may rate it.
    Facade()->ReqStudentComment(kEnded, "5", "", {}, false);
    ASSERT_EQ(teacher.Count(), 1);
    EXPECT_FALSE(teacher.Last().hasError) << teacher.Last().message;
    // The refused rating must reach the signal too, with hasError set and the server's code,
    // because a listener waiting for the outcome learns of the failure in no other way here.
    ASSERT_EQ(student.Count(), 1);
    EXPECT_TRUE(student.Last().hasError);
    EXPECT_EQ(student.Last().code, 403);
}

TEST_F(BackendServerTest, CommandLogSendsItsFiveTextsInOrder)
{
    const LoginResponse teacher = LogInAs(kRoleTeacher);
    // The course uuid is not an argument of ReqSendAgoraCommand but comes from the session, as do
    // the token and the uid, so it has to be set before the call.
    Session()->SetCourseUuid(kCourse);
    const std::size_t before = Submissions("command_log").size();
    Facade()->ReqSendAgoraCommand("video", "muteLocalVideo", false);
    const std::vector<std::string> bodies = Submissions("command_log");
    ASSERT_EQ(bodies.size(), before + 1);
    // The whole body is compared, so the order of the fields counts. The first argument goes out
    // as agoraType and the second as agoraCode, which stands before it, and the uid is sent as
    // text.
    EXPECT_EQ(bodies.back(), R"({"token":")" + teacher.data.token + R"(","courseUuid":")" + kCourse +
                                 R"(","agoraCode":"muteLocalVideo","agoraType":"video","agoraUuid":")" +
                                 std::to_string(teacher.data.agoraUid) + R"("})");
}

TEST_F(BackendServerTest, RemoteHelpRequestStateAndCancel)
{
    LogInAs(kRoleStudent);
    Received<RemoteHelpResponse> helped(&BackendServer::SigReqRemoteHelpRet);
    Received<QueryRmtHelpStateResponse> state(&BackendServer::SigReqQueryRmtHelpStateRet);
    Received<CancelRmtHelpResponse> cancelled(&BackendServer::SigReqCancelRmtHelpRet);
    Facade()->ReqRemoteHelp("123 456 789", "4321", R"(["听不到声音"])", false);
    ASSERT_EQ(helped.Count(), 1);
    // The reply's data is the id of the new help request. Both the state query and the cancel need
    // it, so an empty one ends the test here.
    const std::string help = helped.Last().data;
    ASSERT_FALSE(help.empty());

    Facade()->ReqQueryRmtHelpState(help, false);
    Facade()->ReqCancelRmtHelp(help, false);
    Facade()->ReqQueryRmtHelpState("unknown-help", false);
    ASSERT_EQ(state.Count(), 2);
    EXPECT_FALSE(state.All()[0].hasError);
    // The query was made before the cancel, so this is the state the request had while it was
    // still open.
    EXPECT_EQ(state.All()[0].data.assistanceStatus, 1);
    EXPECT_TRUE(state.All()[1].hasError);
    ASSERT_EQ(cancelled.Count(), 1);
    EXPECT_FALSE(cancelled.Last().hasError);

    // A refused request is reported with its error.
    UseToken("expired-token");
    Facade()->ReqRemoteHelp("1", "2", "[]", false);
    ASSERT_EQ(helped.Count(), 2);
    EXPECT_TRUE(helped.Last().hasError);
    EXPECT_TRUE(helped.Last().data.empty());
}

TEST_F(BackendServerTest, CoursewareInfoAndPageList)
{
    LogInAs(kRoleTeacher);
    Received<CoursewareInfoResponse> info(&BackendServer::SigReqCoursewareInfoRet);
    Received<CoursewareImgListResponse> pages(&BackendServer::SigReqCoursewareImgListRet);
    Facade()->ReqCoursewareInfo(kCourseware, false);
    Facade()->ReqCoursewareImgList(kCourseware, false);
    ASSERT_EQ(info.Count(), 1);
    EXPECT_EQ(info.Last().data.coursewareName, "示例课件.pdf");
    ASSERT_EQ(pages.Count(), 1);
    EXPECT_EQ(pages.Last().data.size(), 3u);
    // The reply to the page list is kept in the store as well as signalled, so the three pages can
    // be read from the courseware without another request.
    Courseware stored;
    ASSERT_TRUE(Session()->GetCourseware(kCourseware, stored));
    EXPECT_EQ(stored.coursewareImages.size(), 3u);
}

// A courseware of the test's own, uploaded as the teacher; its uuid.
std::string UploadCourseware(const std::string& token)
{
    const QString path = TestEnvironment::MakeFolder("upload") + "/page.png";
    QImage page(64, 48, QImage::Format_RGB32);
    page.fill(Qt::white);
    // EXPECT is used because ASSERT cannot stand in a function that returns a value. A failed save
    // is reported and the function goes on.
    EXPECT_TRUE(page.save(path));
    UploadCoursewareRequest request;
    request.set_token(token);
    request.set_originalFile(path.toStdString());
    request.set_originalName("page.png");
    UploadCoursewareConnectEx upload(request);
    // Connect(false) finishes the upload on this thread, so GetResult holds the reply straight
    // away. The caller checks the returned uuid for being empty before it goes on.
    upload.Connect(false);
    return HttpConnectionCallback2::ParseResponse<UploadCoursewareResponse, UploadCoursewareResponseEx>(
               upload.GetResult().toStdString())
        .data.coursewareUuid;
}

TEST_F(BackendServerTest, DeletingOneCoursewareEmptiesTheCachedList)
{
    const LoginResponse teacher = LogInAs(kRoleTeacher);
    // The test deletes a courseware of its own, so the seeded one stays for the tests that need
    // it. With both present the list holds at least two.
    const std::string uploaded = UploadCourseware(teacher.data.token);
    ASSERT_FALSE(uploaded.empty());
    Facade()->ReqCoursewareList(false);
    std::vector<Courseware> list;
    Session()->GetCoursewareList(list);
    ASSERT_GE(list.size(), 2u);

    Received<DeleteCoursewareResponse> deleted(&BackendServer::SigReqDelCoursewareRet);
    Facade()->ReqDelCourseware("not-a-courseware", false);
    // A failed delete must leave the cached list as it was; the next one, which succeeds, empties
    // it.
    Session()->GetCoursewareList(list);
    EXPECT_GE(list.size(), 2u);
    Facade()->ReqDelCourseware(uploaded, false);
    ASSERT_EQ(deleted.Count(), 2);
    EXPECT_TRUE(deleted.All()[0].hasError);
    EXPECT_FALSE(deleted.All()[1].hasError) << deleted.All()[1].message;
    // The whole cached list goes, not just the deleted entry, so whoever needs the list after a
    // delete has to ask the server for it again.
    Session()->GetCoursewareList(list);
    EXPECT_TRUE(list.empty());

    Facade()->ReqCoursewareList(false);
    Session()->GetCoursewareList(list);
    // Without this check an empty list would let the loop below pass without comparing anything.
    ASSERT_FALSE(list.empty());
    for (const Courseware& courseware : list)
        EXPECT_NE(courseware.coursewareUuid, uploaded);
}

TEST_F(BackendServerTest, DelayAndFinish)
{
    LogInAs(kRoleTeacher);
    Received<DelayCourseResponse> delayed(&BackendServer::SigDelayCourseRet);
    Received<FinishCourseResponse> finished(&BackendServer::SigReqFinishCourseRet);
    Facade()->ReqDelayCourse(kCourse, 5, false);
    Facade()->ReqFinishCourse(kEnded, false);
    ASSERT_EQ(delayed.Count(), 1);
    EXPECT_FALSE(delayed.Last().hasError) << delayed.Last().message;
    ASSERT_EQ(finished.Count(), 1);
    EXPECT_FALSE(finished.Last().hasError) << finished.Last().message;
    EXPECT_EQ(finished.Last().data.courseUuid, kEnded);

    LogInAs(kRoleStudent);
    Facade()->ReqDelayCourse(kCourse, 5, false);
    ASSERT_EQ(delayed.Count(), 2);
    EXPECT_TRUE(delayed.Last().hasError);
}

TEST_F(BackendServerTest, FinishIfNeededOnlyForATeachersNamedCourse)
{
    LogInAs(kRoleStudent);
    const int before = RequestsTo("/api/course/finish");
    Received<FinishCourseResponse> finished(&BackendServer::SigReqFinishCourseRet);
    Facade()->ReqFinishCourseIfNeeded(kEnded);
    LogInAs(kRoleTeacher);
    Facade()->ReqFinishCourseIfNeeded("");
    // The two calls before must send nothing, one for want of the teacher's role and one for want
    // of a course. Settling gives a stray request time to show before the zero is believed.
    Settle();
    EXPECT_EQ(finished.Count(), 0);
    Facade()->ReqFinishCourseIfNeeded(kEnded);
    ASSERT_TRUE(finished.WaitFor(1));
    EXPECT_EQ(finished.Last().data.courseUuid, kEnded);
    // One request more than at the start, over all three calls, shows that the first two never
    // reached the server.
    EXPECT_TRUE(WaitUntil([&] { return RequestsTo("/api/course/finish") == before + 1; }));
}

TEST_F(BackendServerTest, RecordingRepliesCrossThreads)
{
    const LoginResponse teacher = LogInAs(kRoleTeacher);
    // The signal has one overload for start replies and one for stop replies, so its address is
    // ambiguous until QOverload picks one.
    Received<StartRecordResponse> started(
        QOverload<StartRecordResponse>::of(&BackendServer::SigReqRecordRet));
    Received<StopRecordResponse> stopped(QOverload<StopRecordResponse>::of(&BackendServer::SigReqRecordRet));
    Facade()->ReqStartRecord(teacher.data.token, "1", "sig", "av", kCourse, "30", "1", "42", true);
    Facade()->ReqStopRecord(teacher.data.token, kCourse, true);
    // Both requests are under way at once, so the test waits for each signal separately and does
    // not rely on which reply comes first.
    ASSERT_TRUE(started.WaitFor(1));
    ASSERT_TRUE(stopped.WaitFor(1));
    // Only the envelope of these replies is read.
    EXPECT_FALSE(started.Last().hasError) << started.Last().message;
    EXPECT_EQ(started.Last().code, 200);
    EXPECT_FALSE(stopped.Last().hasError) << stopped.Last().message;

    // The token is an argument here, so a bad one can be tried without touching the session.
    Facade()->ReqStopRecord("expired-token", kCourse, true);
    ASSERT_TRUE(stopped.WaitFor(2));
    EXPECT_TRUE(stopped.Last().hasError);
    EXPECT_EQ(stopped.Last().code, 401);
}

TEST_F(BackendServerTest, RecordFileUploadReportsFailureAsTrue)
{
    LogInAs(kRoleTeacher);
    const QString file = TestEnvironment::MakeFolder("record") + "/lesson.db";
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("board messages");
    // QFile buffers what is written, so the file has to be closed before the upload reads it from
    // disk.
    out.close();
    Received<bool> uploaded(&BackendServer::SigReqUploadRecordFile);
    Facade()->ReqUploadRecordFile(file.toStdString(), kCourse, false);
    Facade()->ReqUploadRecordFile((file + ".missing").toStdString(), kCourse, false);
    // The file that exists gives false and the missing one true: the signal carries an error flag,
    // and a handler that read it as success would have it backwards.
    EXPECT_EQ(uploaded.All(), (std::vector<bool>{false, true}));
}

TEST_F(BackendServerTest, DeviceInfoFeedbackAndStarTags)
{
    const LoginResponse student = LogInAs(kRoleStudent);
    Received<SaveDeviceInfoResponse> saved(&BackendServer::SigReqSaveDeviceInfoRet);
    Received<FeedbackResponse> feedback(&BackendServer::SigReqFeedbackRet);
    Received<StarCommentResponse> tags(&BackendServer::SigReqStarCommentRet);
    SaveDeviceInfoRequest device;
    device.token = student.data.token;
    device.computerName = "desk-1";
    Facade()->ReqSaveDeviceInfo(device, false);
    device.token = "expired-token";
    Facade()->ReqSaveDeviceInfo(device, false);
    Facade()->ReqFeedback(student.data.token, "画板有时卡顿", "Debian 12", "2.0.1.0", false);
    Facade()->ReqStarComment("5", false);
    // Two saves were made and one signal is expected, so a caller cannot count on an answer for
    // every save.
    EXPECT_EQ(saved.Count(), 1);
    ASSERT_EQ(feedback.Count(), 1);
    EXPECT_FALSE(feedback.Last().hasError) << feedback.Last().message;
    ASSERT_EQ(tags.Count(), 1);
    ASSERT_FALSE(tags.Last().data.empty());
    std::vector<UserManager::StarTag> stored;
    Session()->GetStarCommentList(stored);
    for (const auto& tag : tags.Last().data) {
        // Counts instead of just searching: 0 would mean that a tag was not stored, and 2 that it
        // was added again although already there.
        EXPECT_EQ(std::count_if(stored.begin(), stored.end(),
                                [&](const auto& kept) {
                                    return kept.classAppraiseStarUuid == tag.classAppraiseStarUuid;
                                }),
                  1);
    }
}

TEST_F(BackendServerTest, CourseListRequestSendsNothing)
{
    QSignalSpy listed(Facade(), &BackendServer::SigReqCourseListRet);
    // The call reports true although no list follows, so its result must not be taken as a promise
    // of SigReqCourseListRet.
    EXPECT_TRUE(Facade()->ReqCourseList("1Tn"));
    Settle();
    EXPECT_EQ(listed.count(), 0);
}

// The address of the seeded courseware's first page picture.
std::string FirstPageUrl()
{
    Received<CoursewareImgListResponse> pages(&BackendServer::SigReqCoursewareImgListRet);
    Facade()->ReqCoursewareImgList(kCourseware, false);
    EXPECT_EQ(pages.Count(), 1);
    // The EXPECT above does not end the function, so this return keeps Last() and front() away
    // from an empty list. Callers get an empty address and stop on it.
    if (pages.Count() != 1 || pages.Last().data.empty())
        return {};
    return pages.Last().data.front().imageUrl;
}

QStringList AvatarFiles()
{
    return QDir(QString::fromStdWString(CreateTempDirectory(std::string())))
        .entryList({"avatar-*"}, QDir::Files);
}

TEST_F(BackendServerTest, AvatarArrivesAsAPixmapAndLeavesNoFile)
{
    LogInAs(kRoleTeacher);
    const std::string url = FirstPageUrl();
    ASSERT_FALSE(url.empty());
    Received<QPixmap*> avatar(&BackendServer::SigReqUserAvatarRet);
    std::vector<std::unique_ptr<QPixmap>> owned;
    // The signal hands over a raw pointer that the receiver must delete. This moves the newly
    // arrived ones into unique_ptrs, starting at owned.size() so that no pointer gets two owners.
    const auto take = [&] {
        for (std::size_t i = owned.size(); i < avatar.All().size(); ++i)
            owned.emplace_back(avatar.All()[i]);
    };
    Facade()->ReqUserAvatar(url, false);
    take();
    ASSERT_EQ(owned.size(), 1u);
    ASSERT_NE(owned[0], nullptr);
    EXPECT_EQ(owned[0]->size(), QSize(1280, 720));

    Facade()->ReqUserAvatar(Server().Url("/files/no-such-picture.png").toStdString(), false);
    take();
    ASSERT_EQ(owned.size(), 2u);
    // A failed download is signalled as well, with a null pointer, so a handler has to check it
    // before use.
    EXPECT_EQ(owned[1], nullptr);

    Facade()->ReqUserAvatar(url, true);
    // The wait is for 3 because the count includes the two earlier deliveries, the null one among
    // them.
    ASSERT_TRUE(avatar.WaitFor(3));
    take();
    ASSERT_NE(owned[2], nullptr);
    EXPECT_EQ(owned[2]->size(), QSize(1280, 720));
    // Checked last, so a file left behind by the good download, the failed one or the one on a
    // worker thread would show.
    EXPECT_TRUE(AvatarFiles().isEmpty()) << AvatarFiles().join(",").toStdString();
}

TEST_F(BackendServerTest, EveryCallbackOfASendIsFreedAfterDelivery)
{
    LogInAs(kRoleStudent);
    // Callbacks made elsewhere may be alive already, so the test compares with this count and not
    // with zero.
    const int alive = HttpConnectionCallback2::Alive();
    Facade()->ReqStarComment("4", false);
    // An unknown id brings an error reply, so the path for failures has to free its callback too.
    Facade()->ReqQueryRmtHelpState("unknown-help", false);
    Facade()->ReqFeedback("t", "x", "y", "z", false);
    EXPECT_EQ(HttpConnectionCallback2::Alive(), alive);
    for (int i = 0; i < 5; ++i)
        Facade()->ReqStarComment("3", true);
    // The five sends run on worker threads and may still hold their callbacks, so they must end
    // before the count is read again.
    Settle();
    EXPECT_EQ(HttpConnectionCallback2::Alive(), alive);
}

TEST_F(BackendServerTest, ASharedCallbackOutlivesTheSendsItServes)
{
    LogInAs(kRoleTeacher);
    const std::string url = FirstPageUrl();
    ASSERT_FALSE(url.empty());
    ResponseCallbackRegistry registry;
    HttpConnectionCallback2* shared = registry.GetCallback(ResponseCallbackRegistry::kCoursewareImg);
    ASSERT_NE(shared, nullptr);
    // Read after the shared callback was fetched, so that one is part of the count and must still
    // be there at the end.
    const int alive = HttpConnectionCallback2::Alive();
    Received<CoursewareImgResponse> pages(&BackendServer::SigReqCoursewareImgRet);
    const QString folder = TestEnvironment::MakeFolder("pages");
    for (int i = 0; i < 2; ++i) {
        HttpDownloadFileConnect download(url, (folder + QString("/page%1.png").arg(i)).toStdWString(), "");
        // A send frees the callback it was given. Each download therefore gets a forwarder of its
        // own that passes the reply on to the shared one; handing over the shared callback itself
        // would leave the second round with a deleted object.
        download.setRespCallback(new ForwardingCallback(shared));
        download.connect();
    }
    ASSERT_EQ(pages.Count(), 2);
    EXPECT_FALSE(pages.Last().hasError) << pages.Last().message;
    // An unchanged count means that both forwarders are gone while the shared callback lives on,
    // and the registry still gives out the same object.
    EXPECT_EQ(HttpConnectionCallback2::Alive(), alive);
    EXPECT_EQ(registry.GetCallback(ResponseCallbackRegistry::kCoursewareImg), shared);
}

}  // namespace
}  // namespace velqo::test
