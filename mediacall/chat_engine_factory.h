#pragma once

namespace velqo {

class ChatEngine;
class ChatEngineCallback;

class ChatEngineFactory {
public:
    virtual ~ChatEngineFactory() = default;
    virtual ChatEngine* Create(ChatEngineCallback* callback) = 0;
};

// Makes the signalling engine over the signalling SDK.
class AgoraChatEngineFactory : public ChatEngineFactory {
public:
    ChatEngine* Create(ChatEngineCallback* callback) override;
};

}  // namespace velqo
