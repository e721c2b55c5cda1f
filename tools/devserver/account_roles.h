#pragma once

#include <string>

namespace velqo {

// The user-type texts of the login calls by role index: "teacher",
// "student", "monitor", "cc", "cr", "ta"; empty outside 0 to 5.
std::string RoleName(int role);

// The role whose user-type text this is, in any letter case; -1 for none.
int RoleOfName(const std::string& name);

// Staff roles log in with a login name, teachers and students with a phone.
bool IsStaffRole(int role);

}  // namespace velqo
