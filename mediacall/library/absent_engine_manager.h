#pragma once

#include "mediacall/avc_engine_manager.h"

namespace velqo {

// The engine manager where the media library cannot be loaded: it makes no
// engine, so callers see the engines absent, as before their Init.
class AbsentEngineManager : public AvcEngineManager {
public:
    AvCallEngine* GetAvCallEngine() override;
    ChatEngine* GetChatEngine() override;
    void Init(ChatEngineCallback* chat_callback, AvCallEngineCallback* call_callback,
              bool enable_video) override;
    void Release() override;
};

}  // namespace velqo
