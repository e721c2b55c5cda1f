#pragma once

// A seeded member's way into a lesson on a devserver reached at a base URL
// ("http://<address>:<port>"): its login and its admission, as plain HTTP
// exchanges on the calling thread (a test may call them from inside a
// network namespace).

#include "libbedrock/api/course_room_records.h"
#include "libbedrock/api/login_records.h"

#include <QString>

#include <string>

namespace velqo::test {

// The login request a client makes for an account with a password and a
// user type.
LoginRequest PhoneLoginRequest(const std::string& phone, const std::string& password,
                               const std::string& user_type);
// The login request of a staff account (phone accounts: PhoneLoginRequest).
LoginRequestCRM StaffLoginRequest(const std::string& name, const std::string& password,
                                  const std::string& user_type);
// The seeded account of role logged in (by phone, or by login name for the
// staff roles); its token (empty on failure).
std::string LogInAt(const QString& base_url, int role);
// The seeded account of role, logged in, enters the upcoming lesson.
EnterCourseRoomResponse EnterAt(const QString& base_url, int role);

}  // namespace velqo::test
