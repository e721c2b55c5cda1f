// The reply callbacks on bodies of our own making: which signal each emits
// for a reply with and without error and for a body that is no JSON, what it
// keeps in the session store, and transport failures as the network client
// reports them.

#include "mirolan/backend/http_connect_callback.h"
#include "mirolan/backend/user_avatar_callback.h"
#include "mirolan/session/user_manager.h"

#include "tests/mirolan/backend/backend_test_support.h"
#include "tests/support/http_stub.h"

#include "libbedrock/api/course_room_records.h"
#include "libcomms/error_body.h"
#include "libcomms/http_method_connects.h"
#include "libcomms/network_exchange.h"
#include "libcomms/role_type.h"

#include <QSignalSpy>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace velqo::test {
namespace {

// What a callback emits: always, only without error, or never.
enum class Emits { kAlways, kSuccessOnly, kNever };

// One row for each callback, used by the tests that run through them all. The data is what a
// successful reply of that call carries; error bodies and pages that are no JSON are the same for
// every row and come from BodyOf.
struct CallbackCase {
    const char* name;
    // Makes a new callback at each call. The caller owns it, and no state passes from one body to
    // the next.
    std::function<HttpConnCallback*()> make;
    const char* signal;  // SIGNAL() signature on the facade; nullptr: none watched
    Emits emits;
    std::string data;  // "data" of a successful reply
};

// clang-format off
const std::vector<CallbackCase> kCases = {
    {"Login", [] { return new LoginCallback; }, SIGNAL(SigReqLoginRet(LoginResponse)), Emits::kAlways,
     R"({"token":"t-1","userName":"Li","phone":"139","agoraUid":7})"},
    {"CourseList", [] { return new CourseListCallback; }, SIGNAL(SigReqCourseListRet(CourseListResponse)),
     Emits::kNever, R"({"total":0,"list":[]})"},
    {"EnterCourseRoom", [] { return new EnterCourseRoomCallback; },
     SIGNAL(SigReqEnterCourseRoomRet(EnterCourseRoomResponse)), Emits::kAlways,
     R"({"commChannelId":"av-1","signallingChannelId":"sig-1","recordId":4,"channelKey":"ck","signalingKey":"sk",)"
     R"("sysTime":1700000000000})"},
    {"UploadCourseware", [] { return new UploadCoursewareCallback; },
     SIGNAL(SigReqUploadCoursewareRet(UploadCoursewareResponse)), Emits::kAlways, R"({"coursewareUuid":"cw"})"},
    {"CoursewareList", [] { return new CoursewareListCallback; },
     SIGNAL(SigReqCoursewareListRet(CoursewareListResponse)), Emits::kAlways, R"([{"coursewareUuid":"cw-1"}])"},
    {"DeleteCourseware", [] { return new DeleteCoursewareCallback; },
     SIGNAL(SigReqDelCoursewareRet(DeleteCoursewareResponse)), Emits::kAlways, R"({"coursewareId":"cw-1"})"},
    {"CoursewareImgList", [] { return new CoursewareImgListCallback; },
     SIGNAL(SigReqCoursewareImgListRet(CoursewareImgListResponse)), Emits::kAlways, "[]"},
    {"FinishCourse", [] { return new FinishCourseCallback("c-1"); },
     SIGNAL(SigReqFinishCourseRet(FinishCourseResponse)), Emits::kAlways, R"({"courseUuid":"c-1"})"},
    {"StartRecord", [] { return new StartRecordCallback; }, SIGNAL(SigReqRecordRet(StartRecordResponse)),
     Emits::kAlways, R"({"recordId":"9"})"},
    {"StopRecord", [] { return new StopRecordCallback; }, SIGNAL(SigReqRecordRet(StopRecordResponse)),
     Emits::kAlways, R"({"recordId":"9"})"},
    {"UploadRecordFile", [] { return new UploadRecordFileCallback; }, SIGNAL(SigReqUploadRecordFile(bool)),
     Emits::kAlways, R"({"fileName":"a.db"})"},
    {"AllAgoraUid", [] { return new AllAgoraUidCallback; }, nullptr, Emits::kNever, R"({"teaAgoraUid":3})"},
    {"DelayCourse", [] { return new DelayCourseCallback; }, SIGNAL(SigDelayCourseRet(DelayCourseResponse)),
     Emits::kAlways, "null"},
    {"RemoteHelp", [] { return new RemoteHelpCallback; }, SIGNAL(SigReqRemoteHelpRet(RemoteHelpResponse)),
     Emits::kAlways, R"("help-1")"},
    {"CancelRmtHelp", [] { return new CancelRmtHelpCallback; },
     SIGNAL(SigReqCancelRmtHelpRet(CancelRmtHelpResponse)), Emits::kAlways, "null"},
    {"QueryRmtHelpState", [] { return new QueryRmtHelpStateCallback; },
     SIGNAL(SigReqQueryRmtHelpStateRet(QueryRmtHelpStateResponse)), Emits::kAlways, R"({"assistanceStatus":1})"},
    {"CoursewareImg", [] { return new CoursewareImgCallback; },
     SIGNAL(SigReqCoursewareImgRet(CoursewareImgResponse)), Emits::kAlways, R"({"coursewarePath":"/x"})"},
    {"Feedback", [] { return new FeedbackCallback; }, SIGNAL(SigReqFeedbackRet(FeedbackResponse)),
     Emits::kAlways, "null"},
    {"TeacherComment", [] { return new TeacherCommentCallback; },
     SIGNAL(SigReqTeacherCommentRet(TeacherCommentResponse)), Emits::kAlways, "null"},
    {"StudentComment", [] { return new StudentCommentCallback; },
     SIGNAL(SigReqStudentCommentRet(StudentCommentResponse)), Emits::kAlways, "null"},
    {"StarComment", [] { return new StarCommentCallback; }, SIGNAL(SigReqStarCommentRet(StarCommentResponse)),
     Emits::kSuccessOnly, R"([{"classAppraiseStarUuid":"s-1","content":"好"}])"},
    {"SaveDeviceInfo", [] { return new SaveDeviceInfoCallback; },
     SIGNAL(SigReqSaveDeviceInfoRet(SaveDeviceInfoResponse)), Emits::kSuccessOnly, "null"},
    {"SendAgoraCommand", [] { return new SendAgoraCommandCallback; }, nullptr, Emits::kNever, "null"},
    {"RequestCoursewareInfo", [] { return new RequestCoursewareInfoCallback; },
     SIGNAL(SigReqCoursewareInfoRet(CoursewareInfoResponse)), Emits::kAlways, R"({"coursewareName":"a.pdf"})"},
    {"AllAgoraUserInfo", [] { return new AllAgoraUserInfoCallback; },
     SIGNAL(SigReqAllAgoraUserInfoRet(AllAgoraUserInfoResponse)), Emits::kAlways,
     R"({"teaUser":{"agoraUid":5,"name":"T"}})"},
    {"UserAvatar", [] { return new UserAvatarCallback; }, SIGNAL(SigReqUserAvatarRet(QPixmap*)), Emits::kAlways,
     R"({"coursewarePath":""})"},
};
// clang-format on

enum class Body { kSuccess, kError, kNotJson };

// How often one body makes the signal appear. A kSuccessOnly callback answers 1 for kSuccess and 0
// for the two others, so whoever waits for its signal hears nothing of a failure.
int ExpectedCount(Emits emits, Body body)
{
    switch (emits) {
        case Emits::kAlways:
            return 1;
        case Emits::kSuccessOnly:
            return body == Body::kSuccess ? 1 : 0;
        case Emits::kNever:
            return 0;
    }
    // Reached only with a value outside the enum. No spy can count -1, so such a row fails instead
    // of passing unnoticed.
    return -1;
}

std::string BodyOf(const CallbackCase& row, Body body)
{
    switch (body) {
        case Body::kSuccess:
            return Envelope(false, 200, "success", row.data);
        case Body::kError:
            // The error body has no data, so a parser must cope with an envelope alone.
            return Envelope(true, 401, "token invalid");
        case Body::kNotJson:
            // A page as a gateway or proxy sends it in place of the server's reply.
            return "<html><body>502 Bad Gateway</body></html>";
    }
    return {};
}

// Hands body to a fresh callback as a request would (and frees it after).
void Deliver(const std::function<HttpConnCallback*()>& make, const std::string& body)
{
    std::unique_ptr<HttpConnCallback> callback(make());
    // handle() is called directly, with no network in between, so the signals and stored values of
    // these tests depend on the body alone.
    callback->handle(body);
}

class ReplyCallbacksTest : public BackendTest {
protected:
    void SetUp() override
    {
        // A student: a login reply asks for nothing more.
        UserManager::GetInstance()->SetRole(kRoleStudent);
    }
};

TEST_F(ReplyCallbacksTest, EachCallbackEmitsAsItsCallNeeds)
{
    for (const CallbackCase& row : kCases) {
        for (Body body : {Body::kSuccess, Body::kError, Body::kNotJson}) {
            SCOPED_TRACE(std::string(row.name) + " body " + std::to_string(static_cast<int>(body)));
            // The spy is made anew for each body, so its count starts at zero and can be compared
            // with 0 or 1.
            std::unique_ptr<QSignalSpy> spy;
            if (row.signal != nullptr) {
                spy = std::make_unique<QSignalSpy>(BackendServer::GetInstance(), row.signal);
                // A spy on a signature that does not exist counts nothing, and a kNever row would
                // then pass for the wrong reason.
                ASSERT_TRUE(spy->isValid());
            }
            // Rows without a signal are delivered as well; for them the test shows only that the
            // body is handled without an exception.
            Deliver(row.make, BodyOf(row, body));
            if (spy) {
                EXPECT_EQ(spy->count(), ExpectedCount(row.emits, body));
            }
        }
    }
}

TEST_F(ReplyCallbacksTest, ErrorRepliesAndUnreadableBodiesStoreNothing)
{
    // The session store is one object for the whole process and may hold values from earlier
    // tests. The test therefore compares before with after and does not expect empty fields.
    UserInfo before;
    UserManager::GetInstance()->GetUserInfo(before);
    ClassRoomModuleInfo classroom_before;
    UserManager::GetInstance()->GetClassRoomModuleInfo(classroom_before);
    for (const CallbackCase& row : kCases) {
        if (std::string(row.name) == "UserAvatar")
            continue;
        // All failures are delivered in a row and the store is read once at the end, so a
        // difference tells that some callback stored something but not which one.
        Deliver(row.make, BodyOf(row, Body::kError));
        Deliver(row.make, BodyOf(row, Body::kNotJson));
    }
    UserInfo after;
    UserManager::GetInstance()->GetUserInfo(after);
    EXPECT_EQ(after.token_, before.token_);
    EXPECT_EQ(after.userName_, before.userName_);
    ClassRoomModuleInfo classroom_after;
    UserManager::GetInstance()->GetClassRoomModuleInfo(classroom_after);
    EXPECT_EQ(classroom_after.commChannelId_, classroom_before.commChannelId_);
    // The channel id is what an entering reply would change, and the teacher's uid what the uid
    // callback would change.
    EXPECT_EQ(classroom_after.agoraUids_.teaAgoraUid, classroom_before.agoraUids_.teaAgoraUid);
}

TEST_F(ReplyCallbacksTest, ABodyThatIsNoJsonIsARequestErrorNotASuccess)
{
    // The receiver has to exist before the body is delivered, as it sees only signals emitted
    // after it was connected.
    Received<LoginResponse> login(&BackendServer::SigReqLoginRet);
    Deliver([] { return new LoginCallback; }, "<html><body>Service Unavailable</body></html>");
    ASSERT_EQ(login.Count(), 1);
    EXPECT_TRUE(login.Last().hasError);
    // The page has no envelope to read a code from, so the callback supplies 600 and "request
    // error". Without that the reply would keep its defaults, and a receiver could not count on
    // seeing a failure.
    EXPECT_EQ(login.Last().code, 600);
    EXPECT_EQ(login.Last().message, "request error");
    // No token travels with the error, so a receiver that forgets to look at hasError still has
    // nothing to log in with.
    EXPECT_EQ(login.Last().data.token, "");
}

TEST_F(ReplyCallbacksTest, CommentBodiesThatAreNoJsonObjectAreRequestErrors)
{
    // The rating and comment forms wait for these replies.
    for (const std::string& body : {std::string("[1,2]"), std::string("<html>proxy</html>"), std::string()}) {
        SCOPED_TRACE(body);
        // "[1,2]" is valid JSON but no object, and the last body is empty; both end like the HTML
        // page. The receivers are made inside the loop, so each body has to bring exactly one
        // signal from each callback.
        Received<StudentCommentResponse> rated(&BackendServer::SigReqStudentCommentRet);
        Received<TeacherCommentResponse> commented(&BackendServer::SigReqTeacherCommentRet);
        Deliver([] { return new StudentCommentCallback; }, body);
        Deliver([] { return new TeacherCommentCallback; }, body);
        ASSERT_EQ(rated.Count(), 1);
        ASSERT_EQ(commented.Count(), 1);
        EXPECT_TRUE(rated.Last().hasError);
        EXPECT_EQ(rated.Last().code, 600);
        EXPECT_EQ(rated.Last().message, "request error");
        EXPECT_TRUE(commented.Last().hasError);
        EXPECT_EQ(commented.Last().code, 600);
    }
}

// The counterpart to the bodies that are no JSON object: there the code becomes 600, here the
// server's own 404 is kept. The line between them is whether an envelope could be read, not
// whether the data fits.
TEST_F(ReplyCallbacksTest, AJsonObjectOfAnotherShapeKeepsItsEnvelope)
{
    // The help-state parser refuses a reply whose data is no object; the
    // envelope it read still stands.
    Received<QueryRmtHelpStateResponse> state(&BackendServer::SigReqQueryRmtHelpStateRet);
    Deliver([] { return new QueryRmtHelpStateCallback; }, Envelope(true, 404, "no such help", R"("x")"));
    ASSERT_EQ(state.Count(), 1);
    EXPECT_TRUE(state.Last().hasError);
    EXPECT_EQ(state.Last().code, 404);
}

TEST_F(ReplyCallbacksTest, SuccessfulRepliesReachTheSessionStore)
{
    auto* store = UserManager::GetInstance();
    Deliver(
        [] { return new LoginCallback; },
        Envelope(false, 200, "", R"({"token":"t-9","userName":"王","agoraUid":77,"registerIMFlag":true})"));
    UserInfo user;
    store->GetUserInfo(user);
    EXPECT_EQ(user.token_, "t-9");
    EXPECT_EQ(user.userName_, "王");
    EXPECT_EQ(store->GetAgoraUid(), 77u);
    // The flag is stored as a string of one character with the code 1, neither "1" nor "true".
    // Code that reads it has to compare with that character.
    EXPECT_EQ(user.registerIMFlag_, std::string(1, '\x01'));

    Deliver(
        [] { return new EnterCourseRoomCallback; },
        Envelope(
            false, 200, "",
            R"({"commChannelId":"av-9","signallingChannelId":"sig-9","channelKey":"ck","signalingKey":"sk",)"
            R"("recordId":12,"sysTime":1700000000123})"));
    ClassRoomModuleInfo classroom;
    store->GetClassRoomModuleInfo(classroom);
    EXPECT_EQ(classroom.commChannelId_, "av-9");
    // The reply has recordId as the number 12 and the store keeps it as text.
    EXPECT_EQ(classroom.recordId_, "12");
    // 1700000000123 is far beyond 32 bits, so this also shows that the time is not cut short on
    // its way into the store.
    EXPECT_EQ(classroom.sysTime_, 1700000000123);

    Deliver([] { return new AllAgoraUidCallback; },
            Envelope(false, 200, "", R"({"teaAgoraUid":3,"stuAgoraUid":4,"tsAgoraUidList":[8,9]})"));
    store->GetClassRoomModuleInfo(classroom);
    EXPECT_EQ(classroom.agoraUids_.teaAgoraUid, 3u);
    // The uids arrive in a reply of their own, after the entering, and are added to the same
    // classroom record.
    EXPECT_EQ(classroom.agoraUids_.tsAgoraUidList, (std::vector<uint32_t>{8, 9}));
}

// The hostile replies are the entering test's; here the cap's edge: a field
// at the cap is taken, one byte more is a failed entering with nothing kept.
TEST_F(ReplyCallbacksTest, AnEnterReplyTakesLessonFieldsUpToTheirCap)
{
    auto* store = UserManager::GetInstance();
    // Builds an entering reply whose channelKey is exactly key_bytes long. The first raw string
    // ends with the opening quote of the value and the last one begins with the closing quote, so
    // the text between them is the key alone.
    const auto body = [](size_t key_bytes) {
        return Envelope(false, 200, "",
                        R"({"commChannelId":"av-cap","signallingChannelId":"sig-cap","channelKey":")" +
                            std::string(key_bytes, 'k') + R"(","signalingKey":"sk","sysTime":1})");
    };
    Received<EnterCourseRoomResponse> replies(&BackendServer::SigReqEnterCourseRoomRet);
    Deliver([] { return new EnterCourseRoomCallback; }, body(kMaxLessonFieldBytes));
    ClassRoomModuleInfo classroom;
    store->GetClassRoomModuleInfo(classroom);
    // The longest key allowed arrives whole: it is neither refused nor shortened.
    EXPECT_EQ(classroom.channelKey_.size(), kMaxLessonFieldBytes);
    EXPECT_EQ(classroom.commChannelId_, "av-cap");

    // Taken after the accepted reply, so requests that one may have caused are already in the
    // number and only those of the refused reply would show below.
    const int member_requests = RequestsTo("/api/course/members");
    Deliver([] { return new EnterCourseRoomCallback; }, body(kMaxLessonFieldBytes + 1));
    store->GetClassRoomModuleInfo(classroom);
    // The store was filled by the first reply. A size still at the cap means that the refused one
    // neither overwrote the key nor cleared it.
    EXPECT_EQ(classroom.channelKey_.size(), kMaxLessonFieldBytes);
    ASSERT_EQ(replies.Count(), 2);
    EXPECT_FALSE(replies.All()[0].hasError);
    // The refused reply came as a success from the server; the callback itself turns it into an
    // error with the code 600, and the signal still goes out once.
    EXPECT_TRUE(replies.Last().hasError);
    EXPECT_EQ(replies.Last().code, 600);
    EXPECT_TRUE(replies.Last().data.channelKey.empty()) << "nothing of the refused reply travels on";
    EXPECT_EQ(RequestsTo("/api/course/members"), member_requests);
}

