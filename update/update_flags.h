#pragma once

#include <QStringList>

namespace velqo {

// The updater's command line: "-update" (required), "-silent", "-startup",
// in any order.
struct UpdateFlags {
    bool update = false;
    bool silent = false;
    bool startup = false;
};

// Sets the flags named in arguments (exact, case-sensitive matches, the
// program path included); looks only when there is more than one argument.
// Flags are only ever set, never cleared.
void ParseUpdateFlags(const QStringList& arguments, UpdateFlags& flags);

// The process-wide flags, parsed from QCoreApplication::arguments() on every
// call.
UpdateFlags& GetUpdateFlags();

}  // namespace velqo
