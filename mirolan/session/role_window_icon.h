#pragma once

#include <QIcon>

namespace velqo {

// The icon of the client's windows for the session's role: the teacher's
// and the student's logos, none for the staff roles.
QIcon GetRoleWindowIcon();
QIcon GetRoleWindowIcon(int role);

}  // namespace velqo
