#pragma once

#include "platform/sigsdk/message_publisher.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

struct mosquitto;

namespace velqo::sigsdk {

class WayTuning;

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
    // A link that hears nothing for this long is pinged, and given up when
    // the ping goes unanswered as long again; the broker gives it up after
    // one and a half times it. A half-open link is found within twice it.
    int keepalive_s = 10;
    // How long sent bytes may stay unacknowledged before the socket fails
    // (TCP_USER_TIMEOUT); 0 leaves the system's retransmission time.
    int user_timeout_ms = 0;
    // A session the broker keeps for this client id while it is away, for
    // this many seconds (0: none, every connection starts clean). With it,
    // the first connection starts with an empty session unless resume is
    // set, and every reconnection takes up the session: the subscriptions
    // stay and what arrived meanwhile (QoS 1) is handed over.
    unsigned session_expiry_s = 0;
    bool resume = false;
    // TLS to the broker when set: the CA file that must have signed the
    // broker's certificate, whose name must match host.
    std::string tls_ca_file;
    // The way the link's socket is tuned for (null: as a way with no queue).
    std::shared_ptr<WayTuning> way;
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
    virtual void OnLinkMessage(const std::string& topic, std::string payload, bool retained,
                               const MessageTags& tags) = 0;
    // reason below 128 is success (16: delivered to nobody).
    virtual void OnLinkPublished(int mid, int reason) = 0;
    virtual void OnLinkSubscribed(int mid, std::vector<int> granted) = 0;

protected:
    ~LinkListener() = default;
};

// One MQTT 5 connection to the broker on libmosquitto's network thread.
// After a loss (or a refused first connection) the thread ends: connecting
// again is the owner's, see Restart.
class MqttLink final : public MessagePublisher {
public:
    MqttLink(LinkSettings settings, LinkListener* listener);
    ~MqttLink();
    MqttLink(const MqttLink&) = delete;
    MqttLink& operator=(const MqttLink&) = delete;

    // Starts connecting; false when no client or thread could be made.
    bool Start();
    // Starts again from scratch, connecting without blocking: the owner
    // calls this after a loss until a connection was made.
    bool Restart();
    // Disconnects (asking the broker to publish the last will when
    // with_will) and joins the network thread: no report comes after it.
    // A deliberate stop (with_will) also ends the session the broker kept;
    // any other leaves it to be taken up again. Never call it from a report.
    void Stop(bool with_will);
    // From the next (re)start on, the session the broker keeps is taken up.
    void ResumeSession() { settings_.resume = true; }
    const std::string& ClientId() const { return settings_.client_id; }

    // libmosquitto's result (0 queued); mid is set on success.
    int Publish(const std::string& topic, const char* data, size_t size, bool retain, int* mid,
                const MessageTags& tags = {}) override;
    int Subscribe(const std::vector<std::string>& filters, int* mid);
    int Unsubscribe(const std::string& filter);
    int Socket() const;

private:
    // The object libmosquitto hands its callbacks.
    static MqttLink* LinkOf(void* self) { return static_cast<MqttLink*>(self); }
    // False (reported to the listener) when the CA file is unusable.
    bool SetUpTls();
    // On the network thread, once connected, and after a loss.
    void TuneSocket();
    void ReleaseTunedSocket();
    // On the network thread, at the first connection's acceptance.
    void EndStaleSession();

    LinkSettings settings_;
    LinkListener* listener_;
    // How long the network thread waits for the socket at a time. Whatever
    // is sent wakes it, and libmosquitto shortens the wait to the next
    // keep-alive ping: a longer wait only spares an idle link wake-ups.
    // Once stopping, it looks often whether the goodbye's second is up.
    static constexpr int kLoopWaitMs = 1000;
    static constexpr int kStoppingWaitMs = 250;

    void Run();

    // Between the broker's acceptance and the loss, on the network thread.
    std::atomic<bool> connected_{false};
    std::atomic<bool> stopping_{false};
    // Network thread: a kept session not yet taken up (it must start
    // empty), and a stale one being ended meanwhile.
    bool fresh_ = false;
    bool renewing_ = false;
    mosquitto* client_ = nullptr;
    // The socket's duplicate the way tunes, while connected.
    int tuned_socket_ = -1;
    bool running_ = false;
    std::thread thread_;
};

}  // namespace velqo::sigsdk
