#pragma once

#include <cstddef>
#include <string>

namespace velqo::test {

// A hostile member's MQTT 5 connection, written byte by byte on a plain
// socket: unlike libmosquitto it ignores the broker's announced maximum
// packet size, so it can offer the broker packets of any size. QoS 1 only;
// every call waits for the broker's answer.
class WireMqttClient {
public:
    // What came back for a packet.
    struct Answer {
        int packet = 0;  // 0x20 CONNACK, 0x40 PUBACK, 0xE0 DISCONNECT; 0 closed or no answer
        int reason = -1;
    };

    WireMqttClient(int port, std::string user, std::string password);
    ~WireMqttClient();
    WireMqttClient(const WireMqttClient&) = delete;
    WireMqttClient& operator=(const WireMqttClient&) = delete;

    Answer Connect();
    // A payload of size bytes of filler, streamed so that no copy of a
    // large payload is held; stops at the first refused write.
    Answer Publish(const std::string& topic, size_t size, bool retain = false);
    Answer Publish(const std::string& topic, const std::string& payload, bool retain = false);
    bool Open() const { return fd_ >= 0; }

private:
    Answer Send(const std::string& head, const std::string* payload, size_t size);
    bool WriteAll(const char* data, size_t size);
    Answer ReadAnswer();
    bool ReadExactly(char* data, size_t size);
    void Close();

    int port_;
    std::string user_;
    std::string password_;
    std::string client_id_;
    int fd_ = -1;
    int next_id_ = 1;
};

}  // namespace velqo::test
