/*
 * Maps the client's URL keys to the paths this server answers, in both directions. One constant
 * table feeds everything: FindEndpoint searches it by key, FindEndpointByPath by request path, and
 * EndpointValue turns a key into the full URL. Because the URLs handed out and the lookup of
 * incoming paths read the same rows, a path changed here changes for both.
 */
#include "tools/devserver/endpoint_table.h"

namespace velqo {

namespace {

using U = UrlConfigurator;
using M = EndpointMethod;
using B = EndpointBody;

// A row holds the key, the method, the body kind, the path and whether the URL takes a query. The
// GET rows have no body and take a query; the POST rows carry JSON or multipart and take none.
// Keys and paths are both unique, and must stay so, because the searches stop at the first match
// and a duplicate further down would not be found.
const std::vector<Endpoint> kTable = {
    {U::req_login, M::kPost, B::kJson, "/api/user/login", false},
    {U::req_student_course_list_1tn, M::kGet, B::kNone, "/api/student/course/list-1tn", true},
    {U::req_teacher_course_list_1tn, M::kGet, B::kNone, "/api/teacher/course/list-1tn", true},
    {U::req_student_course_list, M::kGet, B::kNone, "/api/student/course/list", true},
    {U::req_teacher_course_list, M::kGet, B::kNone, "/api/teacher/course/list", true},
    {U::req_enter_course_room, M::kPost, B::kJson, "/api/course/enter", false},
    {U::req_upload_courseware, M::kPost, B::kMultipart, "/api/courseware/upload", false},
    {U::req_courseware_list, M::kPost, B::kJson, "/api/courseware/list", false},
    {U::req_delete_courseware, M::kPost, B::kJson, "/api/courseware/delete", false},
    {U::req_courseware_img_list, M::kPost, B::kJson, "/api/courseware/images", false},
    {U::req_finish_course, M::kPost, B::kJson, "/api/course/finish", false},
    {U::req_startrecord, M::kPost, B::kJson, "/api/record/start", false},
    {U::req_stoprecord, M::kPost, B::kJson, "/api/record/stop", false},
    {U::req_upload_record_file, M::kPost, B::kMultipart, "/api/record/upload", false},
    {U::req_crm_login, M::kPost, B::kJson, "/api/staff/login", false},
    {U::client_homepage, M::kGet, B::kNone, "/client/homepage", true},
    {U::client_homepage_xp, M::kGet, B::kNone, "/client/homepage-xp", true},
    {U::client_courseware_page, M::kGet, B::kNone, "/client/courseware", true},
    {U::req_cccr_test_course_list, M::kGet, B::kNone, "/api/cccr/course/list", true},
    {U::req_cccr_test_course_history_list, M::kGet, B::kNone, "/api/cccr/course/history", true},
    {U::req_monitor_course_list, M::kGet, B::kNone, "/api/monitor/course/list", true},
    {U::req_monitor_course_history_list, M::kGet, B::kNone, "/api/monitor/course/history", true},
    {U::req_all_agora_uid, M::kGet, B::kNone, "/api/course/uids", true},
    {U::req_leave_classroom, M::kGet, B::kNone, "/api/course/leave", true},
    {U::req_delay_course, M::kPost, B::kJson, "/api/course/delay", false},
    {U::req_feedback, M::kPost, B::kJson, "/api/feedback", false},
    {U::req_remote_help, M::kPost, B::kJson, "/api/help/request", false},
    {U::req_cancel_remote_help, M::kPost, B::kJson, "/api/help/cancel", false},
    {U::req_query_remote_help_state, M::kGet, B::kNone, "/api/help/state", true},
    // The crash-report sender posts to this path on the backend's host.
    {U::req_upload_log_file, M::kPost, B::kMultipart, "/client/upload/uploadLog", false},
    {U::req_teacher_comment, M::kPost, B::kJson, "/api/comment/teacher", false},
    {U::req_student_comment, M::kPost, B::kJson, "/api/comment/student", false},
    {U::req_star_comment, M::kGet, B::kNone, "/api/comment/tags", true},
    {U::req_save_device_info, M::kPost, B::kJson, "/api/device/info", false},
    {U::req_send_agora_cmd_log, M::kPost, B::kJson, "/api/course/command-log", false},
    {U::req_upload_courseware_source, M::kPost, B::kMultipart, "/api/courseware/upload/source", false},
    {U::req_courseware_info, M::kGet, B::kNone, "/api/courseware/info", true},
    {U::req_all_agora_user_info, M::kGet, B::kNone, "/api/course/members", true},
    {U::req_upload_courseware_source_last, M::kPost, B::kMultipart, "/api/courseware/upload/source-last",
     false},
    {U::req_upload_courseware_new, M::kPost, B::kMultipart, "/api/courseware/upload/new", false},
};

}  // namespace

const std::vector<Endpoint>& EndpointTable()
{
    // The table is constant and lives as long as the program, so this reference and the pointers
    // from the searches below stay valid.
    return kTable;
}

// Walks the rows in order and returns null for a key without one, such as req_heartbeat, so
// callers must check the result.
const Endpoint* FindEndpoint(UrlConfigurator::Url key)
{
    for (const Endpoint& endpoint : kTable) {
        if (endpoint.key == key)
            return &endpoint;
    }
    return nullptr;
}

// The whole path must match, including case. "/api/course/enter" is found, but
// "/api/course/enter/" or a path with its query still attached gives null. The method is not
// compared, so a match says nothing about whether the request used the right one.
const Endpoint* FindEndpointByPath(const std::string& path)
{
    for (const Endpoint& endpoint : kTable) {
        if (path == endpoint.path)
            return &endpoint;
    }
    return nullptr;
}

// Adds no slash at the end, because the table's paths begin with one.
std::string BaseUrl(const std::string& host, int port)
{
    return "http://" + host + ":" + std::to_string(port);
}

std::string EndpointValue(UrlConfigurator::Url key, const std::string& host, int port,
                          const std::string& heartbeat_host)
{
    // The heartbeat has no row in the table, so it is answered before the search; otherwise it
    // would come out empty. Its value is passed on as given, without a scheme, port or path added.
    if (key == UrlConfigurator::req_heartbeat)
        return heartbeat_host;
    const Endpoint* endpoint = FindEndpoint(key);
    // An empty string marks a key this server has no endpoint for.
    if (endpoint == nullptr)
        return std::string();
    // The question mark lets parameters be appended directly: req_star_comment ends in
    // "/api/comment/tags?", while req_enter_course_room ends in "/api/course/enter".
    return BaseUrl(host, port) + endpoint->path + (endpoint->takes_query ? "?" : "");
}

}  // namespace velqo
