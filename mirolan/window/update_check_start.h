#pragma once

#include <QString>

namespace velqo {

// Starts the program folder's updater with "-update" alone, so that its
// window shows the check from the start; detached, in the current folder.
// False, starting nothing, when the updater is not there.
bool StartUpdateCheck(const QString& program_folder);

}  // namespace velqo
