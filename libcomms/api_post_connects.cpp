/*
 * Builds each JSON POST call in one step: the constructor looks up the endpoint for its key,
 * serializes the request record and passes both strings to HttpPostConnect. The list at the end
 * pairs each class with its record and endpoint key, so a new call needs one line here and one in
 * the header.
 */
#include "libcomms/api_post_connects.h"

#include "libcomms/struct_json_writer.h"
#include "libcomms/url_configurator.h"

namespace velqo {

namespace {

template <typename Record>
std::string JsonBody(const Record& request)
{
    // The writer lives for one call only, so nothing carries over from one request body to the
    // next.
    StructJsonWriter writer;
    return writer.Serialize(request);
}

std::string Endpoint(UrlConfigurator::Url key)
{
    return UrlConfigurator::GetInstance()->GetUrl(key);
}

}  // namespace

// The key is given without its scope because the macro adds it: req_login becomes
// UrlConfigurator::req_login. A misspelt key therefore stops the build instead of failing at run
// time.
#define VELQO_DEFINE_JSON_POST(Name, Record, key) \
    Name::Name(const Record& request) : HttpPostConnect(Endpoint(UrlConfigurator::key), JsonBody(request)) {}

VELQO_DEFINE_JSON_POST(CancelRmtHelpConnect, CancelRmtHelpRequest, req_cancel_remote_help)
VELQO_DEFINE_JSON_POST(CoursewareImgListConnect, CoursewareImgListRequest, req_courseware_img_list)
VELQO_DEFINE_JSON_POST(CoursewareListConnect, CoursewareListRequest, req_courseware_list)
VELQO_DEFINE_JSON_POST(DelayCourseConnect, DelayCourseRequest, req_delay_course)
VELQO_DEFINE_JSON_POST(DeleteCoursewareConnect, DeleteCoursewareRequest, req_delete_courseware)
VELQO_DEFINE_JSON_POST(EnterCourseRoomConnect, EnterCourseRoomRequest, req_enter_course_room)
VELQO_DEFINE_JSON_POST(FeedbackConnect, FeedbackRequest, req_feedback)
VELQO_DEFINE_JSON_POST(FinishCourseConnect, FinishCourseRequest, req_finish_course)
VELQO_DEFINE_JSON_POST(LoginConnect, LoginRequest, req_login)
VELQO_DEFINE_JSON_POST(LoginConnectCRM, LoginRequestCRM, req_crm_login)
VELQO_DEFINE_JSON_POST(RemoteHelpConnect, RemoteHelpRequest, req_remote_help)
VELQO_DEFINE_JSON_POST(SaveDeviceInfoConnect, SaveDeviceInfoRequest, req_save_device_info)
VELQO_DEFINE_JSON_POST(StartRecordConnect, StartRecordRequest, req_startrecord)
VELQO_DEFINE_JSON_POST(StopRecordConnect, StopRecordRequest, req_stoprecord)
VELQO_DEFINE_JSON_POST(StudentCommentConnect, StudentCommentRequest, req_student_comment)
VELQO_DEFINE_JSON_POST(TeacherCommentConnect, TeacherCommentRequest, req_teacher_comment)

#undef VELQO_DEFINE_JSON_POST

}  // namespace velqo
