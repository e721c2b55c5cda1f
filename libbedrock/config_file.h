#pragma once

#include <libconfig.h++>

#include <string>

namespace velqo {

// Options every configuration file is read and written with: semicolon
// separators, colon assignment for groups, open brace on its own line, and
// the fsync bit (libconfig 1.5 ignores it; WriteConfigFile syncs itself).
inline constexpr int kConfigOptions = 86;

// Reads path into config with kConfigOptions; false on a missing or
// unreadable file or a parse error.
bool ReadConfigFile(libconfig::Config& config, const std::string& path);

// Writes config to path through WriteFileDurably: a reader never sees half a
// file, a link stays a link, a file in a read-only folder is rewritten in
// place. False when any step fails; the old file then stays as it was.
bool WriteConfigFile(libconfig::Config& config, const std::string& path);

}  // namespace velqo
