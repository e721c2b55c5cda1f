/*
 * Builds the request addresses for a set of GET calls, each an endpoint from UrlConfigurator,
 * followed in most cases by a query from QueryWriter. The addresses are put together in the
 * constructors, so an endpoint changed later does not reach an existing object. CourseListConnect
 * alone has to choose its endpoint, by role and course type.
 */
#include "libcomms/api_get_connects.h"

#include "libcomms/query_writer.h"

namespace velqo {

namespace {

std::string Endpoint(UrlConfigurator::Url key)
{
    return UrlConfigurator::GetInstance()->GetUrl(key);
}

std::string CourseListQuery(const CourseListRequest& request)
{
    return QueryWriter()
        .Add("token", request.token)
        .Add("pageNo", request.pageNo)
        .Add("pageSize", request.pageSize)
        .Text();
}

}  // namespace

AllAgoraUidConnect::AllAgoraUidConnect(const AllAgoraUidRequest& request)
    : HttpGetConnect(Endpoint(UrlConfigurator::req_all_agora_uid) +
                     QueryWriter().Add("token", request.token).Add("courseUuid", request.courseUuid).Text())
{
}

// Names no base constructor with an address, because the endpoint has to be chosen first; address
// and request type are therefore both set in the body.
CourseListConnect::CourseListConnect(const CourseListRequest& request, RoleType role)
{
    UrlConfigurator::Url key;
    // key has no value until EndpointFor returns true, and the conditional reads it only in that
    // case. For a role without a list the base stays empty and the address consists of the query
    // alone.
    const std::string base = EndpointFor(role, request.courseType, key) ? Endpoint(key) : std::string();
    setRequestUrl(base + CourseListQuery(request));
    setRequestType(kRequestGet);
}

bool CourseListConnect::SetRequest(const CourseListRequest& request)
{
    setRequestUrl(CourseListQuery(request));
    return true;
}

bool CourseListConnect::EndpointFor(RoleType role, const std::string& course_type, UrlConfigurator::Url& key)
{
    // The match is exact and case-sensitive: "1Tn" selects the separate list, while "1tn", an
    // empty text or any other value selects the ordinary one. Only teachers and students have both
    // lists; for the other roles the course type makes no difference.
    const bool one_to_n = course_type == "1Tn";
    switch (role) {
        case kRoleTeacher:
            key = one_to_n ? UrlConfigurator::req_teacher_course_list_1tn
                           : UrlConfigurator::req_teacher_course_list;
            return true;
        case kRoleStudent:
            key = one_to_n ? UrlConfigurator::req_student_course_list_1tn
                           : UrlConfigurator::req_student_course_list;
            return true;
        case kRoleClassMonitor:
            key = UrlConfigurator::req_monitor_course_list;
            return true;
        // Technical support sits in the lessons the advisers and head
        // teachers see; without a list it could enter none.
        case kRoleCourseAdviser:
        case kRoleHeadTeacher:
        case kRoleTechnicalSupport:
            key = UrlConfigurator::req_cccr_test_course_list;
            return true;
        // key is left untouched here, so a caller must not use it after false. A new role needs a
        // case above to get a list.
        default:
            return false;
    }
}

QueryRmtHelpStateConnect::QueryRmtHelpStateConnect(const QueryRmtHelpStateRequest& request)
    : HttpGetConnect(Endpoint(UrlConfigurator::req_query_remote_help_state) +
                     QueryWriter()
                         .Add("token", request.token)
                         .Add("technicalAssistanceUuid", request.technicalAssistanceUuid)
                         .Text())
{
}

StarCommentConnect::StarCommentConnect(const StarCommentRequest& request)
    : HttpGetConnect(Endpoint(UrlConfigurator::req_star_comment) +
                     QueryWriter().Add("token", request.token).Add("star", request.star).Text())
{
}

LeaveClassroomConnect::LeaveClassroomConnect(const LeaveCourseRoomRequest&)
    : HttpGetConnect(Endpoint(UrlConfigurator::req_leave_classroom))
{
}

}  // namespace velqo
