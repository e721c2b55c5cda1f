#pragma once

#include "platform/rtcbridge/i_call_back.h"

namespace velqo::rtcbridge {

// The callback base a window derives from: it keeps the signalling manager.
class SignalingCallback : public agora_sdk_win::ICallBack {
public:
    void SetSignalingManager(SignalingManager* manager) override { manager_ = manager; }
    SignalingManager* GetSignalingManager() override { return manager_; }

private:
    SignalingManager* manager_ = nullptr;
};

// The default callback: every notification does nothing.
class SignalingCallbackImpl : public SignalingCallback {};

// Hands rtcbridge the callback of the window that creates the manager.
template <typename T>
class ClassFactory {
public:
    virtual ~ClassFactory() = default;
    // Not owned by the caller.
    virtual T* CreateInstance() = 0;
};

using SignalingCallbackFactory = ClassFactory<SignalingCallback>;

}  // namespace velqo::rtcbridge
