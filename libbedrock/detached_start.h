#pragma once

#include <QString>
#include <QStringList>

namespace velqo {

// Starts a program (a path) that may outlive this one, and returns once it
// runs: false when it cannot be started. It leads a process group of its
// own, so an interrupt a terminal sends us does not reach it, but it stays
// in our session. A new session is a new scheduling group, and on a loaded
// machine that group was left unscheduled for seconds between its fork and
// its exec while the caller waited. It does not inherit our descriptors
// beyond the standard three. When it ends before us, the user-interface
// thread's event loop reaps it.
bool StartDetached(const QString& program, const QStringList& arguments, const QString& working_folder,
                   qint64* pid = nullptr);

}  // namespace velqo
