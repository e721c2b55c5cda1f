/*
 * Translates the signalling SDK's events into calls on the chat engine's callback. Where the SDK
 * has separate events for success and failure, both arrive at one callback method, with code 0 for
 * success. Strings and arrays are passed on as the pointers the SDK gave, without a copy made
 * here.
 */
#include "mediacall/agora_signaling_callback.h"

#include "mediacall/chat_engine_callback.h"

namespace velqo {

// The pointer is stored and used by every event without a check, so it must not be null and must
// stay valid until the relay is unhooked.
AgoraSignalingCallback::AgoraSignalingCallback(ChatEngineCallback* callback) : callback_(callback) {}

// Only the uid is passed on; the second argument is dropped.
void AgoraSignalingCallback::OnLoginSuccess(uint32_t uid, int)
{
    callback_->OnLogin(0, uid);
}

void AgoraSignalingCallback::OnLoginFailed(int code)
{
    // The failure event carries no uid, so 0 fills its place. The receiver has to look at the code
    // before using the uid.
    callback_->OnLogin(code, 0);
}

void AgoraSignalingCallback::OnLogout(int code)
{
    callback_->OnLogout(code);
}

void AgoraSignalingCallback::OnChannelJoined(const char* channel, size_t channel_size)
{
    callback_->OnChannelJoined(0, channel, channel_size);
}

// Shares OnChannelJoined with the success case, and the code moves from last argument to first.
void AgoraSignalingCallback::OnChannelJoinFailed(const char* channel, size_t channel_size, int code)
{
    callback_->OnChannelJoined(code, channel, channel_size);
}

// Leaving has a single event, so its code is passed on as it comes, with no 0 put in here.
void AgoraSignalingCallback::OnChannelLeaved(const char* channel, size_t channel_size, int code)
{
    callback_->OnChannelLeaved(code, channel, channel_size);
}

void AgoraSignalingCallback::OnChannelUserJoined(const char* account, size_t account_size, uint32_t uid)
{
    callback_->OnUserJoined(account, account_size, uid);
}

void AgoraSignalingCallback::OnChannelUserLeaved(const char* account, size_t account_size, uint32_t uid)
{
    callback_->OnUserLeaved(account, account_size, uid);
}

void AgoraSignalingCallback::OnChannelUserList(int count, char** accounts, uint32_t* uids)
{
    callback_->OnChannelUserList(count, accounts, uids);
}

void AgoraSignalingCallback::OnMessageSendSuccess(const char* message_id, size_t message_id_size)
{
    callback_->OnMessageSend(0, message_id, message_id_size);
}

// The counterpart of OnMessageSendSuccess: the same callback method, with the SDK's code in place
// of 0.
void AgoraSignalingCallback::OnMessageSendError(const char* message_id, size_t message_id_size, int code)
{
    callback_->OnMessageSend(code, message_id, message_id_size);
}

void AgoraSignalingCallback::OnMessageInstantReceive(const char* account, size_t account_size, uint32_t uid,
                                                     const char* message, size_t message_size)
{
    callback_->OnMessageInstanceReceive(account, account_size, uid, message, message_size);
}

void AgoraSignalingCallback::OnMessageChannelReceive(const char* channel, size_t channel_size,
                                                     const char* account, size_t account_size, uint32_t uid,
                                                     const char* message, size_t message_size)
{
    callback_->OnMessageChannelReceive(channel, channel_size, account, account_size, uid, message,
                                       message_size);
}

// The code moves ahead of the name here; each string still travels next to its own size.
void AgoraSignalingCallback::OnError(const char* name, size_t name_size, int code, const char* description,
                                     size_t description_size)
{
    callback_->OnError(code, name, name_size, description, description_size);
}

}  // namespace velqo
