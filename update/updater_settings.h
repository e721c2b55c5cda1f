#pragma once

#include <QString>

namespace velqo {

// What the updater works on and how long it waits. The defaults are the
// product's; tests point the program folder elsewhere and shorten the waits.
// Set before any worker starts and only read afterwards.
struct UpdaterSettings {
    // Empty: the folder of the running program.
    QString program_dir;
    // Ending the client: passes and the pause after each kill.
    int stop_passes = 300;
    int stop_interval_ms = 500;
};

UpdaterSettings& GetUpdaterSettings();
// The program folder the updater installs into.
QString UpdaterProgramDir();

}  // namespace velqo
