#include "mirolan/session/protobuf_socket_server.h"

#include "libcomms/client_network_configurator.h"
#include "libcomms/url_configurator.h"

namespace velqo {

ClientNetworkConfigurator* ProtobufSocketServer::CreateNetworkConfigurator()
{
    const std::string host = UrlConfigurator::GetInstance()->GetUrl(UrlConfigurator::req_heartbeat);
    return new ClientNetworkConfigurator(host, port_);
}

}  // namespace velqo
