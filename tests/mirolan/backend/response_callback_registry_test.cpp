/*
 * Checks a registry that owns one reply callback for each known request id: which ids have one,
 * which concrete class sits behind them, and that the live-object count rises and falls with the
 * registry. It also checks that the reply types can be found by name in Qt's meta-type system,
 * which a queued signal needs in order to copy its arguments. Most tests build a local registry
 * and query it, while the last one sends a nested reply through the BackendServer singleton from a
 * second thread.
 */
#include "mirolan/backend/response_callback_registry.h"

#include "mirolan/backend/http_connect_callback.h"
#include "mirolan/backend/user_avatar_callback.h"

#include "tests/mirolan/backend/backend_test_support.h"

#include <QMetaType>
#include <QThread>

#include <gtest/gtest.h>

#include <set>
#include <typeinfo>

namespace velqo::test {
namespace {

TEST(ResponseCallbackRegistryTest, HoldsOneInstancePerIdAndNoneFor18)
{
    ResponseCallbackRegistry registry;
    // A set collapses equal pointers, so two ids sharing one instance would leave it smaller than
    // the number of ids visited.
    std::set<HttpConnectionCallback2*> instances;
    for (int id = 0; id <= 32; ++id) {
        HttpConnectionCallback2* callback = registry.GetCallback(id);
        if (id == 18) {
            EXPECT_EQ(callback, nullptr);
            continue;
        }
        ASSERT_NE(callback, nullptr) << id;
        instances.insert(callback);
    }
    // Ids 0 to 32 are 33 values, and leaving out 18 gives 32 distinct objects.
    EXPECT_EQ(instances.size(), 32u);
    // Ids just past the end, below zero and far outside must give null rather than an out-of-range
    // access.
    for (int id : {33, -1, 1000})
        EXPECT_EQ(registry.GetCallback(id), nullptr) << id;
    EXPECT_EQ(registry.GetCallback(23), registry.GetCallback(23));
}

TEST(ResponseCallbackRegistryTest, IdsHoldTheirCallbackKinds)
{
    ResponseCallbackRegistry registry;
    // Dereferencing inside typeid yields the dynamic class of the object. A null pointer there
    // throws std::bad_typeid, so pass only ids that have a callback.
    const auto kind = [&](int id) {
        const auto* callback = registry.GetCallback(id);
        return std::string(typeid(*callback).name());
    };
    EXPECT_EQ(kind(0), typeid(LoginCallback).name());
    EXPECT_EQ(kind(14), typeid(LoginCallback).name());
    // These six ids share a class but not an object, since the test above requires distinct
    // instances.
    for (int id : {1, 2, 3, 4, 15, 16})
        EXPECT_EQ(kind(id), typeid(CourseListCallback).name()) << id;
    EXPECT_EQ(kind(5), typeid(EnterCourseRoomCallback).name());
    EXPECT_EQ(kind(10), typeid(FinishCourseCallback).name());
    EXPECT_EQ(kind(17), typeid(AllAgoraUidCallback).name());
    EXPECT_EQ(kind(23), typeid(CoursewareImgCallback).name());
    EXPECT_EQ(kind(29), typeid(SendAgoraCommandCallback).name());
    EXPECT_EQ(kind(30), typeid(RequestCoursewareInfoCallback).name());
    EXPECT_EQ(kind(31), typeid(AllAgoraUserInfoCallback).name());
    EXPECT_EQ(kind(32), typeid(UserAvatarCallback).name());
}

TEST(ResponseCallbackRegistryTest, DestroyingItReleasesItsCallbacks)
{
    // The count covers callbacks outside this registry too, so the checks are relative to its
    // value at the start.
    const int before = HttpConnectionCallback2::Alive();
    {
        ResponseCallbackRegistry registry;
        // No callback has been asked for yet, so all 32 must be created by the constructor and not
        // on first lookup.
        EXPECT_EQ(HttpConnectionCallback2::Alive(), before + 32);
    }
    EXPECT_EQ(HttpConnectionCallback2::Alive(), before);
}

// Looks the type up by its spelled name and compares the result with the compile-time id. A failed
// ASSERT returns from this helper only, so the caller still goes on to the remaining types.
template <typename T>
void ExpectRegistered(const char* name)
{
    const int id = QMetaType::type(name);
    ASSERT_NE(id, QMetaType::UnknownType) << name;
    EXPECT_EQ(id, qMetaTypeId<T>()) << name;
    EXPECT_EQ(QMetaType::sizeOf(id), static_cast<int>(sizeof(T))) << name;
}

TEST(ResponseCallbackRegistryTest, RegistersTheReplyTypesUnderTheirSignalNames)
{
    ResponseCallbackRegistry registry;
    ExpectRegistered<int>("int");
    ExpectRegistered<std::string>("std::string");
    ExpectRegistered<CoursewareInfoResponse>("CoursewareInfoResponse");
    ExpectRegistered<AllAgoraUserInfoResponse>("AllAgoraUserInfoResponse");
    ExpectRegistered<LoginResponse>("LoginResponse");
    ExpectRegistered<EnterCourseRoomResponse>("EnterCourseRoomResponse");
    ExpectRegistered<FinishCourseResponse>("FinishCourseResponse");
    ExpectRegistered<CoursewareImgListResponse>("CoursewareImgListResponse");
    ExpectRegistered<CoursewareImgResponse>("CoursewareImgResponse");
    ExpectRegistered<UploadCoursewareResponse>("UploadCoursewareResponse");
    ExpectRegistered<CoursewareListResponse>("CoursewareListResponse");
    ExpectRegistered<DeleteCoursewareResponse>("DeleteCoursewareResponse");
    ExpectRegistered<CourseListResponse>("CourseListResponse");
    ExpectRegistered<DelayCourseResponse>("DelayCourseResponse");
    ExpectRegistered<FeedbackResponse>("FeedbackResponse");
    ExpectRegistered<RemoteHelpResponse>("RemoteHelpResponse");
    ExpectRegistered<CancelRmtHelpResponse>("CancelRmtHelpResponse");
    ExpectRegistered<QueryRmtHelpStateResponse>("QueryRmtHelpStateResponse");
    ExpectRegistered<TeacherCommentResponse>("TeacherCommentResponse");
    ExpectRegistered<StudentCommentResponse>("StudentCommentResponse");
    ExpectRegistered<StarCommentResponse>("StarCommentResponse");
    ExpectRegistered<SaveDeviceInfoResponse>("SaveDeviceInfoResponse");
    ExpectRegistered<StartRecordResponse>("StartRecordResponse");
    ExpectRegistered<StopRecordResponse>("StopRecordResponse");
}

TEST(ResponseCallbackRegistryTest, AQueuedReplySignalDeliversAnIntactCopy)
{
    // Makes sure the singleton exists before the worker asks for it, so that it is not first built
    // on that thread.
    BackendServer::GetInstance();
    Received<CoursewareListResponse> listed(&BackendServer::SigReqCoursewareListRet);
    CoursewareListResponse sent;
    sent.code = 200;
    sent.message = "成功";
    Courseware courseware;
    courseware.coursewareUuid = "cw-1";
    // This value does not fit in 32 bits, so a narrowed field would show up in the check below.
    courseware.updateTime = 1700000000123ULL;
    courseware.coursewareImages.assign(
        2, CoursewareImage("img", "cw-1", "http://x/1.png", 1280, 720, "md5", "1"));
    // Three coursewares with two images each make nested vectors. The checks read the last element
    // at both levels, data[2] and coursewareImages[1].
    sent.data.assign(3, courseware);
    // The lambda holds sent by reference, so sent must outlive the thread; the wait() below
    // ensures that.
    std::unique_ptr<QThread> worker(
        QThread::create([&] { emit BackendServer::GetInstance()->SigReqCoursewareListRet(sent); }));
    worker->start();
    worker->wait();
    ASSERT_TRUE(listed.WaitFor(1));
    const CoursewareListResponse& got = listed.Last();
    EXPECT_EQ(got.message, "成功");
    ASSERT_EQ(got.data.size(), 3u);
    EXPECT_EQ(got.data[2].updateTime, 1700000000123ULL);
    ASSERT_EQ(got.data[2].coursewareImages.size(), 2u);
    EXPECT_EQ(got.data[2].coursewareImages[1].width, 1280u);
    EXPECT_EQ(got.data[2].coursewareImages[1].imageUrl, "http://x/1.png");
}

}  // namespace
}  // namespace velqo::test
