#pragma once

#include "mediacall/avc_engine_manager.h"

namespace velqo {

class AvcEngineManagerImpl : public AvcEngineManager {
public:
    AvCallEngine* GetAvCallEngine() override;
    ChatEngine* GetChatEngine() override;
    void Init(ChatEngineCallback* chat_callback, AvCallEngineCallback* call_callback,
              bool enable_video) override;
    // The released engines are not destroyed: their SDK events may still be
    // on the way, and the program never calls it before its end.
    void Release() override;

private:
    ChatEngine* chat_engine_ = nullptr;
    ChatEngineCallback* chat_callback_ = nullptr;
    AvCallEngine* call_engine_ = nullptr;
    AvCallEngineCallback* call_callback_ = nullptr;
};

}  // namespace velqo
