#pragma once

#include <QString>

#include <cstdint>
#include <string>

namespace velqo {

// The two per-installation switches in "/mirolan.cfg" of the program folder.
// Every call reads the file anew; a missing file, group or setting is
// reported and never created.

// The integer "role" of "application.user"; -1 on any failure.
int32_t GetApplicationRole();
// True when the integer "isrun" of "application.run" is greater than 0.
bool IsApplicationRunning();
// Stores value as "isrun" and writes the file back; true only when the value
// was stored and is greater than 0.
bool SetApplicationRunning(int32_t value);

// The same three operations on a configuration file at a given path.
class ApplicationConfigFile {
public:
    explicit ApplicationConfigFile(std::string path);

    // "/mirolan.cfg" in the program folder.
    static std::string DefaultPath();

    int32_t Role() const;
    bool IsRunning() const;
    bool SetRunning(int32_t value) const;

private:
    std::string path_;
};

}  // namespace velqo
