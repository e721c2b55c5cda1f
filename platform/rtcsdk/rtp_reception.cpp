#include "platform/rtcsdk/rtp_reception.h"

#include "platform/rtcsdk/rtp_header.h"

#include <algorithm>
#include <iterator>

namespace velqo::rtcsdk {

namespace {

constexpr uint8_t kVersion2 = 0x80;
// How many windows back the fastest transit counts as the path's own
// (a path that became longer for good stops looking like a queue).
constexpr size_t kRecentWindows = 10;
// The last moment: its last few packets, so one late packet (the way's
// jitter) is not taken for a queue; none that came longer ago than a
// moment counts.
constexpr size_t kMomentPackets = 3;
constexpr auto kMoment = std::chrono::milliseconds(200);
constexpr auto kRateSpan = std::chrono::milliseconds(300);
constexpr auto kRecentSpan = std::chrono::milliseconds(100);

}  // namespace

int64_t RtpReception::Window::BitsPerSecond() const
{
    return seconds > 0 ? static_cast<int64_t>(static_cast<double>(bytes) * 8 / seconds) : 0;
}

int RtpReception::Window::LostPercent() const
{
    if (expected == 0 || received >= expected)
        return 0;
    return static_cast<int>((expected - received) * 100ULL / expected);
}

bool RtpReception::Count(const uint8_t* data, size_t size, Clock::time_point arrival)
{
    if (size < rtp_header::kSize || (data[0] & 0xC0) != kVersion2)
        return false;
    const uint16_t sequence = rtp_header::Sequence(data);
    const uint32_t source = rtp_header::Source(data);
    if (started_ && source != source_) {
        EndSource();
        have_transit_ = false;
        have_window_transit_ = false;
        recent_min_transits_.clear();
        arrivals_.clear();
        spacing_ = 0;
    }
    if (!window_begun_) {
        window_begun_ = true;
        window_start_time_ = arrival;
    }
    if (!started_ || arrival - last_arrival_ >= kSilenceBeginsAnew)
        source_began_ = arrival;
    last_arrival_ = std::max(last_arrival_, arrival);
    bytes_ += size;
    // Behind the highest: sent again, or overtaken on the way.
    const bool in_order =
        !started_ ||
        static_cast<int16_t>(static_cast<uint16_t>(sequence - static_cast<uint16_t>(highest_))) > 0;
    const uint32_t stamp = rtp_header::Timestamp(data);
    Transit(samples_of_ ? stamp + samples_of_(data, size) : stamp, arrival, size, in_order);
    if (!started_) {
        started_ = true;
        source_ = source;
        highest_ = window_start_ = base_ = sequence;
        source_received_ = 0;
    } else {
        // Ahead of the highest by less than half the number space: newer.
        const auto ahead =
            static_cast<int16_t>(static_cast<uint16_t>(sequence - static_cast<uint16_t>(highest_)));
        if (ahead > 0)
            highest_ += static_cast<uint64_t>(ahead);
    }
    ++received_;
    ++source_received_;
    return true;
}

// The difference of two packets' transit times, arrival against stamp,
// moves the estimate by a sixteenth.
void RtpReception::Transit(uint32_t timestamp, Clock::time_point arrival, size_t size, bool in_order)
{
    if (clock_rate_ <= 0)
        return;
    const auto arrived_us =
        std::chrono::duration_cast<std::chrono::microseconds>(arrival.time_since_epoch()).count();
    const auto arrived = static_cast<int64_t>(arrived_us * clock_rate_ / 1000000);
    // Stamps wrap at 32 bits: the transit is kept in that arithmetic too.
    const int64_t transit = static_cast<int32_t>(static_cast<uint32_t>(arrived) - timestamp);
    if (!have_transit_ && recent_min_transits_.empty() && !have_window_transit_)
        first_transit_ = transit;
    const int64_t relative = static_cast<int32_t>(static_cast<uint32_t>(transit - first_transit_));
    if (!have_window_transit_ || relative < window_min_transit_)
        window_min_transit_ = relative;
    have_window_transit_ = true;
    arrivals_.push_back({arrival, relative, size, in_order});
    while (arrivals_.front().at < arrival - kRateSpan)
        arrivals_.pop_front();
    if (have_transit_) {
        const int64_t step = static_cast<int32_t>(timestamp - last_stamp_);
        if (step > 0 && step < clock_rate_)
            spacing_ = step;
    }
    last_stamp_ = timestamp;
    if (have_transit_) {
        const int64_t delta = static_cast<int32_t>(static_cast<uint32_t>(transit - transit_));
        const uint64_t d = static_cast<uint64_t>(delta < 0 ? -delta : delta);
        jitter16_ += d - ((jitter16_ + 8) >> 4);
    }
    transit_ = transit;
    have_transit_ = true;
}

void RtpReception::TakeQueueDelay(Window* window)
{
    if (clock_rate_ <= 0 || !have_window_transit_)
        return;
    have_window_transit_ = false;
    if (!recent_min_transits_.empty()) {
        const int64_t fastest = *std::min_element(recent_min_transits_.begin(), recent_min_transits_.end());
        window->queue_delay_ms =
            static_cast<int>(std::max<int64_t>(0, window_min_transit_ - fastest) * 1000 / clock_rate_);
    }
    recent_min_transits_.push_back(window_min_transit_);
    if (recent_min_transits_.size() > kRecentWindows)
        recent_min_transits_.pop_front();
}

RtpReception::Moment RtpReception::Now(Clock::time_point now) const
{
    Moment moment;
    if (started_)
        moment.source_ms = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(now - source_began_).count());
    if (clock_rate_ <= 0 || arrivals_.empty())
        return moment;
    uint64_t bytes = 0;
    uint64_t recent_bytes = 0;
    for (const Arrival& arrival : arrivals_) {
        if (arrival.at >= now - kRateSpan)
            bytes += arrival.size;
        if (arrival.at >= now - kRecentSpan)
            recent_bytes += arrival.size;
    }
    moment.bits_per_second =
        static_cast<int64_t>(bytes * 8 * 1000 / std::chrono::milliseconds(kRateSpan).count());
    moment.recent_bits_per_second =
        static_cast<int64_t>(recent_bytes * 8 * 1000 / std::chrono::milliseconds(kRecentSpan).count());
    moment.silent_ms = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now - arrivals_.back().at).count());
    if (arrivals_.back().at < now - kMoment)
        return moment;
    // The fastest of this window's and the recent ones'.
    int64_t fastest = arrivals_.back().transit;
    if (have_window_transit_)
        fastest = std::min(fastest, window_min_transit_);
    for (int64_t transit : recent_min_transits_)
        fastest = std::min(fastest, transit);
    int64_t last = arrivals_.back().transit;
    size_t counted = 0;
    for (auto it = arrivals_.rbegin(); it != arrivals_.rend() && counted < kMomentPackets; ++it, ++counted)
        if (it->at >= now - kMoment)
            last = std::min(last, it->transit);
    moment.queue_ms = static_cast<int>((last - fastest) * 1000 / clock_rate_);
    auto newest = arrivals_.rbegin();
    while (std::next(newest) != arrivals_.rend() && !newest->in_order)
        ++newest;
    moment.newest_queue_ms = static_cast<int>((newest->transit - fastest) * 1000 / clock_rate_);
    if (spacing_ > 0) {
        const auto silent_ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(now - arrivals_.back().at).count();
        moment.overdue_ms = static_cast<int>(std::max<int64_t>(0, silent_ms - spacing_ * 1000 / clock_rate_));
    }
    return moment;
}

