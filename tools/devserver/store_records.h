#pragma once

// The rows the development backend keeps, as its store hands them out.

#include <cstdint>
#include <string>

namespace velqo {

struct AccountRow {
    std::string uuid;
    int role = 0;            // RoleType: 0 teacher, 1 student, 2 monitor, 3 cc, 4 cr, 5 ta
    std::string phone;       // teachers and students log in with it
    std::string login_name;  // staff log in with it
    std::string password;    // as typed; checked through the login hash
    std::string name;
    uint32_t agora_uid = 0;  // the account's real-time id
};

struct CourseRow {
    std::string uuid;
    int64_t number = 0;      // also the lesson's recording id
    std::string class_type;  // "1T1" or "1Tn"
    std::string subject;
    std::string grade;
    std::string date;        // lesson zone, "YYYY-MM-DD"
    std::string start_time;  // lesson zone, "HH:MM"
    std::string end_time;
    std::string teacher_uuid;
    uint32_t parent_uid = 0;  // 0: no parent in the lesson
    std::string appraise_uuid;
    uint32_t course_type = 1;
    bool finished = false;
};

// One member of a course besides its teacher, in roster order.
struct MemberRow {
    std::string account_uuid;
    int role = 0;
};

struct CoursewareRow {
    std::string uuid;
    std::string teacher_uuid;
    std::string name;
    std::string file;         // below the files folder
    std::string source_file;  // the Office original, when one followed
    uint32_t page_num = 0;
    uint32_t conver_status = 0;  // 1: pages ready
    uint64_t update_time = 0;    // milliseconds since 1970
};

struct PageRow {
    std::string image_uuid;
    std::string courseware_uuid;
    int page_no = 0;
    std::string file;  // below the files folder
    std::string md5;
    uint32_t width = 0;
    uint32_t height = 0;
    std::string image_name;
};

struct HelpRow {
    std::string uuid;
    std::string account_uuid;
    int status = 0;  // kHelpWaiting, kHelpCancelled or kHelpTakenOver
    // As the client sent them.
    std::string assistance_id;
    std::string assistance_pwd;
    std::string issue;
};

inline constexpr int kHelpWaiting = 1;
inline constexpr int kHelpCancelled = 2;
// Support has taken the request over. No call of the client's API sets it:
// tests set it in the store to play the supporter.
inline constexpr int kHelpTakenOver = 3;

struct StarTagRow {
    std::string uuid;
    int star = 0;
    std::string content;
};

}  // namespace velqo
