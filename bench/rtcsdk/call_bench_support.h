// What both call benchmarks need beside their pipelines.
#pragma once

#include "platform/rtcsdk/rtc_engine.h"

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

}  // namespace bench
