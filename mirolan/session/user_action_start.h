#pragma once

namespace velqo {

// After a successful login: the user-action log is made for the logged-in
// user (its real-time uid names the file) and this program's version, and
// its first page packet, the login page's, is recorded. The log exists once
// per process, so the first login names it.
void StartUserActionLog();

}  // namespace velqo
