// Chat lines: a received chat payload {"role": n, "msg": "..."} turned into
// the line the chat page shows.
#pragma once

#include "libbedrock/api/chat_message_records.h"

#include <QString>

#include <cstdint>
#include <string>

namespace velqo {

// The name appended to a sender's name for a role number; empty, with
// *known false, above 6.
QString ChatRoleName(uint64_t role, bool* known = nullptr);

// The line of a payload from uid called name: own flag, name with its role
// name, text and role. False (and the line untouched) when the payload is
// no JSON object.
bool MakeChatLine(uint32_t uid, const QString& name, const QString& payload, ChatMessageItem& line);

// Reads only role and text of a payload (in the local code page) into
// line; false when it is no JSON object.
bool ParseChatPayload(const std::string& payload, ChatMessageItem& line);

}  // namespace velqo
