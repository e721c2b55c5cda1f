// What both call benchmarks need beside their pipelines.
#pragma once

namespace bench {

// A UDP port on loopback that nothing holds now.
int FreeUdpPort();
// CPU time (user and system) this process has used, in seconds.
double CpuSeconds();

}  // namespace bench
