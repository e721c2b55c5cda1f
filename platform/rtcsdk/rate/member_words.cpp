/*
 * Paces the words to members by one clock shared by them all, and remembers whom the last sign
 * went to.
 */
#include "platform/rtcsdk/rate/member_words.h"

namespace velqo::rtcsdk {

bool MemberWords::Tell(uint32_t uid, bool steep, bool sign, bool paused, RateTime now)
{
    const bool paced = told_at_ != RateTime{} && now - told_at_ < kPace;
    if (paced && !sign && !paused && !(steep && !told_at_once_))
        return false;
    told_at_ = now;
    told_at_once_ = steep || sign;
    // A word without a sign drops the earlier one, so TakeSignBack then returns 0.
    sign_uid_ = sign ? uid : 0;
    sign_at_ = now;
    return true;
}

uint32_t MemberWords::TakeSignBack(RateTime now)
{
    const uint32_t uid = sign_uid_;
    sign_uid_ = 0;
    return uid != 0 && now - sign_at_ <= kSignToldFor ? uid : 0;
}

}  // namespace velqo::rtcsdk
