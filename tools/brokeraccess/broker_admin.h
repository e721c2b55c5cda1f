#pragma once

#include <QJsonArray>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

struct mosquitto;
struct mosquitto_message;

namespace velqo::brokeraccess {

// An administrator's connection to the broker's dynamic-security plugin:
// commands go out as JSON on "$CONTROL/dynamic-security/v1" and their answers
// come back on ".../response". Calls block until the answer or the time-out.
class BrokerAdmin {
public:
    BrokerAdmin(std::string host, int port, std::string user, std::string password);
    ~BrokerAdmin();
    BrokerAdmin(const BrokerAdmin&) = delete;
    BrokerAdmin& operator=(const BrokerAdmin&) = delete;

    bool Connect(std::string* error);
    void Disconnect();

    // Runs the commands as one request; errors gets each command's error text
    // ("" for success), in order. False (with error) when no answer came.
    // One call at a time: an answer left by a call that timed out is dropped
    // by the next.
    bool Run(const QJsonArray& commands, std::vector<std::string>* errors, std::string* error);
    // The same with each command's whole answer (its "error" and "data").
    bool RunForResponses(const QJsonArray& commands, QJsonArray* responses, std::string* error);

    void SetTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }

private:
    static void OnConnect(mosquitto*, void* self, int reason);
    static void OnSubscribe(mosquitto*, void* self, int mid, int count, const int* granted);
    static void OnMessage(mosquitto*, void* self, const mosquitto_message* message);

    std::string host_;
    int port_;
    std::string user_;
    std::string password_;
    std::chrono::milliseconds timeout_{std::chrono::seconds(5)};
    mosquitto* client_ = nullptr;

    std::mutex mutex_;
    std::condition_variable changed_;
    int connect_reason_ = -1;
    bool subscribed_ = false;
    // (first correlation, the answer's text): read again by the caller, so
    // no Qt container is shared between the client's thread and the caller.
    std::vector<std::pair<std::string, std::string>> answers_;
    // Every administrator on the broker hears every answer: the tags of
    // this one's requests start with a mark of its own.
    const std::string mark_;
    unsigned next_request_ = 1;
};

}  // namespace velqo::brokeraccess
