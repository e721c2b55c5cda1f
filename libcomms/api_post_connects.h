/*
 * Declares one small class for each JSON POST call, all generated from one macro. Each class adds
 * only a constructor taking its request record and inherits the rest from HttpPostConnect. The
 * constructor bodies come from a like list in the .cpp, and both lists must pair the same class
 * with the same record.
 */
#pragma once

// The backend calls sent as a JSON POST: the endpoint value unchanged and
// the request record written with all its keys in wire order.

#include "libcomms/http_method_connects.h"

#include "libbedrock/api/course_room_records.h"
#include "libbedrock/api/courseware_records.h"
#include "libbedrock/api/device_report_records.h"
#include "libbedrock/api/feedback_records.h"
#include "libbedrock/api/login_records.h"
#include "libbedrock/api/recording_records.h"
#include "libbedrock/api/remote_help_records.h"

// The expansion already ends with a semicolon after the class, which is why the uses below have
// none. The explicit constructor keeps a record from turning into a call by implicit conversion.
#define VELQO_JSON_POST_CONNECT(Name, Record) \
    class Name : public HttpPostConnect {     \
    public:                                   \
        explicit Name(const Record& request); \
    };

namespace velqo {

// A class listed here without its line in the .cpp still compiles, but fails to link once
// something constructs it.
VELQO_JSON_POST_CONNECT(CancelRmtHelpConnect, CancelRmtHelpRequest)
VELQO_JSON_POST_CONNECT(CoursewareImgListConnect, CoursewareImgListRequest)
VELQO_JSON_POST_CONNECT(CoursewareListConnect, CoursewareListRequest)
VELQO_JSON_POST_CONNECT(DelayCourseConnect, DelayCourseRequest)
VELQO_JSON_POST_CONNECT(DeleteCoursewareConnect, DeleteCoursewareRequest)
VELQO_JSON_POST_CONNECT(EnterCourseRoomConnect, EnterCourseRoomRequest)
VELQO_JSON_POST_CONNECT(FeedbackConnect, FeedbackRequest)
VELQO_JSON_POST_CONNECT(FinishCourseConnect, FinishCourseRequest)
VELQO_JSON_POST_CONNECT(LoginConnect, LoginRequest)
VELQO_JSON_POST_CONNECT(LoginConnectCRM, LoginRequestCRM)
VELQO_JSON_POST_CONNECT(RemoteHelpConnect, RemoteHelpRequest)
VELQO_JSON_POST_CONNECT(SaveDeviceInfoConnect, SaveDeviceInfoRequest)
VELQO_JSON_POST_CONNECT(StartRecordConnect, StartRecordRequest)
VELQO_JSON_POST_CONNECT(StopRecordConnect, StopRecordRequest)
VELQO_JSON_POST_CONNECT(StudentCommentConnect, StudentCommentRequest)
VELQO_JSON_POST_CONNECT(TeacherCommentConnect, TeacherCommentRequest)

}  // namespace velqo

#undef VELQO_JSON_POST_CONNECT
