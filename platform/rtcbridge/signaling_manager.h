#pragma once

#include "platform/rtcbridge/rtcbridge_settings.h"

#include <memory>
#include <string>

namespace velqo::sigsdk {
class SignalInstance;
}

namespace velqo::agora_sdk_win {
class ICallBack;
}

namespace velqo::rtcbridge {

// The signalling side of rtcbridge: one signalling SDK instance whose events
// go to the window's callback on the SDK's thread. Once logged in it joins
// the set channel by itself.
class SignalingManager {
public:
    SignalingManager(const RtcBridgeSettings& settings, agora_sdk_win::ICallBack* callback);
    ~SignalingManager();
    SignalingManager(const SignalingManager&) = delete;
    SignalingManager& operator=(const SignalingManager&) = delete;

    void set_channel(const std::string& channel) { channel_ = channel; }
    void set_username(const std::string& username) { username_ = username; }
    // The signalling key the backend issued for the user: the broker takes
    // it as the password of the user name.
    void set_token(const std::string& token) { token_ = token; }
    const std::string& channel() const { return channel_; }
    const std::string& username() const { return username_; }

    // The user's real-time id, set by the window.
    unsigned uid = 0;

    // Logs in with the user name and the token; the channel is joined when
    // the login succeeds. Nothing happens without a user name.
    void Login();
    void Logout();

    // The signalling SDK's object, for the channel and peer-to-peer sends.
    sigsdk::SignalInstance* GetRtcbridge() const { return sdk_.get(); }

private:
    class Relay;

    // On the SDK's thread.
    void LoggedIn();

    const RtcBridgeSettings settings_;
    std::string channel_;
    std::string username_;
    std::string token_;
    // The channel of the running login, fixed when it starts.
    std::string join_channel_;
    std::unique_ptr<Relay> relay_;
    std::unique_ptr<sigsdk::SignalInstance> sdk_;
};

}  // namespace velqo::rtcbridge
