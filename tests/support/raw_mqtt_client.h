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
    // An empty user connects anonymously. The broker takes an account's own
    // client ids only: without client_id, one of the account's channel
    // slots from the top (the signalling client takes them from the
    // bottom), taking turns so that a test's clients of one account do not
    // take each other's place.
    // With kept_session_s, the broker keeps the session that long once the
    // client is gone (a clean start when it is 0).
    RawMqttClient(int port, std::string user, std::string password, std::string client_id = std::string(),
                  unsigned kept_session_s = 0);
    ~RawMqttClient();
    RawMqttClient(const RawMqttClient&) = delete;
    RawMqttClient& operator=(const RawMqttClient&) = delete;

    int Connect();
    // Whether the broker had a session kept for this client id.
    bool SessionPresent() const;
    // transport_id: the signalling engine's own id of the message (its
    // "tid" user property), none when empty.
    int Publish(const std::string& topic, const std::string& payload, bool retain = false,
                const std::string& transport_id = std::string());
    // count messages of QoS 1 ("<prefix><n>"), sent without waiting for
    // each answer; the number the broker took (acknowledged with 0), or -1
    // when not all were answered within timeout_ms.
    int PublishMany(const std::string& topic, const std::string& prefix, int count, int timeout_ms = 60000);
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
    unsigned kept_session_s_;
    std::string user_;
    std::string password_;
    mosquitto* client_ = nullptr;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    int connect_reason_ = -1;
    bool session_present_ = false;
    bool held_ = false;
    std::map<int, int> acks_;
    size_t answered_ = 0;  // answers to publishes, and those that took them
    size_t taken_ = 0;
    std::map<int, std::vector<int>> grants_;
    std::vector<std::pair<std::string, std::string>> messages_;
};

// An answer that says the broker took the message (MQTT 5 reason codes
// below 128); -1, no answer, is not one.
inline bool Taken(int reason)
{
    return reason >= 0 && reason < 128;
}

}  // namespace velqo::test
