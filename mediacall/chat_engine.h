#pragma once

#include <string>

namespace velqo {

// The signalling engine. True means the request was handed to the
// signalling service; its outcome arrives through ChatEngineCallback.
class ChatEngine {
public:
    virtual ~ChatEngine() = default;
    virtual bool ReleaseManager() = 0;
    virtual bool SetLogPath(const std::wstring& folder) = 0;
    virtual bool Login(const std::string& key, unsigned uid, int unused) = 0;
    virtual bool Logout() = 0;
    virtual bool JoinChat(const std::string& channel) = 0;
    virtual bool LeaveChat() = 0;
    virtual bool QueryIsOnline(const std::string& account) = 0;
    virtual bool SendInstanceMessage(const std::string& account, const std::string& msg) = 0;
    virtual bool SendChannelMessage(const std::string& channel, const std::string& msg) = 0;
};

}  // namespace velqo
