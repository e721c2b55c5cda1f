// The round trip of a channel message on loopback: sent, routed by the
// broker and received back by its sender (who hears its own channel
// messages). Ours goes through the signalling stand-in (event thread, topic
// mapping, acknowledgement bookkeeping); the baseline is bare libmosquitto,
// one connection publishing with QoS 1 and one subscribed, as the stand-in
// sends on its login connection and reads on its channel connection. Both log in
// under the same provisioned account; prints p50/p99 and messages per
// second, and ours / baseline per size.
#include "bench/support/ratio_reporter.h"
#include "platform/sigsdk/signal_instance.h"
#include "platform/sigsdk/signal_topics.h"
#include "tests/support/mosquitto_broker.h"

#include <benchmark/benchmark.h>
#include <mosquitto.h>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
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

// Counts what came back; waits for the next one.
class Arrivals {
public:
    void Arrived()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++count_;
        }
        changed_.notify_one();
    }
    bool WaitFor(uint64_t count)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(5), [&] { return count_ >= count; });
    }
    uint64_t Count()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return count_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    uint64_t count_ = 0;
};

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
};

void Report(benchmark::State& state, std::vector<double>& micros)
{
    if (micros.empty())
        return;
    std::sort(micros.begin(), micros.end());
    state.counters["p50_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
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
            state.SkipWithError("a message did not come back");
            break;
        }
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    Report(state, micros);
    sdk.SetCallback(nullptr);
}

mosquitto* BareClient(void* arrivals)
{
    mosquitto* client = mosquitto_new(nullptr, true, arrivals);
    mosquitto_int_option(client, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
    mosquitto_int_option(client, MOSQ_OPT_TCP_NODELAY, 1);
    mosquitto_username_pw_set(client, kAccount.c_str(), kKey.c_str());
    mosquitto_message_v5_callback_set(
        client, [](mosquitto*, void* self, const mosquitto_message*, const mosquitto_property*) {
            static_cast<Arrivals*>(self)->Arrived();
        });
    mosquitto_subscribe_v5_callback_set(
        client, [](mosquitto*, void* self, int, int, const int*, const mosquitto_property*) {
            static_cast<Arrivals*>(self)->Arrived();
        });
    mosquitto_connect(client, "127.0.0.1", g_broker->Port(), 10);
    mosquitto_loop_start(client);
    return client;
}

void EndBareClient(mosquitto* client)
{
    mosquitto_disconnect(client);
    mosquitto_loop_stop(client, false);
    mosquitto_destroy(client);
}

void BM_BareMosquittoRoundTrip(benchmark::State& state)
{
    // A publishing and a subscribed connection, as the stand-in has.
    Arrivals received, unused;
    mosquitto* subscriber = BareClient(&received);
    mosquitto* publisher = BareClient(&unused);
    const std::string topic = topics::ChannelMessage(kChannel, kAccount);
    const std::string filter = topics::ChannelMessageFilter(kChannel);
    mosquitto_subscribe_v5(subscriber, nullptr, filter.c_str(), 1, 0, nullptr);
    // The grant arrives as the first count.
    if (!received.WaitFor(1)) {
        state.SkipWithError("no subscription");
        return;
    }
    const std::string payload(static_cast<size_t>(state.range(0)), 'x');
    std::vector<double> micros;
    for (auto _ : state) {
        const uint64_t next = received.Count() + 1;
        const auto start = Clock::now();
        mosquitto_publish_v5(publisher, nullptr, topic.c_str(), static_cast<int>(payload.size()),
                             payload.data(), 1, false, nullptr);
        if (!received.WaitFor(next)) {
            state.SkipWithError("a message did not come back");
            break;
        }
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    Report(state, micros);
    EndBareClient(publisher);
    EndBareClient(subscriber);
}

// 1 KiB: a stroke; 20 KiB: a piece of a long classroom message.
BENCHMARK(BM_SignalChannelRoundTrip)->Arg(1024)->Arg(20480)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_BareMosquittoRoundTrip)->Arg(1024)->Arg(20480)->UseRealTime()->MinTime(1.0);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    velqo::test::MosquittoBroker broker;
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
