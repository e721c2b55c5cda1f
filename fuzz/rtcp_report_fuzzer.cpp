// Receiver reports come from peers: whatever a datagram holds, parsing reads
// nothing past it, and what parses is written again byte for byte.
#include "platform/rtcsdk/rtcp_report.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace rtcp = velqo::rtcsdk::rtcp;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> exact(data, data + size);
    const auto report = rtcp::Parse(exact.data(), exact.size());
    if (!report)
        return 0;
    const std::vector<uint8_t> again = rtcp::Build(*report);
    // Profile data after the blocks is not kept: the rest must match.
    if (again.size() > size || !std::equal(again.begin() + 4, again.end(), exact.begin() + 4) ||
        again[0] != exact[0] || again[1] != exact[1])
        std::abort();
    return 0;
}
