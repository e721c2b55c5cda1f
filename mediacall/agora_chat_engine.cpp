/*
 * Turns chat operations into requests on a signalling SDK instance, passing strings as pointer and
 * length. The constructor hooks a relay onto the instance, and the relay carries the SDK's events
 * to the callback given at construction. A true result therefore means that a request was handed
 * over, not that it succeeded. JoinChat stores the channel that LeaveChat names later, and
 * SetLoginRetry affects only logins made after it.
 */
#include "mediacall/agora_chat_engine.h"

#include "mediacall/agora_signaling_callback.h"
#include "platform/rtcsdk/rtc_broker_address.h"
#include "platform/sigsdk/signal_instance.h"

#include <cstdlib>

namespace velqo {

namespace {

sigsdk::SignalInstance* InstanceOnConfiguredBroker(const std::string& app_id)
{
    const RtcBrokerAddress address = FindRtcBrokerAddress();
    sigsdk::SignalOptions options;
    options.host = address.host;
    options.port = address.port;
    // Tests shorten how long a lost connection is bridged before the lesson
    // is told.
    if (const char* grace = std::getenv("MIROLAN_SIGNAL_GRACE_MS")) {
        // Text that does not start with a number parses as 0. So "abc" and "-5" both leave the
        // default grace, while "250" sets 250 ms.
        const long ms = std::strtol(grace, nullptr, 10);
        if (ms > 0)
            options.reconnect_grace = std::chrono::milliseconds(ms);
    }
    options.tls_ca_file = address.tls_ca_file;
    return sigsdk::CreateSignalInstance(app_id.data(), app_id.size(), options);
}

}  // namespace

AgoraChatEngine::AgoraChatEngine(ChatEngineCallback* callback)
    : AgoraChatEngine(callback, InstanceOnConfiguredBroker(kAppId))
{
}

AgoraChatEngine::AgoraChatEngine(ChatEngineCallback* callback, sigsdk::SignalInstance* instance)
    : instance_(instance), app_id_(kAppId)
{
    // Without an instance no relay is made, and ReleaseManager then returns false.
    if (!instance_)
        return;
    relay_ = new AgoraSignalingCallback(callback);
    instance_->SetCallback(relay_);
}

AgoraChatEngine::~AgoraChatEngine()
{
    // Nothing of the instance may reach the engine's callback once the
    // engine is gone; the instance, the engine's own, goes with it.
    ReleaseManager();
    delete instance_;
}

void AgoraChatEngine::SetLoginRetry(std::chrono::milliseconds time, int count)
{
    retry_time_ = time;
    retry_count_ = count;
}

// Returns true once; a second call finds no relay and returns false, which lets the destructor
// call it again without harm.
bool AgoraChatEngine::ReleaseManager()
{
    if (!instance_ || !relay_)
        return false;
    // The instance must drop its pointer before the relay is deleted, or a later event would reach
    // freed memory.
    instance_->SetCallback(nullptr);
    delete relay_;
    relay_ = nullptr;
    return true;
}

bool AgoraChatEngine::SetLogPath(const std::wstring&)
{
    return true;
}

bool AgoraChatEngine::Login(const std::string& key, unsigned uid, int)
{
    if (!instance_)
        return false;
    // The account name is the uid in decimal, so uid 42 logs in as "42".
    const std::string account = std::to_string(uid);
    instance_->Login(app_id_.data(), app_id_.size(), account.data(), account.size(), key.data(), key.size(),
                     uid, "", 0, retry_time_, retry_count_);
    return true;
}

bool AgoraChatEngine::Logout()
{
    if (!instance_)
        return false;
    instance_->Logout();
    return true;
}

bool AgoraChatEngine::JoinChat(const std::string& channel)
{
    if (!instance_)
        return false;
    instance_->ChannelJoin(channel.data(), channel.size());
    // Only the latest channel is kept: after joining A and then B, LeaveChat leaves B.
    channel_ = channel;
    return true;
}

bool AgoraChatEngine::LeaveChat()
{
    if (!instance_)
        return false;
    instance_->ChannelLeave(channel_.data(), channel_.size());
    return true;
}

bool AgoraChatEngine::QueryIsOnline(const std::string& account)
{
    if (!instance_)
        return false;
    instance_->QueryUserStatus(account.data(), account.size());
    return true;
}

bool AgoraChatEngine::SendInstanceMessage(const std::string& account, const std::string& msg)
{
    if (!instance_)
        return false;
    // The size leaves out the terminating null of the array, so "P2PMsg" is sent as 6 bytes.
    instance_->MessageInstantSend(account.data(), account.size(), 0, msg.data(), msg.size(),
                                  kInstantMessageId, sizeof(kInstantMessageId) - 1);
    return true;
}

bool AgoraChatEngine::SendChannelMessage(const std::string& channel, const std::string& msg)
{
    if (!instance_)
        return false;
    instance_->MessageChannelSend(channel.data(), channel.size(), msg.data(), msg.size(), kChannelMessageId,
                                  sizeof(kChannelMessageId) - 1);
    return true;
}

}  // namespace velqo
