// What both call benchmarks need beside their pipelines.
#pragma once

#include "bench/support/thread_cpu.h"
#include "platform/rtcsdk/rtc_broker_address.h"
#include "platform/rtcsdk/rtc_engine.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace bench {

// A UDP port on loopback that nothing holds now.
int FreeUdpPort();
// CPU time (user and system) this process has used, in seconds.
double CpuSeconds();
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

// One measurement of a call benchmark: the engines' BM_Engine<name>
// against the plain-RTP pair's BM_Bare<name> and, over links, a bare
// webrtcbin pair's BM_BareWebRtc<name>.
struct CallMeasure {
    std::string name;
    void (*engines)(benchmark::State&);
    void (*bare)(benchmark::State&);
    void (*bare_webrtc)(benchmark::State&);
    int iterations;
};
// Registers the measures (manual time, in ms), runs them interleaved and
// prints the engines' ratios to each baseline; codec names the pairs.
void RunCallBenchmarks(const std::vector<CallMeasure>& measures, const std::string& codec);

}  // namespace bench
