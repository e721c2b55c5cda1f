#pragma once

#include "platform/sigsdk/i_call_back.h"

namespace velqo {

class ChatEngineCallback;

// Relays the signalling SDK's events to the client's callback, texts passed
// on as the SDK's pointer and length. Holds no lock: the events come one at a
// time from the SDK's thread.
class AgoraSignalingCallback : public sigsdk::ICallBack {
public:
    explicit AgoraSignalingCallback(ChatEngineCallback* callback);

    void OnLoginSuccess(uint32_t uid, int fd) override;
    void OnLoginFailed(int code) override;
    void OnLogout(int code) override;
    void OnChannelJoined(const char* channel, size_t channel_size) override;
    void OnChannelJoinFailed(const char* channel, size_t channel_size, int code) override;
    void OnChannelLeaved(const char* channel, size_t channel_size, int code) override;
    void OnChannelUserJoined(const char* account, size_t account_size, uint32_t uid) override;
    void OnChannelUserLeaved(const char* account, size_t account_size, uint32_t uid) override;
    void OnChannelUserList(int count, char** accounts, uint32_t* uids) override;
    void OnMessageSendSuccess(const char* message_id, size_t message_id_size) override;
    void OnMessageSendError(const char* message_id, size_t message_id_size, int code) override;
    void OnMessageInstantReceive(const char* account, size_t account_size, uint32_t uid, const char* message,
                                 size_t message_size) override;
    void OnMessageChannelReceive(const char* channel, size_t channel_size, const char* account,
                                 size_t account_size, uint32_t uid, const char* message,
                                 size_t message_size) override;
    void OnError(const char* name, size_t name_size, int code, const char* description,
                 size_t description_size) override;

private:
    ChatEngineCallback* callback_;
};

}  // namespace velqo
