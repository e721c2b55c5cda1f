#pragma once

#include <string>

namespace velqo {

// Writes a client "mirolan.cfg" that points every endpoint key of
// "application.api" at a devserver on loopback port: plain values
// ("application.encrypt" isencrypt 0), the role of a fresh installation
// (teacher, "application.user" role 0), the run flag cleared, and the
// reset-password page. False with a reason when the file cannot be written.
bool WriteClientConfig(const std::string& path, int port, std::string& error);

}  // namespace velqo
