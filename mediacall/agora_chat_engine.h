#pragma once

#include "mediacall/chat_engine.h"

#include <chrono>
#include <string>

namespace velqo {

namespace sigsdk {
class SignalInstance;
}

class AgoraSignalingCallback;
class ChatEngineCallback;

// The signalling engine over the signalling SDK: each operation is one SDK
// request; outcomes come back through the relay. Without an SDK instance
// every operation but SetLogPath returns false.
class AgoraChatEngine : public ChatEngine {
public:
    // The application id the engines identify themselves with.
    static constexpr char kAppId[] = "e2c05d7f3a9b41e6d8c2f07b5a3e9d14";
    static constexpr char kChannelMessageId[] = "ChannelMsg";
    static constexpr char kInstantMessageId[] = "P2PMsg";

    // Asks the SDK for its instance, on the broker of FindRtcBrokerAddress.
    explicit AgoraChatEngine(ChatEngineCallback* callback);
    // Over a given instance (null: none), which the engine never destroys.
    AgoraChatEngine(ChatEngineCallback* callback, sigsdk::SignalInstance* instance);

    bool ReleaseManager() override;
    bool SetLogPath(const std::wstring& folder) override;
    bool Login(const std::string& key, unsigned uid, int unused) override;
    bool Logout() override;
    bool JoinChat(const std::string& channel) override;
    bool LeaveChat() override;
    bool QueryIsOnline(const std::string& account) override;
    bool SendInstanceMessage(const std::string& account, const std::string& msg) override;
    bool SendChannelMessage(const std::string& channel, const std::string& msg) override;
    virtual ~AgoraChatEngine();

    // The login's retry time and count, 30 s and 3 unless changed.
    void SetLoginRetry(std::chrono::milliseconds time, int count);

private:
    sigsdk::SignalInstance* instance_ = nullptr;
    AgoraSignalingCallback* relay_ = nullptr;
    std::string app_id_;
    std::string channel_;
    std::chrono::milliseconds retry_time_{std::chrono::seconds(30)};
    int retry_count_ = 3;
};

}  // namespace velqo
