#pragma once

#include <memory>
#include <string>
#include <vector>

struct mosquitto;

namespace velqo::sigsdk {

struct LinkSettings {
    std::string host = "127.0.0.1";
    int port = 1883;
    std::string client_id;
    std::string user;
    std::string password;
    // The last will, published retained by the broker when the connection
    // ends without a clean disconnect (or asks for it).
    std::string will_topic;
    std::string will_payload;
    int keepalive_s = 10;
    // libmosquitto's reconnect back-off, in whole seconds.
    unsigned reconnect_delay_s = 1;
    unsigned reconnect_delay_max_s = 8;
    // TLS to the broker when set: the CA file that must have signed the
    // broker's certificate, whose name must match host.
    std::string tls_ca_file;
    // The network thread hands each message on as soon as it comes: it asks
    // for a short scheduling slice (RequestShortSlice).
    bool prompt = false;
};

// What a link reports, on the link's network thread.
class LinkListener {
public:
    // reason 0: connected; otherwise the broker's refusal, or
    // kSignalTlsFailed when no TLS session could be made with it.
    virtual void OnLinkConnected(int reason) = 0;
    virtual void OnLinkLost(int reason) = 0;
    virtual void OnLinkMessage(const std::string& topic, std::string payload, bool retained) = 0;
    // reason below 128 is success (16: delivered to nobody).
    virtual void OnLinkPublished(int mid, int reason) = 0;
    virtual void OnLinkSubscribed(int mid, std::vector<int> granted) = 0;

protected:
    ~LinkListener() = default;
};

// One MQTT 5 connection to the broker on libmosquitto's network thread; the
// library reconnects it with back-off after a loss until it is stopped (the
// first connection is the owner's to retry, see Restart).
class MqttLink {
public:
    MqttLink(LinkSettings settings, LinkListener* listener);
    ~MqttLink();
    MqttLink(const MqttLink&) = delete;
    MqttLink& operator=(const MqttLink&) = delete;

    // Starts connecting; false when no client or thread could be made.
    bool Start();
    // Starts again from scratch. libmosquitto reconnects a connection it
    // once had, but its network thread ends when the very first connection
    // is refused: the owner calls this until one was made.
    bool Restart();
    // Disconnects (asking the broker to publish the last will when
    // with_will) and joins the network thread: no report comes after it.
    // Never call it from a report.
    void Stop(bool with_will);

    // libmosquitto's result (0 queued); mid is set on success.
    int Publish(const std::string& topic, const char* data, size_t size, bool retain, int* mid);
    int Subscribe(const std::vector<std::string>& filters, int* mid);
    int Unsubscribe(const std::string& filter);
    int Socket() const;

private:
    // False (reported to the listener) when the CA file is unusable.
    bool SetUpTls();

    LinkSettings settings_;
    LinkListener* listener_;
    mosquitto* client_ = nullptr;
    bool running_ = false;
};

}  // namespace velqo::sigsdk
