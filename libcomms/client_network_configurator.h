#pragma once

#include <string>

namespace velqo {

// Host and port of the server channel. There is no built-in server: the
// default is an empty host and port 0.
class ClientNetworkConfigurator {
public:
    ClientNetworkConfigurator() = default;
    ClientNetworkConfigurator(const std::string& host, int port);
    ClientNetworkConfigurator(const char* host, int port);

    const std::string& host_address() const { return host_address_; }
    int host_port() const { return host_port_; }
    void set_host_address(const std::string& host);
    void set_host_port(int port) { host_port_ = port; }

private:
    std::string host_address_;
    int host_port_ = 0;
};

}  // namespace velqo
