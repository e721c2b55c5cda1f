/*
 * Wraps another ChatEngine and passes each call on with its arguments and result unchanged. Where
 * a line is logged, it is written before the forwarded call, so it records the request and not
 * whether it succeeded; a false result is visible only to the caller.
 */
#include "mediacall/chat_engine_proxy.h"

#include "mediacall/narrow_text.h"

#include <glog/logging.h>

namespace velqo {

// engine must come from new, because the destructor deletes it, and must not be null, because the
// methods use it unchecked.
ChatEngineProxy::ChatEngineProxy(ChatEngine* engine) : engine_(engine) {}

ChatEngineProxy::~ChatEngineProxy()
{
    delete engine_;
}

bool ChatEngineProxy::ReleaseManager()
{
    LOG(INFO) << "ChatEngineProxy::ReleaseManager()";
    return engine_->ReleaseManager();
}

bool ChatEngineProxy::SetLogPath(const std::wstring& folder)
{
    // Only the logged copy is narrowed; the engine gets the wide folder unaltered.
    LOG(INFO) << "ChatEngineProxy::SetLogPath() path: " << NarrowForLog(folder);
    return engine_->SetLogPath(folder);
}

bool ChatEngineProxy::Login(const std::string& key, unsigned uid, int unused)
{
    // The key is the broker password: never written to a log.
    LOG(INFO) << "ChatEngineProxy::Login()"
              << " channelkey: " << key.size() << " characters, uid: " << uid;
    // The engine gets the full key, while a key of "abc123" is logged just as "6 characters".
    return engine_->Login(key, uid, unused);
}

bool ChatEngineProxy::Logout()
{
    LOG(INFO) << "ChatEngineProxy::Logout()";
    return engine_->Logout();
}

bool ChatEngineProxy::JoinChat(const std::string& channel)
{
    LOG(INFO) << " ChatEngineProxy::JoinChat() channel: " << channel;
    return engine_->JoinChat(channel);
}

bool ChatEngineProxy::LeaveChat()
{
    LOG(INFO) << "ChatEngineProxy::LeaveChat()";
    return engine_->LeaveChat();
}

bool ChatEngineProxy::QueryIsOnline(const std::string& account)
{
    LOG(INFO) << "ChatEngineProxy::QueryIsOnline() account: " << account;
    return engine_->QueryIsOnline(account);
}

bool ChatEngineProxy::SendInstanceMessage(const std::string& account, const std::string& msg)
{
    return engine_->SendInstanceMessage(account, msg);
}

bool ChatEngineProxy::SendChannelMessage(const std::string& channel, const std::string& msg)
{
    return engine_->SendChannelMessage(channel, msg);
}

}  // namespace velqo
