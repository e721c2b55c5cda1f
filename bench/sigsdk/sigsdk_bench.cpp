// The round trip of a channel message on loopback: sent, routed by the
// broker and received back by its sender (who hears its own channel
// messages). Ours goes through the signalling stand-in (event thread, topic
// mapping, acknowledgement bookkeeping); the baseline is bare libmosquitto,
// one connection publishing with QoS 1 and one subscribed, as the stand-in
// sends on its login connection and reads on its channel connection. Both log in
// under the same provisioned account; prints p50/p99 and messages per
// second, and ours / baseline per size.
#include "bench/support/bare_broker_round_trip.h"
#include "bench/support/ratio_reporter.h"
#include "platform/sigsdk/signal_instance.h"
#include "platform/sigsdk/signal_topics.h"
#include "tests/support/mosquitto_broker.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
namespace sigsdk = velqo::sigsdk;
namespace topics = velqo::sigsdk::topics;

const std::string kChannel = "bench-lesson";
const std::string kAccount = "501";
const std::string kKey = "bench-key";
const std::string kMsgId = "ChannelMsg";

velqo::test::MosquittoBroker* g_broker = nullptr;

using bench::Arrivals;

class Member : public sigsdk::ICallBack {
public:
    Arrivals received;
    Arrivals ready;

    void OnLoginSuccess(uint32_t, int) override { ready.Arrived(); }
    void OnChannelJoined(const char*, size_t) override { ready.Arrived(); }
    void OnMessageChannelReceive(const char*, size_t, const char*, size_t, uint32_t, const char*,
                                 size_t) override
    {
        received.Arrived();
    }
    void OnMessageSendError(const char*, size_t, int code) override { received.Refused(code); }
};

void Report(benchmark::State& state, std::vector<double>& micros)
{
    bench::ReportPercentiles(state, micros);
    state.counters["msgs/s"] =
        benchmark::Counter(static_cast<double>(micros.size()), benchmark::Counter::kIsRate);
}

void BM_SignalChannelRoundTrip(benchmark::State& state)
{
    sigsdk::SignalOptions options;
    options.port = g_broker->Port();
    sigsdk::SignalInstance sdk("bench", options);
    Member member;
    sdk.SetCallback(&member);
    sdk.Login("bench", 5, kAccount.data(), kAccount.size(), kKey.data(), kKey.size(), 501, "", 0,
              std::chrono::seconds(5), 3);
    if (member.ready.WaitFor(1))
        sdk.ChannelJoin(kChannel.data(), kChannel.size());
    if (!member.ready.WaitFor(2)) {
        state.SkipWithError("no login or join");
        return;
    }
    const std::string payload(static_cast<size_t>(state.range(0)), 'x');
    std::vector<double> micros;
    for (auto _ : state) {
        const uint64_t next = member.received.Count() + 1;
        const auto start = Clock::now();
        sdk.MessageChannelSend(kChannel.data(), kChannel.size(), payload.data(), payload.size(),
                               kMsgId.data(), kMsgId.size());
        if (!member.received.WaitFor(next)) {
            state.SkipWithError(member.received.WhyLost().c_str());
            break;
        }
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    Report(state, micros);
    sdk.SetCallback(nullptr);
}

void BM_BareMosquittoRoundTrip(benchmark::State& state)
{
    // A publishing and a subscribed connection, as the stand-in has.
    std::vector<double> micros;
    bench::MeasureBareRoundTrip(
        state, {g_broker->Port(), kAccount, kKey}, topics::ChannelMessage(kChannel, kAccount),
        topics::ChannelMessageFilter(kChannel), {static_cast<size_t>(state.range(0))}, &micros);
    Report(state, micros);
}

// 1 KiB: a stroke; 20 KiB: a piece of a long classroom message.
BENCHMARK(BM_SignalChannelRoundTrip)->Arg(1024)->Arg(20480)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_BareMosquittoRoundTrip)->Arg(1024)->Arg(20480)->UseRealTime()->MinTime(1.0);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bench::Initialize(&argc, argv);
    velqo::test::MosquittoBroker broker;
    // Round trips back to back, thousands a second, far past the guard's
    // bound for a lesson's pace; ours and the bare pair alike.
    broker.LiftRateBound();
    if (!broker.Start() || !broker.Provision(kChannel, {{kAccount, kKey}})) {
        std::fprintf(stderr, "no broker: %s\n", broker.Error().c_str());
        return 1;
    }
    g_broker = &broker;
    bench::PairRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nratio ours / bare libmosquitto (round-trip time; 1 means no cost of our own)\n");
    reporter.PrintRatios({{"BM_SignalChannelRoundTrip/1024/min_time:1.000/real_time",
                           "BM_BareMosquittoRoundTrip/1024/min_time:1.000/real_time"},
                          {"BM_SignalChannelRoundTrip/20480/min_time:1.000/real_time",
                           "BM_BareMosquittoRoundTrip/20480/min_time:1.000/real_time"}});
    return 0;
}