void RtpReception::EndSource()
{
    // The bytes and the time span stay with the window the next Take makes.
    const uint64_t bytes = bytes_;
    const Clock::time_point start = window_start_time_;
    const Window window = Take(start);
    bytes_ = bytes;
    window_start_time_ = start;
    ended_expected_ += window.expected;
    ended_received_ += window.received;
    started_ = false;
}

RtpReception::Window RtpReception::Take(Clock::time_point now)
{
    Window window;
    window.bytes = bytes_;
    bytes_ = 0;
    if (window_begun_)
        window.seconds = std::chrono::duration<double>(now - window_start_time_).count();
    window_start_time_ = now;
    TakeQueueDelay(&window);
    window.expected = ended_expected_;
    window.received = ended_received_;
    ended_expected_ = ended_received_ = 0;
    window.jitter = static_cast<uint32_t>(jitter16_ >> 4);
    if (clock_rate_ > 0)
        window.jitter_ms =
            static_cast<int>(uint64_t{window.jitter} * 1000 / static_cast<uint64_t>(clock_rate_));
    if (!started_)
        return window;
    window.source = source_;
    window.highest_sequence = static_cast<uint32_t>(highest_);
    window.cumulative_lost =
        static_cast<int64_t>(highest_ + 1 - base_) - static_cast<int64_t>(source_received_);
    const auto expected = static_cast<uint32_t>(highest_ + 1 - window_start_);
    window.expected += expected;
    window.received += std::min(received_, expected);
    window_start_ = highest_ + 1;
    received_ = 0;
    return window;
}

}  // namespace velqo::rtcsdk
