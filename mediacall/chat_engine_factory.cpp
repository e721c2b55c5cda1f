/*
 * Allocates a new AgoraChatEngine on each call, wired to the given callback.
 */
#include "mediacall/chat_engine_factory.h"

#include "mediacall/agora_chat_engine.h"

namespace velqo {

ChatEngine* AgoraChatEngineFactory::Create(ChatEngineCallback* callback)
{
    return new AgoraChatEngine(callback);
}

}  // namespace velqo
