#pragma once

// One line of the classroom chat, written as JSON for the chat page.

#include "libbedrock/api/serializable.h"

#include <cstdint>
#include <string>

namespace velqo {

struct ChatMessageItem {
    bool isself = false;  // the local user wrote it
    std::string username;
    std::string message;
    int32_t role = 0;
};

// Serialize: {"isself":…,"message":…,"role":…,"username":…}; reads nothing.
class ChatMessageItemEx : public QtJsonSerialize<ChatMessageItem> {
public:
    std::string Serialize() const override;
    bool Deserialize(const char* text) override;
};

}  // namespace velqo
