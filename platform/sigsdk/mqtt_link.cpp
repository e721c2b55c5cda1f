#include "platform/sigsdk/mqtt_link.h"

#include "platform/sigsdk/signal_errors.h"
#include "platform/sigsdk/way_tuning.h"

#include "libbedrock/thread_latency.h"

#include <mosquitto.h>
#include <mqtt_protocol.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velqo::sigsdk {

namespace {

void InitLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

// Once per network thread, asked from the thread itself (the library
// makes it).
void ShortenNetworkThreadSlice()
{
    thread_local const bool asked = (RequestShortSlice(), true);
    (void)asked;
}

constexpr char kTransportIdKey[] = "tid";
// CONNACK's flag: the broker had a session for the client id.
constexpr int kSessionPresent = 0x01;
// Ours are a random prefix and a count; a longer one is no sender's of
// ours, and kept in the receivers' memory of ids it would only fill it.
constexpr size_t kMaxTransportIdSize = 64;

// The CONNECT properties: never a packet over the cap to us, and how long
// the broker keeps the session. libmosquitto keeps CONNECT properties only
// through its v5 connect call, which would also connect at once and block;
// called without a host it keeps them and connects nothing, and every
// later connection, the asynchronous one included, sends them.
void AnnounceConnectProperties(mosquitto* client, unsigned session_expiry_s)
{
    mosquitto_property* properties = nullptr;
    if (mosquitto_property_add_int32(&properties, MQTT_PROP_MAXIMUM_PACKET_SIZE, kMaxPacketSize) !=
            MOSQ_ERR_SUCCESS ||
        (session_expiry_s > 0 && mosquitto_property_add_int32(&properties, MQTT_PROP_SESSION_EXPIRY_INTERVAL,
                                                              session_expiry_s) != MOSQ_ERR_SUCCESS)) {
        mosquitto_property_free_all(&properties);
        return;
    }
    mosquitto_connect_bind_v5(client, nullptr, 0, 0, nullptr, properties);
    mosquitto_property_free_all(&properties);
}

MessageTags TagsOf(const mosquitto_property* properties)
{
    MessageTags tags;
    const mosquitto_property* at = properties;
    bool skip_first = false;
    char* name = nullptr;
    char* value = nullptr;
    while (
        (at = mosquitto_property_read_string_pair(at, MQTT_PROP_USER_PROPERTY, &name, &value, skip_first))) {
        skip_first = true;
        if (name && value && std::strcmp(name, kTransportIdKey) == 0 &&
            std::strlen(value) <= kMaxTransportIdSize)
            tags.transport_id = value;
        std::free(name);
        std::free(value);
        name = value = nullptr;
    }
    uint32_t expiry = 0;
    if (mosquitto_property_read_int32(properties, MQTT_PROP_MESSAGE_EXPIRY_INTERVAL, &expiry, false))
        tags.expiry_s = expiry;
    return tags;
}

// Whatever slips past the broker's cap is dropped before it is copied.
bool OverCap(const mosquitto_message* message)
{
    return message->payloadlen < 0 || static_cast<unsigned>(message->payloadlen) > kMaxMessageSize;
}

// libmosquitto ends its network thread on a failed handshake and says why
// only in its log.
bool IsTlsFailure(int level, const char* text)
{
    return level == MOSQ_LOG_ERR && text &&
           (std::strstr(text, "OpenSSL") || std::strstr(text, "certificate") || std::strstr(text, "TLS"));
}

}  // namespace

MqttLink::MqttLink(LinkSettings settings, LinkListener* listener)
    : settings_(std::move(settings)), listener_(listener)
{
    InitLibrary();
}

MqttLink::~MqttLink()
{
    Stop(false);
}

// Unacknowledged bytes fail the socket after the user timeout, so a link
// whose packets vanish is found even while it has something to send. The
// way's tuning gets a duplicate of the socket: libmosquitto closes its own
// number at a loss, before it reports it, and that number may be another
// file's by the time the way changes.
void MqttLink::TuneSocket()
{
    const int fd = mosquitto_socket(client_);
    if (fd < 0)
        return;
    if (settings_.user_timeout_ms > 0)
        ::setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &settings_.user_timeout_ms,
                     sizeof settings_.user_timeout_ms);
    if (!settings_.way)
        return WayTuning::Apply(fd, false);
    ReleaseTunedSocket();
    tuned_socket_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (tuned_socket_ >= 0)
        settings_.way->Tune(tuned_socket_);
}

