#pragma once

#include <string>

namespace velqo {

// Writes a client "mirolan.cfg" that points every endpoint key of
// "application.api" at a devserver on loopback port: plain values
// ("application.encrypt" isencrypt 0), the role of a fresh installation
// (teacher, "application.user" role 0), the run flag cleared, and the
// reset-password page; the heartbeat channel on the loopback address given.
// False with a reason when the file cannot be written.
bool WriteClientConfig(const std::string& path, int port, const std::string& heartbeat_host,
                       std::string& error);

}  // namespace velqo
