#pragma once

namespace velqo {

// Role index of the logged-in user; picks the course list endpoint.
enum RoleType {
    kRoleTeacher = 0,
    kRoleStudent = 1,
    kRoleClassMonitor = 2,
    kRoleCourseAdviser = 3,
    kRoleHeadTeacher = 4,
    kRoleTechnicalSupport = 5,
};

}  // namespace velqo
