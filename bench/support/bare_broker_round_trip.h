#pragma once

// The baseline of the broker benchmarks: a message's round trip between two
// plain libmosquitto connections, with nothing of ours in between.

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace bench {

// Counts arrivals and notes the moment of the last; waits for the next one.
class Arrivals {
public:
    using Moment = std::chrono::steady_clock::time_point;

    void Arrived();
    // False when count was not reached within five seconds.
    bool WaitFor(uint64_t count);
    uint64_t Count();
    // When the last arrival came, on the thread that brought it.
    Moment Last();
    // The broker's answer refusing a message sent (an MQTT reason code).
    void Refused(int reason);
    // What a message that did not come back met, for the benchmark's error.
    std::string WhyLost();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    uint64_t count_ = 0;
    Moment last_;
    int refusal_ = 0;
};

struct BareBrokerLogin {
    int port = 0;
    std::string account;
    std::string key;
};

struct BareRoundTrip {
    size_t payload_size = 0;
    // Set as the iteration's time (for UseManualTime).
    bool manual_time = false;
    // Ends where the message callback runs rather than when the waiting
    // thread wakes: the end a receiving program's own code sees.
    bool until_callback = false;
    // Round trips made before the measured ones and not counted.
    int warm_up = 0;
};

// Per iteration: payload_size bytes published on topic by one connection and
// received by another subscribed to filter; the round trip is appended to
// micros. False, with the state skipped, when the subscription or a message
// did not come.
bool MeasureBareRoundTrip(benchmark::State& state, const BareBrokerLogin& login, const std::string& topic,
                          const std::string& filter, const BareRoundTrip& how, std::vector<double>* micros);

// p50_us and p99_us of micros (sorted here) as the state's counters.
void ReportPercentiles(benchmark::State& state, std::vector<double>& micros);

}  // namespace bench
