/*
 * Maps role indexes to their user-type texts and back through one table, whose order is the index.
 */
#include "tools/devserver/account_roles.h"

#include <QString>

namespace velqo {

namespace {

const char* const kRoleNames[] = {"teacher", "student", "monitor", "cc", "cr", "ta"};
// Must equal the table's length, as both lookups index up to it.
constexpr int kRoleCount = 6;

}  // namespace

std::string RoleName(int role)
{
    return role >= 0 && role < kRoleCount ? kRoleNames[role] : "";
}

int RoleOfName(const std::string& name)
{
    for (int role = 0; role < kRoleCount; ++role) {
        if (QString::fromStdString(name).compare(QLatin1String(kRoleNames[role]), Qt::CaseInsensitive) == 0)
            return role;
    }
    return -1;
}

bool IsStaffRole(int role)
{
    // From 2, monitor, to 5, ta.
    return role >= 2 && role < kRoleCount;
}

}  // namespace velqo
