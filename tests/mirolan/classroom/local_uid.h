// Gives the session store a logged-in user with the given real-time uid,
// as a login reply would.
#pragma once

#include "libbedrock/api/login_records.h"
#include "mirolan/session/user_manager.h"

#include <cstdint>

namespace velqo::test {

inline void SetLocalAgoraUid(uint32_t uid)
{
    LoginResponse reply;
    reply.data.agoraUid = uid;
    UserManager::GetInstance()->SetUserInfo(reply);
}

}  // namespace velqo::test
