// The broker loads this plugin before its dynamic-security plugin (see
// brokeraccess' BrokerFiles). It refuses a connection whose client id is
// not one of the connecting account's own, takes each account's messages
// only up to a rate, and empties at start the retained presences the
// broker's persistence would bring back.
//
// Options ("plugin_opt_<name> <value>" after its plugin line):
//   admin           the administrator, bound by none of this
//   retained_file   where the retained topics are kept between runs
//   messages_per_s, message_burst, bytes_per_s, byte_burst: the rate bound
#include "platform/sigsdk/client_ids.h"
#include "tools/brokerguard/guard_rules.h"

#include <mosquitto.h>
#include <mosquitto_broker.h>
#include <mosquitto_plugin.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

using velqo::brokerguard::RateBound;
using velqo::brokerguard::RateBuckets;
using velqo::brokerguard::RetainedTopics;
using velqo::sigsdk::ClientIds;

struct Guard {
    mosquitto_plugin_id_t* id = nullptr;
    std::string admin;
    std::string retained_file;
    RateBuckets buckets{RateBound{}};
    RetainedTopics retained;
    bool started = false;
    double last_save_s = 0;
    double last_forget_s = 0;
};

double NowS()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

std::string Text(const char* text)
{
    return text ? std::string(text) : std::string();
}

int OnBasicAuth(int, void* event_data, void* userdata)
{
    auto* guard = static_cast<Guard*>(userdata);
    auto* event = static_cast<mosquitto_evt_basic_auth*>(event_data);
    const std::string user = Text(event->username);
    if (!guard->admin.empty() && user == guard->admin)
        return MOSQ_ERR_PLUGIN_DEFER;
    const std::string client_id = Text(mosquitto_client_id(event->client));
    if (ClientIds::Allowed(user, client_id))
        return MOSQ_ERR_PLUGIN_DEFER;  // the password is the next plugin's to judge
    mosquitto_log_printf(MOSQ_LOG_NOTICE, "Guard: client id %s is not one of account %s's: refused",
                         client_id.c_str(), user.c_str());
    return MOSQ_ERR_AUTH;
}

int OnMessage(int, void* event_data, void* userdata)
{
    auto* guard = static_cast<Guard*>(userdata);
    auto* event = static_cast<mosquitto_evt_message*>(event_data);
    if (!event->client)
        return MOSQ_ERR_SUCCESS;  // the broker's own
    const std::string user = Text(mosquitto_client_username(event->client));
    if (!guard->admin.empty() && user == guard->admin)
        return MOSQ_ERR_SUCCESS;
    if (!guard->buckets.Take(user, event->payloadlen, NowS()))
        return MOSQ_ERR_ACL_DENIED;
    if (event->retain && event->topic)
        guard->retained.Seen(event->topic, event->payloadlen == 0);
    return MOSQ_ERR_SUCCESS;
}

// What persistence brought back of the presences is emptied before any
// member is heard: those still there say theirs again when they are back.
void EmptyRetained(Guard& guard)
{
    for (const std::string& topic : RetainedTopics::Load(guard.retained_file))
        mosquitto_broker_publish_copy(nullptr, topic.c_str(), 0, nullptr, 0, true, nullptr);
}

int OnTick(int, void*, void* userdata)
{
    auto* guard = static_cast<Guard*>(userdata);
    const double now = NowS();
    if (!guard->started) {
        guard->started = true;
        if (!guard->retained_file.empty()) {
            EmptyRetained(*guard);
            guard->retained.Save(guard->retained_file);
        }
    }
    if (!guard->retained_file.empty() && guard->retained.Changed() && now - guard->last_save_s >= 1) {
        guard->last_save_s = now;
        guard->retained.Save(guard->retained_file);
    }
    if (now - guard->last_forget_s >= 60) {
        guard->last_forget_s = now;
        guard->buckets.Forget(now);
    }
    return MOSQ_ERR_SUCCESS;
}

double Number(const char* text, double fallback)
{
    char* end = nullptr;
    const double value = text ? std::strtod(text, &end) : 0;
    return text && end != text && value > 0 ? value : fallback;
}

}  // namespace

extern "C" {

int mosquitto_plugin_version(int supported_version_count, const int* supported_versions)
{
    for (int i = 0; i < supported_version_count; ++i)
        if (supported_versions[i] == 5)
            return 5;
    return -1;
}

int mosquitto_plugin_init(mosquitto_plugin_id_t* identifier, void** userdata, struct mosquitto_opt* options,
                          int option_count)
{
    auto* guard = new Guard;
    guard->id = identifier;
    RateBound bound;
    for (int i = 0; i < option_count; ++i) {
        const std::string key = Text(options[i].key);
        const char* value = options[i].value;
        if (key == "admin")
            guard->admin = Text(value);
        else if (key == "retained_file")
            guard->retained_file = Text(value);
        else if (key == "messages_per_s")
            bound.messages_per_s = Number(value, bound.messages_per_s);
        else if (key == "message_burst")
            bound.message_burst = Number(value, bound.message_burst);
        else if (key == "bytes_per_s")
            bound.bytes_per_s = Number(value, bound.bytes_per_s);
        else if (key == "byte_burst")
            bound.byte_burst = Number(value, bound.byte_burst);
    }
    guard->buckets = RateBuckets(bound);
    *userdata = guard;
    if (mosquitto_callback_register(identifier, MOSQ_EVT_BASIC_AUTH, OnBasicAuth, nullptr, guard) !=
            MOSQ_ERR_SUCCESS ||
        mosquitto_callback_register(identifier, MOSQ_EVT_MESSAGE, OnMessage, nullptr, guard) !=
            MOSQ_ERR_SUCCESS ||
        mosquitto_callback_register(identifier, MOSQ_EVT_TICK, OnTick, nullptr, guard) != MOSQ_ERR_SUCCESS)
        return MOSQ_ERR_UNKNOWN;
    return MOSQ_ERR_SUCCESS;
}

int mosquitto_plugin_cleanup(void* userdata, struct mosquitto_opt*, int)
{
    auto* guard = static_cast<Guard*>(userdata);
    if (!guard)
        return MOSQ_ERR_SUCCESS;
    mosquitto_callback_unregister(guard->id, MOSQ_EVT_BASIC_AUTH, OnBasicAuth, nullptr);
    mosquitto_callback_unregister(guard->id, MOSQ_EVT_MESSAGE, OnMessage, nullptr);
    mosquitto_callback_unregister(guard->id, MOSQ_EVT_TICK, OnTick, nullptr);
    if (!guard->retained_file.empty())
        guard->retained.Save(guard->retained_file);
    delete guard;
    return MOSQ_ERR_SUCCESS;
}

}  // extern "C"