TEST_F(ReplyCallbacksTest, CoursewareListIsStoredAndAnyDeleteEmptiesIt)
{
    auto* store = UserManager::GetInstance();
    Deliver([] { return new CoursewareListCallback; },
            Envelope(false, 200, "", R"([{"coursewareUuid":"a"},{"coursewareUuid":"b"}])"));
    std::vector<Courseware> list;
    store->GetCoursewareList(list);
    ASSERT_EQ(list.size(), 2u);

    Deliver([] { return new DeleteCoursewareCallback; }, Envelope(true, 404, "gone"));
    // The same vector is filled again and has 2 entries, not 4, so reading the list replaces what
    // the vector held. A delete that the server refused leaves the stored list alone.
    store->GetCoursewareList(list);
    EXPECT_EQ(list.size(), 2u);

    // Deleting "a" empties the whole list, "b" included, until the next list.
    Deliver([] { return new DeleteCoursewareCallback; }, Envelope(false, 200, "", R"({"coursewareId":"a"})"));
    store->GetCoursewareList(list);
    EXPECT_TRUE(list.empty());
}

// The course id comes from the callback's constructor and overrides the reply: the server says
// "other" and the signal says "course-7". The error reply has no data at all and still names the
// course, so a receiver can tell which request failed.
TEST_F(ReplyCallbacksTest, FinishCourseCarriesTheRequestedCourseWhateverTheReplySays)
{
    Received<FinishCourseResponse> finished(&BackendServer::SigReqFinishCourseRet);
    Deliver([] { return new FinishCourseCallback("course-7"); },
            Envelope(false, 200, "", R"({"courseUuid":"other"})"));
    Deliver([] { return new FinishCourseCallback("course-7"); }, Envelope(true, 403, "not yours"));
    ASSERT_EQ(finished.Count(), 2);
    EXPECT_EQ(finished.All()[0].data.courseUuid, "course-7");
    EXPECT_FALSE(finished.All()[0].hasError);
    EXPECT_EQ(finished.All()[1].data.courseUuid, "course-7");
    EXPECT_TRUE(finished.All()[1].hasError);
}

