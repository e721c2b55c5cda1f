#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace velqo::rtcsdk {

// What a receiver tells a sender of one of its streams: RTP's report block.
struct ReportBlock {
    uint32_t source = 0;            // the stream reported on
    uint8_t fraction_lost = 0;      // since the previous report, in 256ths
    int32_t cumulative_lost = 0;    // since the stream began (24 bits, signed)
    uint32_t highest_sequence = 0;  // extended
    uint32_t jitter = 0;            // in the stream's clock units
    uint32_t last_report = 0;       // LSR (not used: 0)
    uint32_t delay = 0;             // DLSR (not used: 0)

    int LostPercent() const { return fraction_lost * 100 / 256; }
};

// A receiver report alone in its datagram, as the media channels exchange
// them on their RTP socket.
struct ReceiverReport {
    uint32_t reporter = 0;
    std::vector<ReportBlock> blocks;
};

namespace rtcp {

constexpr uint8_t kTypeReceiverReport = 201;
constexpr size_t kMaxBlocks = 31;

// RTCP and RTP on one socket are told apart by the second byte (the
// packet type of RTCP's sender/receiver reports, descriptions, bye, app).
bool IsRtcp(const uint8_t* data, size_t size);
// At most kMaxBlocks blocks go in (the rest are left out).
std::vector<uint8_t> Build(const ReceiverReport& report);
// Nothing for what is not exactly one well-formed receiver report: a
// peer's sizes are never trusted past the datagram's length.
std::optional<ReceiverReport> Parse(const uint8_t* data, size_t size);

}  // namespace rtcp

}  // namespace velqo::rtcsdk
