#pragma once

namespace velqo {

class AvCallEngine;
class AvCallEngineCallback;
class ChatEngine;
class ChatEngineCallback;

// The process-wide holder of the two engines.
class AvcEngineManager {
public:
    // Null before Init.
    virtual AvCallEngine* GetAvCallEngine() = 0;
    // Null before Init.
    virtual ChatEngine* GetChatEngine() = 0;
    // Creates each engine unless it exists; the callbacks are not owned.
    virtual void Init(ChatEngineCallback* chat_callback, AvCallEngineCallback* call_callback,
                      bool enable_video) = 0;
    // Releases the call engine, then the chat engine, and forgets both.
    virtual void Release() = 0;
};

}  // namespace velqo

// The library's entry: the one manager, created on the first call and never
// destroyed.
extern "C" velqo::AvcEngineManager* GetAvcEngineManagerInstance();
