#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>

namespace velqo::rtcsdk {

// Counts one sender's RTP packets by their sequence numbers, so the loss
// since the last look is known (wrap-around, late and repeated packets
// included), and with the stream's clock rate the jitter of their arrival
// (the running estimate of RTP's receiver reports), the bytes that came
// and how much later than the fastest of the last windows the fastest
// packet of this one travelled (a queue building up on the way). A new
// source (its pipeline started again) numbers anew.
class RtpReception {
public:
    using Clock = std::chrono::steady_clock;

    struct Window {
        uint32_t expected = 0;
        uint32_t received = 0;
        int jitter_ms = 0;  // at the end of the window
        uint64_t bytes = 0;
        double seconds = 0;  // since the previous window (or the first packet)
        // The window's shortest transit above the shortest of the recent
        // windows; 0 when unknown.
        int queue_delay_ms = 0;
        // For the report to the sender, of the source heard last.
        uint32_t source = 0;
        uint32_t highest_sequence = 0;  // extended
        int64_t cumulative_lost = 0;    // since that source began
        uint32_t jitter = 0;            // in clock units
        // Lost packets in percent of those expected (0 when none were).
        int LostPercent() const;
        // What came in bits a second (0 when unknown).
        int64_t BitsPerSecond() const;
    };

    // The sound a packet carries, in clock units (0: not known).
    using SamplesOf = uint32_t (*)(const uint8_t* rtp, size_t size);

    // clock_rate 0: no jitter is estimated. With samples_of, a packet's
    // transit is taken from the end of what it carries: a sender of sound
    // sends each packet once it is whole, and longer packets (a narrow
    // way's) did not travel longer.
    explicit RtpReception(int clock_rate = 0, SamplesOf samples_of = nullptr)
        : clock_rate_(clock_rate), samples_of_(samples_of)
    {
    }

    // False for what is not an RTP packet.
    bool Count(const uint8_t* data, size_t size, Clock::time_point arrival = Clock::now());
    // What came since the previous call.
    Window Take(Clock::time_point now = Clock::now());
    // The last moment, read between windows: how much slower than the
    // path's fastest its last few packets travelled (-1: none came a moment
    // ago), and what came in the last 0.3 s. A queue filling up on
    // the way in shows here long before any report on what we send comes
    // back through it.
    // A sender keeps its pace: the next packet, not come yet, is at least
    // overdue_ms later than the last one was (0 while none is overdue).
    struct Moment {
        int queue_ms = -1;
        int64_t bits_per_second = 0;
        int overdue_ms = 0;
        // The newest packet's own (of those in order: one sent again came
        // late by design; -1: none came a moment ago), and what came in
        // the last 0.1 s (a way that narrowed shows there first).
        int newest_queue_ms = -1;
        int64_t recent_bits_per_second = 0;
        int silent_ms = -1;  // since the newest came (-1: none came yet)
        // Since the source began, or came again after a silence (-1: none
        // came yet).
        int source_ms = -1;
        // Whether what comes shows the way: a source's first seconds (a
        // member that joined, came back or woke) come in bursts while its
        // link and encoder settle and its machine is busiest, and taken
        // for a queue they paused our video for seconds.
        bool Settled() const { return source_ms >= kSettlingMs; }
    };
    static constexpr int kSettlingMs = 5000;
    // Nothing for this long, and the source begins anew (its sender slept
    // or was stopped).
    static constexpr auto kSilenceBeginsAnew = std::chrono::seconds(2);
    Moment Now(Clock::time_point now = Clock::now()) const;

private:
    // Closes the current source's count into the window.
    void EndSource();
    void TakeQueueDelay(Window* window);

    bool started_ = false;
    uint32_t source_ = 0;
    Clock::time_point source_began_;
    Clock::time_point last_arrival_;
    uint32_t ended_expected_ = 0;
    uint32_t ended_received_ = 0;
    uint64_t highest_ = 0;       // extended sequence number
    uint64_t window_start_ = 0;  // first one the window expects
    uint32_t received_ = 0;
    uint64_t base_ = 0;  // the source's first sequence number
    uint64_t source_received_ = 0;
    // Jitter, in timestamp units (scaled by 16, as the reports keep it).
    void Transit(uint32_t timestamp, Clock::time_point arrival, size_t size, bool in_order);
    int clock_rate_ = 0;
    SamplesOf samples_of_ = nullptr;
    bool have_transit_ = false;
    int64_t transit_ = 0;
    uint64_t jitter16_ = 0;
    // The stamps' step from one packet to the next (clock units, 0:
    // unknown), and the last stamp.
    int64_t spacing_ = 0;
    uint32_t last_stamp_ = 0;
    // Transits relative to the source's first (wrap-free), in clock units.
    int64_t first_transit_ = 0;
    bool have_window_transit_ = false;
    int64_t window_min_transit_ = 0;
    std::deque<int64_t> recent_min_transits_;
    // The last 0.3 s's packets.
    struct Arrival {
        Clock::time_point at;
        int64_t transit = 0;  // relative, in clock units
        size_t size = 0;
        bool in_order = true;  // ahead of all before it
    };
    std::deque<Arrival> arrivals_;
    uint64_t bytes_ = 0;
    bool window_begun_ = false;
    Clock::time_point window_start_time_;
};

}  // namespace velqo::rtcsdk