TEST_F(ReplyCallbacksTest, RecordFileUploadEmitsTheErrorFlag)
{
    Received<bool> uploaded(&BackendServer::SigReqUploadRecordFile);
    Deliver([] { return new UploadRecordFileCallback; }, Envelope(false, 200, "", R"({"fileName":"a.db"})"));
    Deliver([] { return new UploadRecordFileCallback; }, Envelope(true, 500, "disk full"));
    // The bool is hasError and not success: false stands for the upload that worked, true for the
    // one that failed. A slot that reads it the other way round would report the opposite.
    EXPECT_EQ(uploaded.All(), (std::vector<bool>{false, true}));
}

TEST_F(ReplyCallbacksTest, CoursewareUploadReportsItsStateBeforeTheReply)
{
    std::vector<std::string> order;
    // The lambdas below write to the local order list. Their connections end with this object,
    // which is declared after the list and so destroyed before it; the backend server outlives
    // them both.
    QObject context;
    QObject::connect(BackendServer::GetInstance(), &BackendServer::SigUploadCoursewareState, &context,
                     [&](uint state, const QString& name) {
                         // Both signals append to one list, which makes their order visible; two
                         // separate receivers would show only that each had arrived.
                         order.push_back("state " + std::to_string(state) + " '" + name.toStdString() + "'");
                     });
    QObject::connect(BackendServer::GetInstance(), &BackendServer::SigReqUploadCoursewareRet, &context,
                     [&](const UploadCoursewareResponse& reply) {
                         order.push_back(reply.hasError ? "reply error" : "reply ok");
                     });
    Deliver([] { return new UploadCoursewareCallback; },
            Envelope(false, 200, "", R"({"coursewareUuid":"c"})"));
    Deliver([] { return new UploadCoursewareCallback; }, Envelope(true, 413, "too large"));
    // State 1 goes with a success and state 2 with an error, each ahead of its reply. The name is
    // empty in both.
    EXPECT_EQ(order, (std::vector<std::string>{"state 1 ''", "reply ok", "state 2 ''", "reply error"}));
}

