#include "bench/rtcsdk/call_bench_support.h"

#include "platform/rtcsdk/rtc_broker_address.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace bench {

int FreeUdpPort()
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void UseLinksWhenAsked(velqo::rtcsdk::RtcEngineContext& context)
{
    const char* asked = std::getenv("MIROLAN_BENCH_ICE");
    if (!asked || !*asked)
        return;
    context.media_links = true;
    velqo::RtcIceServers servers;
    if (std::string(asked) == "links" || !velqo::ParseRtcIceServers(asked, &servers))
        return;
    context.stun_server = servers.stun;
    context.turn_servers = servers.turn;
    context.relay_only = servers.relay_only;
}

const char* MediaPath()
{
    const char* asked = std::getenv("MIROLAN_BENCH_ICE");
    if (!asked || !*asked)
        return "udp";
    return std::string(asked).find("relay") != std::string::npos ? "links, relayed" : "links";
}

}  // namespace bench
