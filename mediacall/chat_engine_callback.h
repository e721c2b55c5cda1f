#pragma once

#include <cstddef>

namespace velqo {

// The signalling engine's notifications, called on the signalling thread: an
// implementation hands the work over to its own thread. Every text is a
// pointer and a byte count (not necessarily zero-terminated) valid only
// during the call. A code of 0 is success.
class ChatEngineCallback {
public:
    // uid 0 when the login failed.
    virtual void OnLogin(int code, unsigned uid) = 0;
    virtual void OnLogout(int code) = 0;
    virtual void OnChannelJoined(int code, const char* channel, size_t channel_size) = 0;
    virtual void OnChannelLeaved(int code, const char* channel, size_t channel_size) = 0;
    virtual void OnUserJoined(const char* account, size_t account_size, unsigned uid) = 0;
    virtual void OnUserLeaved(const char* account, size_t account_size, unsigned uid) = 0;
    // n zero-terminated accounts and n uids.
    virtual void OnChannelUserList(int n, char** accounts, unsigned* uids) = 0;
    // Never called by the engine; kept in its place.
    virtual void OnChannelQueryUserNumResult(int code, const char* channel, size_t channel_size, int num) = 0;
    // Never called by the engine; kept in its place.
    virtual void onQueryUserStatusResult(const char* name, size_t name_size, const char* status,
                                         size_t status_size) = 0;
    virtual void OnMessageInstanceReceive(const char* account, size_t account_size, unsigned uid,
                                          const char* msg, size_t msg_size) = 0;
    virtual void OnMessageChannelReceive(const char* channel, size_t channel_size, const char* account,
                                         size_t account_size, unsigned uid, const char* msg,
                                         size_t msg_size) = 0;
    virtual void OnMessageSend(int code, const char* message_id, size_t message_id_size) = 0;
    virtual void OnError(int code, const char* name, size_t name_size, const char* desc,
                         size_t desc_size) = 0;
};

}  // namespace velqo
