/*
 * Runs one signalling SDK instance for a window and passes its events on to the window's callback.
 * The constructor creates the instance and registers a relay with it; from then on the SDK calls
 * the relay, which forwards each event. Login fixes the channel to join and hands over the
 * credentials, and the success event comes back through the relay, which has the manager join that
 * channel before the window hears of the login. The name, token, channel and uid therefore have to
 * be set before Login.
 */
#include "platform/rtcbridge/signaling_manager.h"

#include "platform/rtcbridge/i_call_back.h"
#include "platform/sigsdk/signal_instance.h"

namespace velqo::rtcbridge {

// The SDK's events, passed on to the window's callback under the names it
// knows; a login success first joins the channel.
class SignalingManager::Relay : public sigsdk::ICallBack {
public:
    // A null callback is allowed: events are then dropped, but the channel is still joined after a
    // login.
    Relay(SignalingManager* owner, agora_sdk_win::ICallBack* callback) : owner_(owner), callback_(callback) {}

    void OnLoginSuccess(uint32_t uid, int fd) override
    {
        // Outside the null check and ahead of the forward, so the join is already requested when
        // the window's handler runs.
        owner_->LoggedIn();
        if (callback_)
            callback_->onLoginSuccess(uid, fd);
    }
    void OnLoginFailed(int code) override { Call(&agora_sdk_win::ICallBack::onLoginFailed, code); }
    void OnLogout(int code) override { Call(&agora_sdk_win::ICallBack::onLogout, code); }
    void OnReconnecting(uint32_t attempt) override
    {
        Call(&agora_sdk_win::ICallBack::onReconnecting, attempt);
    }
    // Forwarded only: unlike a login success, a reconnection makes no channel join here.
    void OnReconnected(int fd) override { Call(&agora_sdk_win::ICallBack::onReconnected, fd); }
    void OnChannelJoined(const char* channel, size_t size) override
    {
        Call(&agora_sdk_win::ICallBack::onChannelJoined, channel, size);
    }
    void OnChannelJoinFailed(const char* channel, size_t size, int code) override
    {
        Call(&agora_sdk_win::ICallBack::onChannelJoinFailed, channel, size, code);
    }
    void OnChannelLeaved(const char* channel, size_t size, int code) override
    {
        Call(&agora_sdk_win::ICallBack::onChannelLeaved, channel, size, code);
    }
    void OnChannelUserJoined(const char* account, size_t size, uint32_t uid) override
    {
        Call(&agora_sdk_win::ICallBack::onChannelUserJoined, account, size, uid);
    }
    void OnChannelUserLeaved(const char* account, size_t size, uint32_t uid) override
    {
        Call(&agora_sdk_win::ICallBack::onChannelUserLeaved, account, size, uid);
    }
    void OnChannelUserList(int count, char** accounts, uint32_t* uids) override
    {
        Call(&agora_sdk_win::ICallBack::onChannelUserList, count, accounts, uids);
    }
    void OnMessageSendSuccess(const char* id, size_t size) override
    {
        Call(&agora_sdk_win::ICallBack::onMessageSendSuccess, id, size);
    }
    void OnMessageSendError(const char* id, size_t size, int code) override
    {
        Call(&agora_sdk_win::ICallBack::onMessageSendError, id, size, code);
    }
    void OnMessageInstantReceive(const char* account, size_t account_size, uint32_t uid, const char* message,
                                 size_t message_size) override
    {
        Call(&agora_sdk_win::ICallBack::onMessageInstantReceive, account, account_size, uid, message,
             message_size);
    }
    void OnMessageChannelReceive(const char* channel, size_t channel_size, const char* account,
                                 size_t account_size, uint32_t uid, const char* message,
                                 size_t message_size) override
    {
        Call(&agora_sdk_win::ICallBack::onMessageChannelReceive, channel, channel_size, account, account_size,
             uid, message, message_size);
    }
    void OnQueryUserStatusResult(const char* account, size_t account_size, const char* status,
                                 size_t status_size) override
    {
        Call(&agora_sdk_win::ICallBack::onQueryUserStatusResult, account, account_size, status, status_size);
    }
    void OnError(const char* name, size_t name_size, int code, const char* description,
                 size_t description_size) override
    {
        Call(&agora_sdk_win::ICallBack::onError, name, name_size, code, description, description_size);
    }

private:
    // Calls the given member of the window's callback on the thread the SDK used. Text arguments
    // go on as the SDK's own pointers with their sizes; the characters are not copied.
    template <typename Method, typename... Args>
    void Call(Method method, Args... args)
    {
        if (callback_)
            (callback_->*method)(args...);
    }

    // Neither pointer is owned. The manager owns this relay and so outlives it; the window's
    // callback must stay valid until the manager is destroyed.
    SignalingManager* owner_;
    agora_sdk_win::ICallBack* callback_;
};

SignalingManager::SignalingManager(const RtcBridgeSettings& settings, agora_sdk_win::ICallBack* callback)
    : settings_(settings), relay_(std::make_unique<Relay>(this, callback))
{
    sigsdk::SignalOptions options;
    options.host = settings.broker_host;
    options.port = settings.broker_port;
    options.tls_ca_file = settings.broker_tls_ca_file;
    options.join_timeout = settings.join_timeout;
    // The manager takes ownership of the instance. If none is created, sdk_ stays null, Login and
    // Logout do nothing and GetRtcbridge returns null.
    sdk_.reset(sigsdk::CreateSignalInstance(settings.app_id.data(), settings.app_id.size(), options));
    if (sdk_)
        sdk_->SetCallback(relay_.get());
}

SignalingManager::~SignalingManager()
{
    // The instance stops its event thread before the relay goes.
    sdk_.reset();
}

void SignalingManager::Login()
{
    if (!sdk_ || username_.empty())
        return;
    // A copy, so a later set_channel counts only for the next Login: with "a" set here and "b" set
    // before the success arrives, "a" is joined.
    join_channel_ = channel_;
    sdk_->Login(settings_.app_id.data(), settings_.app_id.size(), username_.data(), username_.size(),
                token_.data(), token_.size(), uid, "", 0, settings_.login_retry_time,
                settings_.login_retry_count);
}

void SignalingManager::Logout()
{
    if (sdk_)
        sdk_->Logout();
}

void SignalingManager::LoggedIn()
{
    // With no channel set, the login stands without a join. sdk_ needs no check, as only an
    // existing instance can report the success that leads here.
    if (!join_channel_.empty())
        sdk_->ChannelJoin(join_channel_.data(), join_channel_.size());
}

}  // namespace velqo::rtcbridge
