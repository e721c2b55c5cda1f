#pragma once

#include "tools/devserver/dev_server.h"
#include "tools/devserver/endpoint_table.h"
#include "tools/devserver/heartbeat_server.h"

#include <QStringList>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velqo {

// The command line (devserver --help describes every option):
//   devserver --data FOLDER [--port N] [--listen ADDRESS [--public-name NAME]]
//             [--now SECONDS] [--max-body BYTES] [--max-upload BYTES]
//             [--broker HOST:PORT --broker-admin-file FILE] [--turn-secret SECRET]
//             [--heartbeat-port N] [--heartbeat-host ADDRESS] [--heartbeat-elsewhere]
//   devserver --write-config FILE [--port N] [--public-name NAME] [--heartbeat-host ADDRESS]
//             [--broker-tls-port N --broker-ca FILE]
//   devserver --write-broker FOLDER --broker HOST:PORT [--broker-tls PORT:CERT:KEY]
//   devserver --write-turn FOLDER --turn-secret SECRET [--turn-listen ADDRESS:PORT]
//             [--turn-external ADDRESS] [--turn-stun-port N] [--turn-allow-peer RANGE]...
//             [--turn-verbose] [--turn-allow-own-peers]
//   devserver --launch-link
struct ServerOptions {
    bool help = false;         // print the options and stop
    bool launch_link = false;  // print a launch link of the seeded teacher and stop
    std::string data_folder;
    int port = 0;
    // The address HTTP (and the heartbeat unless told otherwise) listens on,
    // and the name clients reach it by: written into client configurations
    // and into the addresses of the answers. Loopback unless told.
    std::string listen_host = kDevServerHost;
    std::string public_name = kDevServerHost;
    std::optional<int64_t> now;  // pins the clock's start (seconds since 1970)
    BodyLimits limits;
    int64_t session_idle_seconds = 2 * 3600;  // a session unused this long ends
    std::string write_config;                 // write a client configuration file and stop
    std::string write_broker;                 // write a private broker's files and stop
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
    // Ranges of private peers the relay may forward to after all, and
    // whether it logs each request (its allocations with their users).
    std::vector<std::string> turn_allowed_peers;
    bool turn_verbose = false;
    // The relay may forward to its own addresses (relay-to-relay paths).
    bool turn_allow_own_peers = false;
    // The STUN service beside the relay (0: none).
    int turn_stun_port = 3479;
    // The heartbeat channel's port (0 picks a free one), and whether every
    // heartbeat is answered "logged in elsewhere".
    int heartbeat_port = kHeartbeatDefaultPort;
    bool heartbeat_elsewhere = false;
    // The address the heartbeat channel listens on (the listen address
    // unless given): clients look for it on a fixed port, so servers side
    // by side on loopback each take an address of their own. heartbeat_name
    // is what a client configuration names: that address, or the public
    // name when it listens on every address.
    std::string heartbeat_host = kDevServerHost;
    std::string heartbeat_name = kDevServerHost;
    // For --write-config: the broker's TLS port and CA file the clients use
    // ("broker_tls_port", "broker_ca"; port 0: plain TCP).
    int client_broker_tls_port = 0;
    std::string client_broker_ca;

    // False with a message for the user when the arguments do not make sense.
    static bool Parse(const QStringList& arguments, ServerOptions& options, std::string& message);
    // What --help prints: every option with what it does.
    static std::string HelpText();
};

}  // namespace velqo
