#pragma once

#include "platform/rtcsdk/rate/rate_inputs.h"

#include <cstdint>

namespace velqo::rtcsdk {

// When a member hears of the queue on what it sends us. While the queue
// stands, once a rate interval: on a narrowed way each word and its
// resends lengthen the queue the strokes and chat wait in. At once our
// sign, our pause, and a queue grown steeply after a word that said
// neither: each pauses the member's video. Our sign, taken back within
// its second, is taken back there too; later it would come after the
// member's pause stood.
class MemberWords {
public:
    static constexpr milliseconds kPace{500};
    static constexpr milliseconds kSignToldFor{1000};

    // Whether uid is to be told now; noted when it is.
    bool Tell(uint32_t uid, bool steep, bool sign, bool paused, RateTime now);
    // Whom to tell that our sign is taken back (0: none, or too late).
    uint32_t TakeSignBack(RateTime now);
    // The sign stays (the queue showed): nothing to take back.
    void KeepSign() { sign_uid_ = 0; }

private:
    RateTime told_at_{};
    bool told_at_once_ = false;  // the last word paused the member's video
    uint32_t sign_uid_ = 0;
    RateTime sign_at_{};
};

}  // namespace velqo::rtcsdk
