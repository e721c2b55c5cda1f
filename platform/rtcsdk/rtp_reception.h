#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace velqo::rtcsdk {

// Counts one sender's RTP packets by their sequence numbers, so the loss
// since the last look is known (wrap-around, late and repeated packets
// included), and with the stream's clock rate the jitter of their arrival
// (the running estimate of RTP's receiver reports). A new source (its
// pipeline started again) numbers anew.
class RtpReception {
public:
    using Clock = std::chrono::steady_clock;

    struct Window {
        uint32_t expected = 0;
        uint32_t received = 0;
        int jitter_ms = 0;  // at the end of the window
        // For the report to the sender, of the source heard last.
        uint32_t source = 0;
        uint32_t highest_sequence = 0;  // extended
        int64_t cumulative_lost = 0;    // since that source began
        uint32_t jitter = 0;            // in clock units
        // Lost packets in percent of those expected (0 when none were).
        int LostPercent() const;
    };

    // clock_rate 0: no jitter is estimated.
    explicit RtpReception(int clock_rate = 0) : clock_rate_(clock_rate) {}

    // False for what is not an RTP packet.
    bool Count(const uint8_t* data, size_t size, Clock::time_point arrival = Clock::now());
    // What came since the previous call.
    Window Take();

private:
    // Closes the current source's count into the window.
    void EndSource();

    bool started_ = false;
    uint32_t source_ = 0;
    uint32_t ended_expected_ = 0;
    uint32_t ended_received_ = 0;
    uint64_t highest_ = 0;       // extended sequence number
    uint64_t window_start_ = 0;  // first one the window expects
    uint32_t received_ = 0;
    uint64_t base_ = 0;  // the source's first sequence number
    uint64_t source_received_ = 0;
    // Jitter, in timestamp units (scaled by 16, as the reports keep it).
    void Transit(uint32_t timestamp, Clock::time_point arrival);
    int clock_rate_ = 0;
    bool have_transit_ = false;
    int64_t transit_ = 0;
    uint64_t jitter16_ = 0;
};

}  // namespace velqo::rtcsdk