TEST_F(ReplyCallbacksTest, StarTagsMergeByTheirId)
{
    auto* store = UserManager::GetInstance();
    Deliver([] { return new StarCommentCallback; },
            Envelope(false, 200, "",
                     R"([{"classAppraiseStarUuid":"merge-1","content":"准时"},
                         {"classAppraiseStarUuid":"merge-2","content":"耐心"}])"));
    // The second reply repeats the id merge-1 with another text. The stored tag takes the new text
    // and no second entry appears.
    Deliver([] { return new StarCommentCallback; },
            Envelope(false, 200, "", R"([{"classAppraiseStarUuid":"merge-1","content":"很准时"}])"));
    std::vector<UserManager::StarTag> tags;
    store->GetStarCommentList(tags);
    // Entries with this id are counted instead of taking the size of the list, because the store
    // keeps tags from other replies too, merge-2 among them.
    int merged = 0;
    for (const auto& tag : tags) {
        if (tag.classAppraiseStarUuid == "merge-1") {
            ++merged;
            EXPECT_EQ(tag.content, "很准时");
        }
    }
    EXPECT_EQ(merged, 1);
}

// Transport failures, as the network client hands them to the callback.
class TransportFailureTest : public ReplyCallbacksTest {
protected:
    void TearDown() override
    {
        // The timeout belongs to the whole process, not to one connection. Without this the short
        // one set by a test would cut off slow requests in later tests.
        NetworkExchange::SetTransferTimeout(30000);
        ReplyCallbacksTest::TearDown();
    }

