#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

struct mosquitto;

namespace velqo::test {

// A bare MQTT 5 client for checking the broker's access rules: every call
// waits for the broker's answer (connection refusal, acknowledgement or
// grant) and returns its reason code; -1 when none came in time.
class RawMqttClient {
public:
    // An empty user connects anonymously.
    RawMqttClient(int port, std::string user, std::string password);
    ~RawMqttClient();
    RawMqttClient(const RawMqttClient&) = delete;
    RawMqttClient& operator=(const RawMqttClient&) = delete;

    int Connect();
    // transport_id: the signalling engine's own id of the message (its
    // "tid" user property), none when empty.
    int Publish(const std::string& topic, const std::string& payload, bool retain = false,
                const std::string& transport_id = std::string());
    // The granted code of each filter.
    std::vector<int> Subscribe(const std::string& filter);
    // (topic, payload) of every message received so far.
    std::vector<std::pair<std::string, std::string>> Messages() const;
    bool WaitForMessages(size_t count, int timeout_ms = 5000) const;
    // While held, the client stops at the next message it receives: it
    // neither reads nor acknowledges more, as a member that falls behind.
    void HoldReading(bool held);

private:
    int port_;
    std::string user_;
    std::string password_;
    mosquitto* client_ = nullptr;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    int connect_reason_ = -1;
    bool held_ = false;
    std::map<int, int> acks_;
    std::map<int, std::vector<int>> grants_;
    std::vector<std::pair<std::string, std::string>> messages_;
};

}  // namespace velqo::test
