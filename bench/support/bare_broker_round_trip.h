#pragma once

// The baseline of the broker benchmarks: a message's round trip between two
// plain libmosquitto connections, with nothing of ours in between.

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace bench {

// Counts arrivals; waits for the next one.
class Arrivals {
public:
    void Arrived();
    // False when count was not reached within five seconds.
    bool WaitFor(uint64_t count);
    uint64_t Count();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    uint64_t count_ = 0;
};

struct BareBrokerLogin {
    int port = 0;
    std::string account;
    std::string key;
};

// Per iteration: payload_size bytes published on topic by one connection and
// received by another subscribed to filter; the round trip is appended to
// micros (and set as the iteration's time when manual_time). False, with the
// state skipped, when the subscription or a message did not come.
bool MeasureBareRoundTrip(benchmark::State& state, const BareBrokerLogin& login, const std::string& topic,
                          const std::string& filter, size_t payload_size, bool manual_time,
                          std::vector<double>* micros);

// p50_us and p99_us of micros (sorted here) as the state's counters.
void ReportPercentiles(benchmark::State& state, std::vector<double>& micros);

}  // namespace bench
