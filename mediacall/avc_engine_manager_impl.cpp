/*
 * Builds, hands out and tears down the process's two engines, each wrapped in a proxy. Init comes
 * before the getters are of use, and Release returns the manager to its empty state, from which
 * Init can build again. Nothing here takes a lock.
 */
#include "mediacall/avc_engine_manager_impl.h"

#include "mediacall/av_call_engine_factory.h"
#include "mediacall/avcall_engine_proxy.h"
#include "mediacall/chat_engine_factory.h"
#include "mediacall/chat_engine_proxy.h"

namespace velqo {

AvCallEngine* AvcEngineManagerImpl::GetAvCallEngine()
{
    return call_engine_;
}

ChatEngine* AvcEngineManagerImpl::GetChatEngine()
{
    return chat_engine_;
}

void AvcEngineManagerImpl::Init(ChatEngineCallback* chat_callback, AvCallEngineCallback* call_callback,
                                bool enable_video)
{
    chat_callback_ = chat_callback;
    call_callback_ = call_callback;
    // An engine that already exists keeps the callback it was created with; a repeated Init only
    // replaces the stored pointers.
    if (!chat_engine_) {
        AgoraChatEngineFactory factory;
        chat_engine_ = new ChatEngineProxy(factory.Create(chat_callback_));
    }
    if (!call_engine_) {
        AgoraAvCallEngineFactory factory;
        call_engine_ = new AvCallEngineProxy(&factory, call_callback_, enable_video);
    }
}

void AvcEngineManagerImpl::Release()
{
    // ReleaseManager goes first because it is forwarded to the engine that the delete destroys.
    if (call_engine_)
        call_engine_->ReleaseManager();
    delete call_engine_;
    call_engine_ = nullptr;
    if (chat_engine_)
        chat_engine_->ReleaseManager();
    delete chat_engine_;
    chat_engine_ = nullptr;
}

}  // namespace velqo

velqo::AvcEngineManager* GetAvcEngineManagerInstance()
{
    static velqo::AvcEngineManagerImpl* const manager = new velqo::AvcEngineManagerImpl;
    return manager;
}
