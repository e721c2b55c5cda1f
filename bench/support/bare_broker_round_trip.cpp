/*
 * Times a message's way from one libmosquitto connection through the broker to a second one.
 * MeasureBareRoundTrip opens both connections, waits for the subscription to be granted and then
 * publishes one message at a time, the next only after the last came back. The callbacks run on
 * libmosquitto's network threads and report into one Arrivals per connection, while the
 * benchmark's thread sleeps in WaitFor. Messages count on the subscriber's Arrivals and refusals
 * on the publisher's, so the error text is asked of the latter.
 */
#include "bench/support/bare_broker_round_trip.h"

#include "platform/sigsdk/client_ids.h"

#include <mosquitto.h>
#include <mqtt_protocol.h>

#include <algorithm>
#include <chrono>
#include <string>

namespace bench {

void Arrivals::Arrived()
{
    // Read before taking the lock, so that waiting for the mutex does not add to the measured
    // time.
    const Moment now = std::chrono::steady_clock::now();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++count_;
        last_ = now;
    }
    changed_.notify_one();
}

bool Arrivals::WaitFor(uint64_t count)
{
    std::unique_lock<std::mutex> lock(mutex_);
    // count is a total since construction, not a number of new arrivals. The condition is tested
    // before sleeping, so an arrival that came ahead of this call is not missed.
    return changed_.wait_for(lock, std::chrono::seconds(5), [&] { return count_ >= count; });
}

uint64_t Arrivals::Count()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return count_;
}

Arrivals::Moment Arrivals::Last()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return last_;
}

void Arrivals::Refused(int reason)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // This wakes nobody: the wait for the refused message runs out its five seconds, and WhyLost
    // then gives the latest reason.
    refusal_ = reason;
}

// A broker guard's bound or a client id it does not take shows as a refusal.
std::string Arrivals::WhyLost()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (refusal_ == 0)
        return "a message did not come back";
    return "the broker refused a message (reason " + std::to_string(refusal_) + ")";
}

namespace {

// Under the account's own ids, the only ones the broker takes from it.
mosquitto* BareClient(Arrivals* arrivals, const BareBrokerLogin& login, int slot)
{
    // Connections open at the same time need different slots: MQTT has the broker close the older
    // of two that share a client id.
    const std::string id = velqo::sigsdk::ClientIds::Channel(login.account, slot);
    // Each callback gets arrivals as its self pointer, so arrivals must outlive the client.
    mosquitto* client = mosquitto_new(id.c_str(), true, arrivals);
    // Version 5 is needed for the refusals: before it, the acknowledgement of a publish carried no
    // reason code.
    mosquitto_int_option(client, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
    // Without this, Nagle's algorithm may hold small packets back and lengthen the round trip.
    mosquitto_int_option(client, MOSQ_OPT_TCP_NODELAY, 1);
    mosquitto_username_pw_set(client, login.account.c_str(), login.key.c_str());
    mosquitto_message_v5_callback_set(
        client, [](mosquitto*, void* self, const mosquitto_message*, const mosquitto_property*) {
            static_cast<Arrivals*>(self)->Arrived();
        });
    mosquitto_publish_v5_callback_set(client,
                                      [](mosquitto*, void* self, int, int reason, const mosquitto_property*) {
                                          // Codes from 128 up are failures. Lower ones, such as 16
                                          // for no matching subscribers, are successes and are not
                                          // noted.
                                          if (reason >= MQTT_RC_UNSPECIFIED)
                                              static_cast<Arrivals*>(self)->Refused(reason);
                                      });
    // The grant of a subscription counts as an arrival too.
    mosquitto_subscribe_v5_callback_set(
        client, [](mosquitto*, void* self, int, int, const int*, const mosquitto_property*) {
            static_cast<Arrivals*>(self)->Arrived();
        });
    mosquitto_connect(client, "127.0.0.1", login.port, 10);
    mosquitto_loop_start(client);
    return client;
}

void EndBareClient(mosquitto* client)
{
    // The order matters: the disconnect lets the network thread finish, the unforced stop waits
    // for it, and only then can the client be freed with no callback still running.
    mosquitto_disconnect(client);
    mosquitto_loop_stop(client, false);
    mosquitto_destroy(client);
}

// One message there and back; its time in seconds, or a negative number
// when it did not come.
double RoundTrip(mosquitto* publisher, Arrivals& received, const std::string& topic,
                 const std::string& payload, bool until_callback)
{
    using Clock = std::chrono::steady_clock;
    // Read before publishing, as the message may be back before WaitFor is called. The grant made
    // the count 1, so the first message waits for 2.
    const uint64_t next = received.Count() + 1;
    const auto start = Clock::now();
    // QoS 1 brings the acknowledgement that carries a refusal; the message is not retained.
    mosquitto_publish_v5(publisher, nullptr, topic.c_str(), static_cast<int>(payload.size()), payload.data(),
                         1, false, nullptr);
    if (!received.WaitFor(next))
        return -1;
    // Last() is this message's moment only because no other is under way.
    const auto end = until_callback ? received.Last() : Clock::now();
    return std::chrono::duration<double>(end - start).count();
}

bool RoundTrips(benchmark::State& state, mosquitto* publisher, Arrivals& sent, Arrivals& received,
                const std::string& topic, const BareRoundTrip& how, std::vector<double>* micros)
{
    const std::string payload(how.payload_size, 'x');
    for (int i = 0; i < how.warm_up; ++i) {
        if (RoundTrip(publisher, received, topic, payload, how.until_callback) < 0) {
            state.SkipWithError(sent.WhyLost().c_str());
            return false;
        }
    }
    for (auto _ : state) {
        const double seconds = RoundTrip(publisher, received, topic, payload, how.until_callback);
        if (seconds < 0) {
            state.SkipWithError(sent.WhyLost().c_str());
            return false;
        }
        micros->push_back(seconds * 1e6);
        if (how.manual_time)
            state.SetIterationTime(seconds);
    }
    return true;
}

}  // namespace

bool MeasureBareRoundTrip(benchmark::State& state, const BareBrokerLogin& login, const std::string& topic,
                          const std::string& filter, const BareRoundTrip& how, std::vector<double>* micros)
{
    // The clients hold pointers to these, so both are ended below on success and failure alike
    // before these go out of scope.
    Arrivals received, sent;
    mosquitto* subscriber = BareClient(&received, login, 2);
    mosquitto* publisher = BareClient(&sent, login, 3);
    mosquitto_subscribe_v5(subscriber, nullptr, filter.c_str(), 1, 0, nullptr);
    // A message published before the grant would not reach the subscriber, and the grant itself
    // would be miscounted as a message.
    bool ok = received.WaitFor(1);
    if (!ok)
        state.SkipWithError("no subscription");
    else
        ok = RoundTrips(state, publisher, sent, received, topic, how, micros);
    EndBareClient(publisher);
    EndBareClient(subscriber);
    return ok;
}

void ReportPercentiles(benchmark::State& state, std::vector<double>& micros)
{
    if (micros.empty())
        return;
    std::sort(micros.begin(), micros.end());
    state.counters["p50_us"] = micros[micros.size() / 2];
    // With 200 values p50 is index 100 and p99 index 198; with 100 values p99 is index 99, the
    // largest.
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
}

}  // namespace bench
