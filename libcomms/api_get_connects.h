#pragma once

// The backend calls sent as GET: the endpoint value followed by a query built
// from the request record (values percent-encoded by QueryWriter).

#include "libcomms/http_method_connects.h"
#include "libcomms/role_type.h"
#include "libcomms/url_configurator.h"

#include "libbedrock/api/course_list_records.h"
#include "libbedrock/api/course_room_records.h"
#include "libbedrock/api/feedback_records.h"
#include "libbedrock/api/member_records.h"
#include "libbedrock/api/remote_help_records.h"

namespace velqo {

class AllAgoraUidConnect : public HttpGetConnect {
public:
    explicit AllAgoraUidConnect(const AllAgoraUidRequest& request);
};

class CourseListConnect : public HttpGetConnect {
public:
    CourseListConnect(const CourseListRequest& request, RoleType role);

    // Replaces the URL without the endpoint table. The record carries no
    // address of its own, so the URL is the query alone; always true.
    bool SetRequest(const CourseListRequest& request);

    // The endpoint key for role and course type; false when the role has
    // none (technical support and above), and the URL is the query alone.
    static bool EndpointFor(RoleType role, const std::string& course_type, UrlConfigurator::Url& key);
};

class QueryRmtHelpStateConnect : public HttpGetConnect {
public:
    explicit QueryRmtHelpStateConnect(const QueryRmtHelpStateRequest& request);
};

class StarCommentConnect : public HttpGetConnect {
public:
    explicit StarCommentConnect(const StarCommentRequest& request);
};

// The endpoint value alone; the record carries nothing.
class LeaveClassroomConnect : public HttpGetConnect {
public:
    explicit LeaveClassroomConnect(const LeaveCourseRoomRequest& request);
};

}  // namespace velqo
