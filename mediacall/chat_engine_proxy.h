#pragma once

#include "mediacall/chat_engine.h"

namespace velqo {

// Writes one glog INFO line per operation (none for the two message sends)
// and forwards it to the signalling engine.
class ChatEngineProxy : public ChatEngine {
public:
    // Owns engine.
    explicit ChatEngineProxy(ChatEngine* engine);
    ~ChatEngineProxy() override;
    ChatEngineProxy(const ChatEngineProxy&) = delete;
    ChatEngineProxy& operator=(const ChatEngineProxy&) = delete;

    bool ReleaseManager() override;
    bool SetLogPath(const std::wstring& folder) override;
    bool Login(const std::string& key, unsigned uid, int unused) override;
    bool Logout() override;
    bool JoinChat(const std::string& channel) override;
    bool LeaveChat() override;
    bool QueryIsOnline(const std::string& account) override;
    bool SendInstanceMessage(const std::string& account, const std::string& msg) override;
    bool SendChannelMessage(const std::string& channel, const std::string& msg) override;

private:
    ChatEngine* engine_;
};

}  // namespace velqo
