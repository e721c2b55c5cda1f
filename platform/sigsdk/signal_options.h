#pragma once

#include <chrono>
#include <string>

namespace velqo::sigsdk {

// Where the broker is and the instance's timings; tests shorten them.
struct SignalOptions {
    std::string host = "127.0.0.1";
    int port = 1883;
    // TLS to the broker when set: the CA file its certificate must come from.
    std::string tls_ca_file;
    // Back-off between reconnections, in whole seconds (libmosquitto's unit).
    unsigned reconnect_delay_s = 1;
    unsigned reconnect_delay_max_s = 8;
    // A channel that has not answered a join by then fails it.
    std::chrono::milliseconds join_timeout{10000};
    // A user whose status has not arrived by then counts as offline.
    std::chrono::milliseconds query_timeout{2000};
    // How long a logout waits for the broker to answer what was sent before
    // it (and the offline status) before closing anyway.
    std::chrono::milliseconds logout_timeout{1000};
    // A logged-in connection lost for longer than this is reported as a
    // logout for the network; until then it is reconnected silently and
    // what is sent meanwhile waits for it.
    std::chrono::milliseconds reconnect_grace{5000};
    // Inside that grace the back-off grows no further than this, so a broker
    // back a second before the grace ends is still found within it.
    std::chrono::milliseconds grace_retry_max{1000};
};

// "host:port" (a port from 1 to 65535, "[::1]:1883" for IPv6); false leaves
// both unchanged.
bool ParseBrokerAddress(const std::string& text, std::string* host, int* port);

}  // namespace velqo::sigsdk