    // A POST of an empty JSON object to url with a login callback.
    LoginResponse LoginReplyFrom(const std::string& url)
    {
        Received<LoginResponse> login(&BackendServer::SigReqLoginRet);
        HttpPostConnect connect(url, "{}");
        connect.setRespCallback(new LoginCallback);
        connect.connect();
        // The count is read right after connect(), so the call has to have delivered the reply by
        // the time it returns.
        EXPECT_EQ(login.Count(), 1);
        // The check above does not stop the function, so a default reply is returned when there is
        // none to read; otherwise Last() would be asked of an empty list.
        return login.Count() == 1 ? login.Last() : LoginResponse();
    }

    HttpStub stub_;
};

// The server would answer after 3000 ms with a success, but the client gives up after 150. An
// error here can therefore only come from the time limit, and it has a code and message of its
// own, apart from the general 600.
TEST_F(TransportFailureTest, TimeOutIs602)
{
    NetworkExchange::SetTransferTimeout(150);
    HttpReply slow;
    slow.delay_ms = 3000;
    slow.body = Envelope(false, 200, "late").c_str();
    stub_.On("/slow", slow);
    const LoginResponse reply = LoginReplyFrom(stub_.Url("/slow").toStdString());
    EXPECT_TRUE(reply.hasError);
    EXPECT_EQ(reply.code, 602);
    EXPECT_EQ(reply.message, "request timeout");
}

