#pragma once

#include <QString>
#include <QStringList>

namespace velqo {

// Where the client's single-instance socket lives. The name is the program
// file name followed by the role number ("mirolan1" for a student client),
// so one client per role runs for a user. The socket sits in a folder only
// this user can write to, so no other account can listen under the name or
// block it with a file of its own.

// Program file name + decimal role ("-1" when no role is configured).
QString SingleInstanceName(const QString& program_file_name, int role);

// True for a real folder (no link) owned by this user that neither group nor
// others may write to.
bool IsPrivateFolder(const QString& folder);

// The first private folder that leaves room for a socket address of these:
// $XDG_RUNTIME_DIR, a folder "mirolan-<uid>" of our own in the temporary
// folder (created 0700 when missing), the user data folder; + "/" + name.
// An empty text when none will do: the guard then does not run rather than
// use a shared place.
QString SingleInstanceServerPath(const QString& name);
// The same over given folders, none of which is created.
QString SingleInstanceServerPath(const QString& name, const QStringList& folders);

}  // namespace velqo