// Right after libmosquitto closed its own: the connection ends with it.
void MqttLink::ReleaseTunedSocket()
{
    if (tuned_socket_ < 0)
        return;
    settings_.way->Forget(tuned_socket_);
    ::close(tuned_socket_);
    tuned_socket_ = -1;
}

bool MqttLink::Start()
{
    if (client_)
        return running_;
    connected_ = false;
    // Mosquitto saves at its end only the sessions whose last connection
    // did not start clean: a kept session started clean would not outlive a
    // restart of the broker. So a kept session is never started clean; a
    // stale one found on the first connection is ended and made anew.
    fresh_ = settings_.session_expiry_s > 0 && !settings_.resume;
    renewing_ = false;
    client_ = mosquitto_new(settings_.client_id.c_str(), settings_.session_expiry_s == 0, this);
    if (!client_)
        return false;
    mosquitto_int_option(client_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
    mosquitto_int_option(client_, MOSQ_OPT_TCP_NODELAY, 1);
    AnnounceConnectProperties(client_, settings_.session_expiry_s);
    mosquitto_username_pw_set(client_, settings_.user.c_str(), settings_.password.c_str());
    if (!settings_.will_topic.empty())
        mosquitto_will_set_v5(client_, settings_.will_topic.c_str(),
                              static_cast<int>(settings_.will_payload.size()), settings_.will_payload.data(),
                              1, true, nullptr);
    if (!SetUpTls())
        return true;  // reported as a refusal, nothing to run
    mosquitto_connect_v5_callback_set(
        client_, [](mosquitto*, void* self, int reason, int flags, const mosquitto_property*) {
            MqttLink* link = LinkOf(self);
            if (reason == 0 && link->fresh_ && (flags & kSessionPresent))
                return link->EndStaleSession();
            link->fresh_ = false;
            if (reason == 0)
                link->TuneSocket();
            link->connected_ = reason == 0;
            link->listener_->OnLinkConnected(reason);
        });
    mosquitto_disconnect_v5_callback_set(client_,
                                         [](mosquitto*, void* self, int reason, const mosquitto_property*) {
                                             MqttLink* link = LinkOf(self);
                                             link->ReleaseTunedSocket();
                                             link->connected_ = false;
                                             if (!link->renewing_)
                                                 link->listener_->OnLinkLost(reason);
                                         });
    mosquitto_message_v5_callback_set(client_, [](mosquitto*, void* self, const mosquitto_message* message,
                                                  const mosquitto_property* properties) {
        // What a stale session held is not this session's.
        if (OverCap(message) || LinkOf(self)->renewing_)
            return;
        std::string payload(static_cast<const char*>(message->payload),
                            static_cast<size_t>(message->payloadlen));
        LinkOf(self)->listener_->OnLinkMessage(message->topic, std::move(payload), message->retain,
                                               TagsOf(properties));
    });
    mosquitto_publish_v5_callback_set(
        client_, [](mosquitto*, void* self, int mid, int reason, const mosquitto_property*) {
            LinkOf(self)->listener_->OnLinkPublished(mid, reason);
        });
    mosquitto_subscribe_v5_callback_set(client_, [](mosquitto*, void* self, int mid, int count,
                                                    const int* granted, const mosquitto_property*) {
        LinkOf(self)->listener_->OnLinkSubscribed(mid, std::vector<int>(granted, granted + count));
    });
    // Our own network thread: publishing from other threads wakes it.
    mosquitto_threaded_set(client_, true);
    mosquitto_connect_bind_async(client_, settings_.host.c_str(), settings_.port, settings_.keepalive_s,
                                 nullptr);
    stopping_ = false;
    thread_ = std::thread([this] { Run(); });
    running_ = true;
    return running_;
}

// libmosquitto's own loop reconnects after a loss, connecting blocking,
// which held its thread (and a stop that joins it) for as long as packets
// vanish, and a connection being made kept it until the keep-alive gave
// up. This loop ends at a loss (the owner makes the link anew, connecting
// without blocking) and at a stop, once the goodbye is written.
void MqttLink::Run()
{
    if (settings_.prompt)
        ShortenNetworkThreadSlice();
    std::chrono::steady_clock::time_point give_up{};
    for (;;) {
        if (mosquitto_loop(client_, stopping_ ? kStoppingWaitMs : kLoopWaitMs, 1) != MOSQ_ERR_SUCCESS) {
            if (!renewing_ || stopping_)
                return;
            // The stale session is gone: the same client connects again.
            renewing_ = false;
            if (mosquitto_reconnect_async(client_) != MOSQ_ERR_SUCCESS) {
                listener_->OnLinkLost(MOSQ_ERR_NO_CONN);
                return;
            }
            continue;
        }
        if (!stopping_)
            continue;
        // Nothing to say to a broker never reached; a goodbye not written
        // in a moment never will be.
        const auto now = std::chrono::steady_clock::now();
        if (!connected_ || (give_up.time_since_epoch().count() != 0 && now > give_up))
            return;
        if (give_up.time_since_epoch().count() == 0)
            give_up = now + std::chrono::seconds(1);
    }
}

// The broker kept a session for this id from before (a program that ended
// without logging out): it ends now, without the last will, and what it
// held is dropped, as a clean start would have done.
void MqttLink::EndStaleSession()
{
    renewing_ = true;
    mosquitto_property* properties = nullptr;
    mosquitto_property_add_int32(&properties, MQTT_PROP_SESSION_EXPIRY_INTERVAL, 0);
    if (mosquitto_disconnect_v5(client_, MQTT_RC_NORMAL_DISCONNECTION, properties) != MOSQ_ERR_SUCCESS)
        renewing_ = false;
    mosquitto_property_free_all(&properties);
}

bool MqttLink::SetUpTls()
{
    if (settings_.tls_ca_file.empty())
        return true;
    const bool ready = mosquitto_tls_set(client_, settings_.tls_ca_file.c_str(), nullptr, nullptr, nullptr,
                                         nullptr) == MOSQ_ERR_SUCCESS &&
                       mosquitto_tls_opts_set(client_, 1, nullptr, nullptr) == MOSQ_ERR_SUCCESS &&
                       mosquitto_tls_insecure_set(client_, false) == MOSQ_ERR_SUCCESS;
    if (!ready) {
        listener_->OnLinkConnected(kSignalTlsFailed);
        return false;
    }
    mosquitto_log_callback_set(client_, [](mosquitto*, void* self, int level, const char* text) {
        if (IsTlsFailure(level, text))
            LinkOf(self)->listener_->OnLinkConnected(kSignalTlsFailed);
    });
    return true;
}

bool MqttLink::Restart()
{
    Stop(false);
    return Start();
}

void MqttLink::Stop(bool with_will)
{
    if (!client_)
        return;
    mosquitto_property* properties = nullptr;
    if (with_will && settings_.session_expiry_s > 0)
        mosquitto_property_add_int32(&properties, MQTT_PROP_SESSION_EXPIRY_INTERVAL, 0);
    stopping_ = true;
    mosquitto_disconnect_v5(
        client_, with_will ? MQTT_RC_DISCONNECT_WITH_WILL_MSG : MQTT_RC_NORMAL_DISCONNECTION, properties);
    mosquitto_property_free_all(&properties);
    if (thread_.joinable())
        thread_.join();
    running_ = false;
    mosquitto_destroy(client_);
    client_ = nullptr;
    ReleaseTunedSocket();
}

int MqttLink::Publish(const std::string& topic, const char* data, size_t size, bool retain, int* mid,
                      const MessageTags& tags)
{
    if (!client_)
        return MOSQ_ERR_NO_CONN;
    mosquitto_property* properties = nullptr;
    if (!tags.transport_id.empty())
        mosquitto_property_add_string_pair(&properties, MQTT_PROP_USER_PROPERTY, kTransportIdKey,
                                           tags.transport_id.c_str());
    if (tags.expiry_s > 0)
        mosquitto_property_add_int32(&properties, MQTT_PROP_MESSAGE_EXPIRY_INTERVAL, tags.expiry_s);
    const int result = mosquitto_publish_v5(client_, mid, topic.c_str(), static_cast<int>(size), data, 1,
                                            retain, properties);
    mosquitto_property_free_all(&properties);
    return result;
}

int MqttLink::Subscribe(const std::vector<std::string>& filters, int* mid)
{
    if (!client_)
        return MOSQ_ERR_NO_CONN;
    std::vector<char*> texts;
    for (const std::string& filter : filters)
        texts.push_back(const_cast<char*>(filter.c_str()));
    return mosquitto_subscribe_multiple(client_, mid, static_cast<int>(texts.size()), texts.data(), 1, 0,
                                        nullptr);
}

int MqttLink::Unsubscribe(const std::string& filter)
{
    if (!client_)
        return MOSQ_ERR_NO_CONN;
    return mosquitto_unsubscribe_v5(client_, nullptr, filter.c_str(), nullptr);
}

int MqttLink::Socket() const
{
    return client_ ? mosquitto_socket(client_) : -1;
}

}  // namespace velqo::sigsdk