// The status 500 does not show up as the reply's code. Receivers see 600, the same as for any
// other body without an envelope.
TEST_F(TransportFailureTest, ServerErrorPageIs600)
{
    HttpReply failing;
    failing.status = 500;
    failing.body = "<html><body>Internal Server Error</body></html>";
    stub_.On("/broken", failing);
    const LoginResponse reply = LoginReplyFrom(stub_.Url("/broken").toStdString());
    EXPECT_TRUE(reply.hasError);
    EXPECT_EQ(reply.code, 600);
}

// A login page of a network, say in a hotel, comes with status 200. The status alone would make it
// a success, so the body has to decide.
TEST_F(TransportFailureTest, HtmlPageWithStatus200IsARequestError)
{
    HttpReply portal;
    portal.body = "<!DOCTYPE html><html><body>Please sign in to the network</body></html>";
    stub_.On("/portal", portal);
    const LoginResponse reply = LoginReplyFrom(stub_.Url("/portal").toStdString());
    EXPECT_TRUE(reply.hasError);
    EXPECT_EQ(reply.code, 600);
    EXPECT_EQ(reply.data.token, "");
}

TEST_F(TransportFailureTest, RefusedConnectionIsAnError)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    // Listening on no particular port lets the system choose a free one. The number is read before
    // closing, since a closed server reports port 0; after that nothing listens there and the
    // connection is refused.
    const quint16 port = closed.serverPort();
    closed.close();
    const LoginResponse reply =
        LoginReplyFrom("http://127.0.0.1:" + std::to_string(port) + "/api/user/login");
    EXPECT_TRUE(reply.hasError);
    // 601 is kept for a host that cannot be found.
    EXPECT_EQ(reply.code, 600);
    EXPECT_EQ(reply.message, "request error");
}

