#pragma once

#include <cstddef>
#include <cstdint>

namespace velqo::sigsdk {

// The signalling events, delivered on the instance's own event threads (its
// event thread, or a broker connection's thread while that one is idle), one
// at a time in arrival order. Every text is a pointer and a byte count (never
// null, not necessarily zero-terminated) valid only during the call. An event
// nobody overrides does nothing.
class ICallBack {
public:
    virtual ~ICallBack() = default;

    virtual void OnLoginSuccess(uint32_t uid, int fd) {}
    virtual void OnLoginFailed(int code) {}
    virtual void OnLogout(int code) {}
    // The broker connection went away after a login; the instance reconnects
    // with back-off and says so when it is back.
    virtual void OnReconnecting(uint32_t attempt) {}
    virtual void OnReconnected(int fd) {}

    virtual void OnChannelJoined(const char* channel, size_t channel_size) {}
    virtual void OnChannelJoinFailed(const char* channel, size_t channel_size, int code) {}
    virtual void OnChannelLeaved(const char* channel, size_t channel_size, int code) {}
    virtual void OnChannelUserJoined(const char* account, size_t account_size, uint32_t uid) {}
    virtual void OnChannelUserLeaved(const char* account, size_t account_size, uint32_t uid) {}
    // The members present when the join completed, the joining account among
    // them; accounts are zero-terminated.
    virtual void OnChannelUserList(int count, char** accounts, uint32_t* uids) {}

    virtual void OnMessageSendSuccess(const char* message_id, size_t message_id_size) {}
    virtual void OnMessageSendError(const char* message_id, size_t message_id_size, int code) {}
    virtual void OnMessageInstantReceive(const char* account, size_t account_size, uint32_t uid,
                                         const char* message, size_t message_size)
    {
    }
    virtual void OnMessageChannelReceive(const char* channel, size_t channel_size, const char* account,
                                         size_t account_size, uint32_t uid, const char* message,
                                         size_t message_size)
    {
    }

    // status is "1" online or "0" offline.
    virtual void OnQueryUserStatusResult(const char* account, size_t account_size, const char* status,
                                         size_t status_size)
    {
    }
    virtual void OnError(const char* name, size_t name_size, int code, const char* description,
                         size_t description_size)
    {
    }
};

}  // namespace velqo::sigsdk
