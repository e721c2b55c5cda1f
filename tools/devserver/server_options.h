#pragma once

#include "tools/devserver/dev_server.h"
#include "tools/devserver/endpoint_table.h"
#include "tools/devserver/heartbeat_server.h"

#include <QStringList>

#include <cstdint>
#include <optional>
#include <string>

namespace velqo {

// The command line:
//   devserver --data FOLDER [--port N] [--now SECONDS] [--max-body BYTES]
//             [--max-upload BYTES] [--broker HOST:PORT --broker-admin-file FILE]
//             [--heartbeat-port N] [--heartbeat-host ADDRESS] [--heartbeat-elsewhere]
//   devserver --write-config FILE [--port N] [--heartbeat-host ADDRESS]
//   devserver --write-broker FOLDER --broker HOST:PORT [--broker-tls PORT:CERT:KEY]
//   devserver --write-turn FOLDER --turn-secret SECRET [--turn-listen ADDRESS:PORT]
//             [--turn-external ADDRESS]
struct ServerOptions {
    std::string data_folder;
    int port = 0;
    std::optional<int64_t> now;  // pins the clock's start (seconds since 1970)
    BodyLimits limits;
    std::string write_config;  // write a client configuration file and stop
    std::string write_broker;  // write a private broker's files and stop
    // The Mosquitto broker that admissions are provisioned on (none when the
    // host is empty) and its administrator's credentials file.
    std::string broker_host;
    int broker_port = 0;
    std::string broker_admin_file;
    // A TLS listener on every address for the written broker: its port,
    // certificate and key (port 0: none).
    int broker_tls_port = 0;
    std::string broker_tls_cert;
    std::string broker_tls_key;
    // Write a TURN relay's files and stop: its secret, listening address
    // and the address it announces behind a one-to-one translation.
    std::string write_turn;
    std::string turn_secret;
    std::string turn_listen_host = "0.0.0.0";
    int turn_listen_port = 3478;
    std::string turn_external;
    // The heartbeat channel's port (0 picks a free one), and whether every
    // heartbeat is answered "logged in elsewhere".
    int heartbeat_port = kHeartbeatDefaultPort;
    bool heartbeat_elsewhere = false;
    // The loopback address the heartbeat channel listens on: clients look
    // for it on a fixed port, so servers side by side each take an address
    // of their own (and a client configuration names it).
    std::string heartbeat_host = kDevServerHost;

    // False with a message for the user when the arguments do not make sense.
    static bool Parse(const QStringList& arguments, ServerOptions& options, std::string& message);
};

}  // namespace velqo
