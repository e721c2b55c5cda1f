#include "platform/rtcsdk/rtcp_report.h"

#include <algorithm>

namespace velqo::rtcsdk::rtcp {

namespace {

constexpr uint8_t kVersion2 = 0x80;
constexpr size_t kHeaderSize = 8;
constexpr size_t kBlockSize = 24;
constexpr uint8_t kFirstType = 200;
constexpr uint8_t kLastType = 204;
constexpr int32_t kMaxLost = 0x7FFFFF;
constexpr int32_t kMinLost = -0x800000;

void Put32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

uint32_t Get32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}

}  // namespace

bool IsRtcp(const uint8_t* data, size_t size)
{
    return size >= 2 && data[1] >= kFirstType && data[1] <= kLastType;
}

std::vector<uint8_t> Build(const ReceiverReport& report)
{
    const size_t count = std::min(report.blocks.size(), kMaxBlocks);
    const size_t words = (kHeaderSize + count * kBlockSize) / 4 - 1;
    std::vector<uint8_t> out;
    out.reserve(kHeaderSize + count * kBlockSize);
    out.push_back(static_cast<uint8_t>(kVersion2 | count));
    out.push_back(kTypeReceiverReport);
    out.push_back(static_cast<uint8_t>(words >> 8));
    out.push_back(static_cast<uint8_t>(words));
    Put32(out, report.reporter);
    for (size_t i = 0; i < count; ++i) {
        const ReportBlock& block = report.blocks[i];
        const int32_t lost = std::clamp(block.cumulative_lost, kMinLost, kMaxLost);
        Put32(out, block.source);
        Put32(out,
              static_cast<uint32_t>(block.fraction_lost) << 24 | (static_cast<uint32_t>(lost) & 0xFFFFFF));
        Put32(out, block.highest_sequence);
        Put32(out, block.jitter);
        Put32(out, block.last_report);
        Put32(out, block.delay);
    }
    return out;
}

std::optional<ReceiverReport> Parse(const uint8_t* data, size_t size)
{
    // Version 2, no padding (we never pad), receiver report.
    if (size < kHeaderSize || (data[0] & 0xE0) != kVersion2 || data[1] != kTypeReceiverReport)
        return std::nullopt;
    const size_t count = data[0] & 0x1F;
    const size_t length = (static_cast<size_t>(data[2]) << 8 | data[3]) * 4 + 4;
    if (length != size || kHeaderSize + count * kBlockSize > length)
        return std::nullopt;
    ReceiverReport report;
    report.reporter = Get32(data + 4);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = data + kHeaderSize + i * kBlockSize;
        ReportBlock block;
        block.source = Get32(p);
        block.fraction_lost = p[4];
        // 24 bits, signed: the sign bit extends.
        const uint32_t lost = Get32(p + 4) & 0xFFFFFF;
        block.cumulative_lost = static_cast<int32_t>(lost & 0x800000 ? lost | 0xFF000000u : lost);
        block.highest_sequence = Get32(p + 8);
        block.jitter = Get32(p + 12);
        block.last_report = Get32(p + 16);
        block.delay = Get32(p + 20);
        report.blocks.push_back(block);
    }
    return report;
}

}  // namespace velqo::rtcsdk::rtcp
