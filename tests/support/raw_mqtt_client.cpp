#include "tests/support/raw_mqtt_client.h"

#include <mosquitto.h>
#include <mqtt_protocol.h>

#include <chrono>

namespace velqo::test {

namespace {

constexpr auto kAnswerTime = std::chrono::seconds(5);

}  // namespace

RawMqttClient::RawMqttClient(int port, std::string user, std::string password)
    : port_(port), user_(std::move(user)), password_(std::move(password))
{
    mosquitto_lib_init();
    client_ = mosquitto_new(nullptr, true, this);
    mosquitto_int_option(client_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
    if (!user_.empty())
        mosquitto_username_pw_set(client_, user_.c_str(), password_.c_str());
    mosquitto_connect_v5_callback_set(client_,
                                      [](mosquitto*, void* self, int reason, int, const mosquitto_property*) {
                                          auto* raw = static_cast<RawMqttClient*>(self);
                                          std::lock_guard<std::mutex> lock(raw->mutex_);
                                          raw->connect_reason_ = reason;
                                          raw->changed_.notify_all();
                                      });
    mosquitto_publish_v5_callback_set(
        client_, [](mosquitto*, void* self, int mid, int reason, const mosquitto_property*) {
            auto* raw = static_cast<RawMqttClient*>(self);
            std::lock_guard<std::mutex> lock(raw->mutex_);
            raw->acks_[mid] = reason;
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
            raw->changed_.wait(lock, [raw] { return !raw->held_; });
            raw->messages_.emplace_back(
                message->topic, std::string(static_cast<const char*>(message->payload), message->payloadlen));
            raw->changed_.notify_all();
        });
}

RawMqttClient::~RawMqttClient()
{
    HoldReading(false);
    mosquitto_disconnect(client_);
    mosquitto_loop_stop(client_, false);
    mosquitto_destroy(client_);
}

int RawMqttClient::Connect()
{
    if (mosquitto_connect(client_, "127.0.0.1", port_, 10) != MOSQ_ERR_SUCCESS)
        return -1;
    mosquitto_loop_start(client_);
    std::unique_lock<std::mutex> lock(mutex_);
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

std::vector<int> RawMqttClient::Subscribe(const std::string& filter)
{
    int mid = 0;
    if (mosquitto_subscribe_v5(client_, &mid, filter.c_str(), 1, 0, nullptr) != MOSQ_ERR_SUCCESS)
        return {};
    std::unique_lock<std::mutex> lock(mutex_);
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
    return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                             [&] { return messages_.size() >= count; });
}

}  // namespace velqo::test
