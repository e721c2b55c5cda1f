// What both call benchmarks need beside their pipelines.
#pragma once

#include "platform/rtcsdk/rtc_broker_address.h"
#include "platform/rtcsdk/rtc_engine.h"

#include <map>
#include <string>

namespace bench {

// A UDP port on loopback that nothing holds now.
int FreeUdpPort();
// CPU time (user and system) this process has used, in seconds.
double CpuSeconds();
// CPU time (user and system) of this process's threads in seconds, the
// threads of one name together ("nicesrc3:src" counts as "nicesrc:src").
std::map<std::string, double> CpuSecondsByThread();
// With MIROLAN_BENCH_THREADS set, prints where the CPU between two readings
// went, in ms per second of the window.
void PrintThreadCpu(const std::string& what, const std::map<std::string, double>& before,
                    const std::map<std::string, double>& after, double window_s);
// The engines' media over links (webrtcbin) when MIROLAN_BENCH_ICE is set:
// "links" for links without servers, else ICE servers as MIROLAN_RTC_ICE
// takes them (a TURN relay with "relay" measures relayed media).
void UseLinksWhenAsked(velqo::rtcsdk::RtcEngineContext& context);
// What UseLinksWhenAsked applies, for the report ("udp" when nothing).
const char* MediaPath();
// Whether the engines' media go over links; then the servers they use
// (none for plain "links").
bool LinksAsked();
velqo::RtcIceServers AskedIceServers();

}  // namespace bench
