/*
 * Chooses, from one environment variable, which way the engines' media travel, and runs a call
 * benchmark's measures against their baselines. RunCallBenchmarks registers each measure under
 * names built from its own, pairs the runs by those names and hands the pairs to RunWithRatios;
 * the webrtcbin baseline joins in when links are asked for. The functions that read the variable
 * keep no state and read it afresh, so engines, baselines and report agree as long as it stays
 * unchanged during the run.
 */
#include "bench/rtcsdk/call_bench_support.h"

#include "bench/support/ratio_reporter.h"
#include "platform/rtcsdk/rtc_broker_address.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace bench {

int FreeUdpPort()
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    // The zeroed address asks for port 0, for which the kernel picks a free port; getsockname
    // reads it back. The socket closes before the return, so nothing reserves the port.
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Whole seconds and microseconds are summed apart: 1 s + 500000 us user and 0 s + 250000 us
    // system give 1.75.
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

bool LinksAsked()
{
    const char* asked = std::getenv("MIROLAN_BENCH_ICE");
    return asked && *asked;
}

velqo::RtcIceServers AskedIceServers()
{
    velqo::RtcIceServers servers;
    // LinksAsked goes first, since a std::string can't be built from a null pointer. A text that
    // doesn't parse ends like "links", with no servers, whatever the parser had filled in.
    if (LinksAsked() && (std::string(std::getenv("MIROLAN_BENCH_ICE")) == "links" ||
                         !velqo::ParseRtcIceServers(std::getenv("MIROLAN_BENCH_ICE"), &servers)))
        servers = {};
    return servers;
}

void UseLinksWhenAsked(velqo::rtcsdk::RtcEngineContext& context)
{
    if (!LinksAsked())
        return;
    context.media_links = true;
    const velqo::RtcIceServers servers = AskedIceServers();
    context.stun_server = servers.stun;
    context.turn_servers = servers.turn;
    context.relay_only = servers.relay_only;
}

const char* MediaPath()
{
    if (!LinksAsked())
        return "udp";
    return AskedIceServers().relay_only ? "links, relayed" : "links";
}

namespace {

void RegisterTimed(const std::string& name, void (*function)(benchmark::State&), int iterations)
{
    benchmark::RegisterBenchmark(name.c_str(), function)
        ->UseManualTime()
        ->Iterations(iterations)
        ->Unit(benchmark::kMillisecond);
}

}  // namespace

void RunCallBenchmarks(const std::vector<CallMeasure>& measures, const std::string& codec)
{
    std::printf("the engines' media: %s\n", MediaPath());
    RatioGroup to_rtp{{}, "bare GStreamer " + codec + "/RTP pair"};
    RatioGroup to_webrtc{{}, "bare webrtcbin " + codec + " pair"};
    for (const CallMeasure& measure : measures) {
        const std::string engines = "BM_Engine" + measure.name;
        RegisterTimed(engines, measure.engines, measure.iterations);
        RegisterTimed("BM_Bare" + measure.name, measure.bare, measure.iterations);
        to_rtp.pairs.emplace_back(engines, "BM_Bare" + measure.name);
        // Over links the engines are also held against webrtcbin on its own.
        if (LinksAsked()) {
            RegisterTimed("BM_BareWebRtc" + measure.name, measure.bare_webrtc, measure.iterations);
            to_webrtc.pairs.emplace_back(engines, "BM_BareWebRtc" + measure.name);
        }
    }
    std::vector<RatioGroup> groups{to_rtp};
    if (LinksAsked())
        groups.push_back(to_webrtc);
    RunWithRatios(groups);
}

}  // namespace bench