// The network client reports its own failures as bodies in the form of a reply, and the callbacks
// treat them like one from the server.
TEST_F(TransportFailureTest, EngineBodiesReachSignalsOfCallsThatAlwaysEmit)
{
    for (int code :
         {error_code::kRequestError, error_code::kNetworkUnavailable, error_code::kRequestTimeout}) {
        SCOPED_TRACE(code);
        const std::string body = ErrorBody(code, "engine");
        Received<CancelRmtHelpResponse> cancelled(&BackendServer::SigReqCancelRmtHelpRet);
        Received<RemoteHelpResponse> helped(&BackendServer::SigReqRemoteHelpRet);
        Deliver([] { return new CancelRmtHelpCallback; }, body);
        Deliver([] { return new RemoteHelpCallback; }, body);
        ASSERT_EQ(cancelled.Count(), 1);
        EXPECT_TRUE(cancelled.Last().hasError);
        // Each code arrives unchanged and is not folded into 600, so a receiver can tell a timeout
        // from a missing network. The two callbacks expect different data on success, null and a
        // string, yet read the same error body.
        EXPECT_EQ(cancelled.Last().code, code);
        ASSERT_EQ(helped.Count(), 1);
        EXPECT_TRUE(helped.Last().hasError);
        EXPECT_EQ(helped.Last().code, code);
    }
}

}  // namespace
}  // namespace velqo::test
