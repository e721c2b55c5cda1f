/*
 * Turns mosquitto's callbacks into calls that block. The library's network thread, started by
 * Connect, runs the callbacks, which store each answer under mutex_ and notify changed_; the
 * calling thread sends a request and sleeps on changed_ until its answer is stored. Publish and
 * Subscribe find theirs by message id, PublishMany by how far two counters have moved. Connect
 * therefore comes first: until it has started the thread, no answer is read.
 */
#include "tests/support/raw_mqtt_client.h"

#include "tests/support/channel_slots.h"

#include <mosquitto.h>
#include <mqtt_protocol.h>

#include <chrono>

namespace velqo::test {

namespace {

// Bounds the waits of Connect, Publish and Subscribe; the other waits take their limit from the
// caller.
constexpr auto kAnswerTime = std::chrono::seconds(5);

}  // namespace

RawMqttClient::RawMqttClient(int port, std::string user, std::string password, std::string client_id,
                             unsigned kept_session_s)
    : port_(port), kept_session_s_(kept_session_s), user_(std::move(user)), password_(std::move(password))
{
    mosquitto_lib_init();
    if (client_id.empty() && !user_.empty())
        client_id = NextChannelId(user_);
    // The library accepts a null id only with a clean start, so an anonymous client that wants a
    // kept session must be given a client_id.
    client_ = mosquitto_new(client_id.empty() ? nullptr : client_id.c_str(), kept_session_s_ == 0, this);
    mosquitto_int_option(client_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
    if (!user_.empty())
        mosquitto_username_pw_set(client_, user_.c_str(), password_.c_str());
    mosquitto_connect_v5_callback_set(
        client_, [](mosquitto*, void* self, int reason, int flags, const mosquitto_property*) {
            auto* raw = static_cast<RawMqttClient*>(self);
            std::lock_guard<std::mutex> lock(raw->mutex_);
            // Bit 0 of the connect answer's flags is MQTT's "session present".
            raw->session_present_ = (flags & 1) != 0;
            raw->connect_reason_ = reason;
            raw->changed_.notify_all();
        });
    mosquitto_publish_v5_callback_set(
        client_, [](mosquitto*, void* self, int mid, int reason, const mosquitto_property*) {
            auto* raw = static_cast<RawMqttClient*>(self);
            std::lock_guard<std::mutex> lock(raw->mutex_);
            // Kept by message id, so an answer that arrives before Publish starts to wait is still
            // found.
            raw->acks_[mid] = reason;
            ++raw->answered_;
            raw->taken_ += reason == 0 ? 1 : 0;
            raw->changed_.notify_all();
        });
    mosquitto_subscribe_v5_callback_set(client_, [](mosquitto*, void* self, int mid, int count,
                                                    const int* granted, const mosquitto_property*) {
        auto* raw = static_cast<RawMqttClient*>(self);
        std::lock_guard<std::mutex> lock(raw->mutex_);
        raw->grants_[mid] = std::vector<int>(granted, granted + count);
        raw->changed_.notify_all();
    });
    mosquitto_message_v5_callback_set(
        client_, [](mosquitto*, void* self, const mosquitto_message* message, const mosquitto_property*) {
            auto* raw = static_cast<RawMqttClient*>(self);
            std::unique_lock<std::mutex> lock(raw->mutex_);
            // Blocking here stalls the network thread, so acknowledgements to this client's own
            // publishes stall too. The wait gives up mutex_ meanwhile, which lets
            // HoldReading(false) in.
            raw->changed_.wait(lock, [raw] { return !raw->held_; });
            raw->messages_.emplace_back(
                message->topic, std::string(static_cast<const char*>(message->payload), message->payloadlen));
            raw->changed_.notify_all();
        });
}

RawMqttClient::~RawMqttClient()
{
    // A message callback parked on held_ would keep the network thread from ending, and the join
    // below would never return.
    HoldReading(false);
    // Without force, loop_stop joins the thread, which ends only after a disconnect; the client is
    // freed last because the thread uses it.
    mosquitto_disconnect(client_);
    mosquitto_loop_stop(client_, false);
    mosquitto_destroy(client_);
}

int RawMqttClient::Connect()
{
    mosquitto_property* properties = nullptr;
    // Without this property an MQTT 5 session ends with its connection, even when no clean start
    // was asked for.
    if (kept_session_s_ > 0)
        mosquitto_property_add_int32(&properties, MQTT_PROP_SESSION_EXPIRY_INTERVAL, kept_session_s_);
    const int result = mosquitto_connect_bind_v5(client_, "127.0.0.1", port_, 10, nullptr, properties);
    mosquitto_property_free_all(&properties);
    if (result != MOSQ_ERR_SUCCESS)
        return -1;
    mosquitto_loop_start(client_);
    std::unique_lock<std::mutex> lock(mutex_);
    // connect_reason_ starts at -1, so a time-out returns -1 and a refusal returns the broker's
    // code.
    changed_.wait_for(lock, kAnswerTime, [this] { return connect_reason_ >= 0; });
    return connect_reason_;
}

int RawMqttClient::Publish(const std::string& topic, const std::string& payload, bool retain,
                           const std::string& transport_id)
{
    int mid = 0;
    mosquitto_property* properties = nullptr;
    if (!transport_id.empty())
        mosquitto_property_add_string_pair(&properties, MQTT_PROP_USER_PROPERTY, "tid", transport_id.c_str());
    const int result = mosquitto_publish_v5(client_, &mid, topic.c_str(), static_cast<int>(payload.size()),
                                            payload.data(), 1, retain, properties);
    mosquitto_property_free_all(&properties);
    if (result != MOSQ_ERR_SUCCESS)
        return -1;
    std::unique_lock<std::mutex> lock(mutex_);
    if (!changed_.wait_for(lock, kAnswerTime, [&] { return acks_.count(mid) > 0; }))
        return -1;
    return acks_[mid];
}

bool RawMqttClient::SessionPresent() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return session_present_;
}

int RawMqttClient::PublishMany(const std::string& topic, const std::string& prefix, int count, int timeout_ms)
{
    // Answers are counted from here: with answered_ at 12 and count 100 the wait ends at 112, and
    // taken_ going from 10 to 107 returns 97. Any other publish answered meanwhile is counted as
    // well.
    size_t answered_before = 0;
    size_t taken_before = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        answered_before = answered_;
        taken_before = taken_;
    }
    for (int i = 0; i < count; ++i) {
        const std::string payload = prefix + std::to_string(i);
        // A failed send ends the run with -1, though messages already handed over may still reach
        // the broker.
        if (mosquitto_publish_v5(client_, nullptr, topic.c_str(), static_cast<int>(payload.size()),
                                 payload.data(), 1, false, nullptr) != MOSQ_ERR_SUCCESS)
            return -1;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    if (!changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                           [&] { return answered_ - answered_before >= static_cast<size_t>(count); }))
        return -1;
    return static_cast<int>(taken_ - taken_before);
}

std::vector<int> RawMqttClient::Subscribe(const std::string& filter)
{
    int mid = 0;
    if (mosquitto_subscribe_v5(client_, &mid, filter.c_str(), 1, 0, nullptr) != MOSQ_ERR_SUCCESS)
        return {};
    std::unique_lock<std::mutex> lock(mutex_);
    // An empty list means no answer; a refused filter still yields its code.
    if (!changed_.wait_for(lock, kAnswerTime, [&] { return grants_.count(mid) > 0; }))
        return {};
    return grants_[mid];
}

std::vector<std::pair<std::string, std::string>> RawMqttClient::Messages() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return messages_;
}

void RawMqttClient::HoldReading(bool held)
{
    std::lock_guard<std::mutex> lock(mutex_);
    held_ = held;
    changed_.notify_all();
}

bool RawMqttClient::WaitForMessages(size_t count, int timeout_ms) const
{
    std::unique_lock<std::mutex> lock(mutex_);
    // messages_ is never emptied, so count is the total since construction, not the number still
    // to come.
    return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                             [&] { return messages_.size() >= count; });
}

}  // namespace velqo::test
