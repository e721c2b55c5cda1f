/*
 * Stores the host and port that ClientProxy reads when it connects.
 */
#include "libcomms/client_network_configurator.h"

namespace velqo {

ClientNetworkConfigurator::ClientNetworkConfigurator(const std::string& host, int port)
    : host_address_(host), host_port_(port)
{
}

// A null host becomes an empty one, since building a std::string from a null pointer is undefined.
ClientNetworkConfigurator::ClientNetworkConfigurator(const char* host, int port)
    : host_address_(host ? host : ""), host_port_(port)
{
}

void ClientNetworkConfigurator::set_host_address(const std::string& host)
{
    if (&host != &host_address_)
        host_address_ = host;
}

}  // namespace velqo
