#pragma once

namespace velqo {

class ClassroomPresenter;

// The lesson's presenter for a role index (0 teacher, 1 student, 2 to 5 the
// staff roles), which makes its own model and classroom window and starts
// the lesson the session store holds; null for any other index. Also makes
// sure the classroom offers the network-reconnect window when signalling is
// lost.
ClassroomPresenter* CreateRoleClassroomPresenter(int role);

}  // namespace velqo
