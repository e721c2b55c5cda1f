#pragma once

#include <cstddef>
#include <cstdint>

namespace velqo::rtcbridge {
class SignalingManager;
}

namespace velqo::agora_sdk_win {

// The signalling notifications a window receives through rtcbridge, on the
// signalling SDK's thread, one at a time. Texts are a pointer and a byte
// count valid only during the call; accounts of the user list are
// zero-terminated. Every notification does nothing unless overridden.
class ICallBack {
public:
    virtual ~ICallBack() = default;

    virtual void onReconnecting(uint32_t /*attempt*/) {}
    virtual void onReconnected(int /*fd*/) {}
    virtual void onLoginSuccess(uint32_t /*uid*/, int /*fd*/) {}
    virtual void onLogout(int /*code*/) {}
    virtual void onLoginFailed(int /*code*/) {}
    virtual void onChannelJoined(const char* /*channel*/, size_t /*channel_size*/) {}
    virtual void onChannelJoinFailed(const char* /*channel*/, size_t /*channel_size*/, int /*code*/) {}
    virtual void onChannelLeaved(const char* /*channel*/, size_t /*channel_size*/, int /*code*/) {}
    virtual void onChannelUserJoined(const char* /*account*/, size_t /*account_size*/, uint32_t /*uid*/) {}
    virtual void onChannelUserLeaved(const char* /*account*/, size_t /*account_size*/, uint32_t /*uid*/) {}
    virtual void onChannelUserList(int /*count*/, char** /*accounts*/, uint32_t* /*uids*/) {}
    virtual void onMessageSendError(const char* /*message_id*/, size_t /*message_id_size*/, int /*code*/) {}
    virtual void onMessageSendSuccess(const char* /*message_id*/, size_t /*message_id_size*/) {}
    virtual void onMessageInstantReceive(const char* /*account*/, size_t /*account_size*/, uint32_t /*uid*/,
                                         const char* /*message*/, size_t /*message_size*/)
    {
    }
    virtual void onMessageChannelReceive(const char* /*channel*/, size_t /*channel_size*/,
                                         const char* /*account*/, size_t /*account_size*/, uint32_t /*uid*/,
                                         const char* /*message*/, size_t /*message_size*/)
    {
    }
    // status: "1" online, "0" offline.
    virtual void onQueryUserStatusResult(const char* /*account*/, size_t /*account_size*/,
                                         const char* /*status*/, size_t /*status_size*/)
    {
    }
    virtual void onError(const char* /*name*/, size_t /*name_size*/, int /*code*/,
                         const char* /*description*/, size_t /*description_size*/)
    {
    }

    // The manager whose sends and logout belong to this callback.
    virtual void SetSignalingManager(rtcbridge::SignalingManager* manager) = 0;
    virtual rtcbridge::SignalingManager* GetSignalingManager() = 0;
};

}  // namespace velqo::agora_sdk_win
