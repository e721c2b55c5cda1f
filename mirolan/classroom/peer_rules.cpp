/*
 * Stateless checks on what another participant sends: which message codes are privileged, which
 * role numbers may use them, and which courseware ids and board sizes are acceptable.
 */
#include "mirolan/classroom/peer_rules.h"

#include "mirolan/constants/message_codes.h"

#include <algorithm>

namespace velqo {

bool IsPrivilegedCode(const std::string& code)
{
    return code == CODE_LOCK_SCREEN || code == CODE_GET_SYSTEM_INFO || code == CODE_GET_DEVICE_INFO ||
           code == CODE_SYSTEM_INFO || code == CODE_DEVICE_INFO;
}

bool MayUsePrivilegedCodes(int role)
{
    // Roles 0, 2, 3, 4 and 5 pass; 1, 6 and negative numbers do not.
    return role == 0 || (role >= 2 && role <= 5);
}

bool MayAskForDeviceInformation(int role)
{
    return role == 5;
}

bool IsPeerCoursewareId(const std::string& id)
{
    if (id.empty() || id.size() > static_cast<size_t>(kMaxCoursewareIdLength))
        return false;
    // Within the length limit "a-1_B" passes, while "a/b" and "a.b" are refused.
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
               c == '_';
    });
}

bool IsPeerBoardSize(int width, int height)
{
    return width > 0 && height > 0 && width <= kMaxPeerBoardSide && height <= kMaxPeerBoardSide;
}

}  // namespace velqo
