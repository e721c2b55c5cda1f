// The local user's real-time uid, as the classroom's widgets compare it with
// a participant's. The session store is the source; until the program hands
// it in, the uid is 0, which names no participant.
#pragma once

#include <cstdint>
#include <functional>

namespace velqo {

uint32_t LocalAgoraUid();
// null goes back to 0.
void SetLocalAgoraUidSource(std::function<uint32_t()> source);

}  // namespace velqo
