/*
 * Stateless checks on values that come from a peer. A value that does not pass gives 0 or false
 * and no further reason, so a caller must take uid 0 as no uid.
 */
#include "mirolan/classroom/wire/peer_rules.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace velqo {

uint PeerUid(const QJsonValue& value)
{
    // toUInt gives 0 for text that is not a number in range.
    if (value.isString())
        return value.toString().toUInt();
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    // The range is checked before the cast, which is undefined for a value outside uint; a
    // fraction is cut off, so 7.9 reads as 7.
    return std::isfinite(number) && number >= 0 && number <= UINT_MAX ? static_cast<uint>(number) : 0;
}

bool MayAskForDeviceInformation(int role)
{
    return role == 5;
}

bool IsPeerCoursewareId(const std::string& id)
{
    if (id.empty() || id.size() > static_cast<size_t>(kMaxCoursewareIdLength))
        return false;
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
