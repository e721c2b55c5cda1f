#pragma once

#include <cstddef>
#include <string>

// The 41 keys of the group application.api, in the order they are read; the
// endpoint enumeration, the record fields and the key names come from here.
// clang-format off
#define VELQO_URL_KEYS(X)                                                             \
    X(req_login) X(req_student_course_list_1tn) X(req_teacher_course_list_1tn)        \
    X(req_student_course_list) X(req_teacher_course_list) X(req_enter_course_room)    \
    X(req_upload_courseware) X(req_courseware_list) X(req_delete_courseware)          \
    X(req_courseware_img_list) X(req_finish_course) X(req_startrecord)                \
    X(req_stoprecord) X(req_upload_record_file) X(req_crm_login) X(req_heartbeat)     \
    X(client_homepage) X(client_homepage_xp) X(client_courseware_page)                \
    X(req_cccr_test_course_list) X(req_cccr_test_course_history_list)                 \
    X(req_monitor_course_list) X(req_monitor_course_history_list)                     \
    X(req_all_agora_uid) X(req_leave_classroom) X(req_delay_course) X(req_feedback)   \
    X(req_remote_help) X(req_cancel_remote_help) X(req_query_remote_help_state)       \
    X(req_upload_log_file) X(req_teacher_comment) X(req_student_comment)              \
    X(req_star_comment) X(req_save_device_info) X(req_send_agora_cmd_log)             \
    X(req_upload_courseware_source) X(req_courseware_info)                            \
    X(req_all_agora_user_info) X(req_upload_courseware_source_last)                   \
    X(req_upload_courseware_new)
// clang-format on

namespace velqo {

// The endpoint values as a source read them, one public field per key.
class HttpRequestUrl {
public:
#define VELQO_URL_FIELD(key) std::string key;
    VELQO_URL_KEYS(VELQO_URL_FIELD)
#undef VELQO_URL_FIELD

    HttpRequestUrl();
    HttpRequestUrl(const HttpRequestUrl& other);
    HttpRequestUrl& operator=(const HttpRequestUrl& other);
    ~HttpRequestUrl();
};

inline constexpr std::size_t kUrlKeyCount = 41;

// Name of key index (0 to 40) and the field holding it, for walking the keys
// in order.
const char* UrlKeyName(std::size_t index);
std::string& UrlField(HttpRequestUrl& record, std::size_t index);

}  // namespace velqo
