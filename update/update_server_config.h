#pragma once

#include <string>

namespace velqo {

// The group "application.update" of "update.cfg" in the program folder.
struct UpdateServerConfig {
    int isencrypt = 0;
    std::string server;  // base address, scrambled when isencrypt is not 0
    std::string file;    // name of the update description on the server and here
};

// Names the address of the update description.
class UpdateServerConfigurator {
public:
    virtual ~UpdateServerConfigurator() = default;
    // The download page for student installations.
    virtual std::wstring GetUrl();
};

// The address built from "update.cfg": server + "/" + file.
class UpdateServerConfigFiles : public UpdateServerConfigurator {
public:
    // Fills record from the program folder's "update.cfg". False, with the
    // record unchanged, when the file is missing or unreadable, does not
    // parse, or its group lacks a key or holds one of another type. A file
    // without the group gives true and leaves the record as it was.
    static bool ReadConfig(UpdateServerConfig& record);
    static bool ReadConfigFile(const std::string& path, UpdateServerConfig& record);

    std::wstring GetUrl() override;
};

}  // namespace velqo
