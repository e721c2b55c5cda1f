#pragma once

#include <string>

namespace velqo {

// Path of "mirolan.cfg" in the program folder, as 8-bit text.
std::string GetConfigFilePath();

// The client's own view of its configuration file. One per process.
class Mirolan {
public:
    virtual ~Mirolan() = default;

    static Mirolan* GetInstance();

    // True when the file was read and parsed; role takes the integer "role"
    // of "application.user" when the file has one and is left alone otherwise.
    virtual bool Load(int& role);
    // The configured role; -1 when the file is missing, broken or has none.
    int GetRole();

    // Load on a given file.
    static bool LoadFile(const std::string& path, int& role);
};

// The roles the client has windows for: 0 teacher, 1 student, 2 class
// monitor, 3 course adviser, 4 head teacher, 5 technical support.
bool IsClientRole(int role);

}  // namespace velqo
