#pragma once

#include "tools/devserver/endpoint_table.h"

#include <string>

namespace velqo {

// Where the clients of a written configuration find the server and the
// broker.
struct ClientConfigTarget {
    std::string host = kDevServerHost;  // the name clients reach devserver by
    int port = kDevServerDefaultPort;
    std::string heartbeat_host = kDevServerHost;
    // The broker on host: TLS on this port with this CA file (relative to
    // the configuration's folder, or absolute) when the port is not 0.
    int broker_tls_port = 0;
    std::string broker_ca;
};

// Writes a client "mirolan.cfg" that points every endpoint key of
// "application.api" at a devserver reached by target's host and port: plain
// values ("application.encrypt" isencrypt 0), the role of a fresh
// installation (teacher, "application.user" role 0), the run flag cleared,
// the reset-password page, the heartbeat channel on target's heartbeat host,
// and the broker on the same host. False with a reason when the file cannot
// be written.
bool WriteClientConfig(const std::string& path, const ClientConfigTarget& target, std::string& error);

}  // namespace velqo
