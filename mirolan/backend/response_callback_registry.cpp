/*
 * Fills a table from request id to the object that handles the reply, and lends out raw pointers
 * from it. The constructor does all the writing: it hands freshly allocated callbacks to Add,
 * which puts them under unique_ptr, and registers the reply records with Qt. Lookups afterwards
 * are plain const finds without a lock, so the table must be complete before other threads see it.
 */
#include "mirolan/backend/response_callback_registry.h"

#include "mirolan/backend/http_connect_callback.h"
#include "mirolan/backend/reply_metatypes.h"
#include "mirolan/backend/user_avatar_callback.h"

namespace velqo {

namespace {

// The names under which the facade's signals carry the replies.
void RegisterReplyTypes()
{
    // The string has to match the type name as a signal's signature spells it, because a queued
    // connection looks its argument types up by name at run time. A reply type added to such a
    // signal needs a line here too; without it the queued call is not delivered.
    qRegisterMetaType<LoginResponse>("LoginResponse");
    qRegisterMetaType<EnterCourseRoomResponse>("EnterCourseRoomResponse");
    qRegisterMetaType<FinishCourseResponse>("FinishCourseResponse");
    qRegisterMetaType<CoursewareImgListResponse>("CoursewareImgListResponse");
    qRegisterMetaType<CoursewareImgResponse>("CoursewareImgResponse");
    qRegisterMetaType<UploadCoursewareResponse>("UploadCoursewareResponse");
    qRegisterMetaType<CoursewareListResponse>("CoursewareListResponse");
    qRegisterMetaType<DeleteCoursewareResponse>("DeleteCoursewareResponse");
    qRegisterMetaType<CourseListResponse>("CourseListResponse");
    qRegisterMetaType<DelayCourseResponse>("DelayCourseResponse");
    qRegisterMetaType<FeedbackResponse>("FeedbackResponse");
    qRegisterMetaType<RemoteHelpResponse>("RemoteHelpResponse");
    qRegisterMetaType<CancelRmtHelpResponse>("CancelRmtHelpResponse");
    qRegisterMetaType<QueryRmtHelpStateResponse>("QueryRmtHelpStateResponse");
    qRegisterMetaType<TeacherCommentResponse>("TeacherCommentResponse");
    qRegisterMetaType<StudentCommentResponse>("StudentCommentResponse");
    qRegisterMetaType<StarCommentResponse>("StarCommentResponse");
    qRegisterMetaType<SaveDeviceInfoResponse>("SaveDeviceInfoResponse");
    // The recording signal carries these two as well.
    qRegisterMetaType<StartRecordResponse>("StartRecordResponse");
    qRegisterMetaType<StopRecordResponse>("StopRecordResponse");
    // Only the pointer is copied through a queued signal, not the pixmap, so the pixmap must still
    // exist when the slot runs.
    qRegisterMetaType<QPixmap*>("QPixmap*");
}

}  // namespace

ResponseCallbackRegistry::ResponseCallbackRegistry()
{
    Add(0, new LoginCallback);
    // Ids 1 to 4 get an object each, not a shared one: every map entry deletes its own callback,
    // so a shared pointer would be deleted four times.
    for (RequestId id = 1; id <= 4; ++id)
        Add(id, new CourseListCallback);
    Add(5, new EnterCourseRoomCallback);
    Add(6, new UploadCoursewareCallback);
    Add(7, new CoursewareListCallback);
    Add(8, new DeleteCoursewareCallback);
    Add(9, new CoursewareImgListCallback);
    Add(10, new FinishCourseCallback);
    Add(11, new StartRecordCallback);
    Add(12, new StopRecordCallback);
    Add(13, new UploadRecordFileCallback);
    Add(14, new LoginCallback);
    Add(15, new CourseListCallback);
    Add(16, new CourseListCallback);
    Add(17, new AllAgoraUidCallback);
    // The key exists but holds an empty unique_ptr, so a lookup of 18 gives nullptr just as an
    // unknown id does.
    Add(18, nullptr);
    Add(19, new DelayCourseCallback);
    Add(20, new RemoteHelpCallback);
    Add(21, new CancelRmtHelpCallback);
    Add(22, new QueryRmtHelpStateCallback);
    Add(kCoursewareImg, new CoursewareImgCallback);
    Add(24, new FeedbackCallback);
    Add(25, new TeacherCommentCallback);
    Add(26, new StudentCommentCallback);
    Add(27, new StarCommentCallback);
    Add(28, new SaveDeviceInfoCallback);
    Add(29, new SendAgoraCommandCallback);
    qRegisterMetaType<int>("int");
    Add(30, new RequestCoursewareInfoCallback);
    qRegisterMetaType<CoursewareInfoResponse>("CoursewareInfoResponse");
    Add(31, new AllAgoraUserInfoCallback);
    qRegisterMetaType<AllAgoraUserInfoResponse>("AllAgoraUserInfoResponse");
    Add(32, new UserAvatarCallback);
    qRegisterMetaType<std::string>("std::string");
    RegisterReplyTypes();
}

// The map deletes the callbacks here, so pointers from GetCallback must not be used after the
// registry is gone.
ResponseCallbackRegistry::~ResponseCallbackRegistry() = default;

HttpConnectionCallback2* ResponseCallbackRegistry::GetCallback(RequestId id) const
{
    // Uses find because operator[] would insert an empty entry for an unknown id, changing the map
    // under concurrent readers.
    const auto found = callbacks_.find(id);
    return found != callbacks_.end() ? found->second.get() : nullptr;
}

void ResponseCallbackRegistry::Add(RequestId id, HttpConnectionCallback2* callback)
{
    // Takes ownership. A second Add for the same id deletes the earlier callback and keeps the
    // later one.
    callbacks_[id].reset(callback);
}

}  // namespace velqo
