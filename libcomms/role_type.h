#pragma once

namespace velqo {

// Role index of the logged-in user; picks the course list endpoint. The
// index comes from outside, so any int is a valid (perhaps unknown) role.
enum RoleType : int {
    kRoleTeacher = 0,
    kRoleStudent = 1,
    kRoleClassMonitor = 2,
    kRoleCourseAdviser = 3,
    kRoleHeadTeacher = 4,
    kRoleTechnicalSupport = 5,
};

}  // namespace velqo
