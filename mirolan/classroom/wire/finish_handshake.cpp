#include "mirolan/classroom/wire/finish_handshake.h"

namespace velqo {

bool FinishHandshake::SendRequest()
{
    if (!allowed_ || ended_)
        return false;
    lockout_seconds_ = 0;
    allowed_ = false;
    pending_ = true;
    return true;
}

bool FinishHandshake::Tick()
{
    if (agreed_peer_ != 0 && ++agreed_seconds_ >= kLockoutSeconds)
        agreed_peer_ = 0;
    if (allowed_)
        return false;
    if (++lockout_seconds_ < kLockoutSeconds)
        return false;
    allowed_ = true;
    return true;
}

FinishHandshake::Step FinishHandshake::Receive(const QString& text)
{
    if (text_open_ || ended_)
        return Step::kDropped;
    if (text == QLatin1String("ok")) {
        // An "ok" after a "no" still ends the lesson: a refused request
        // stays pending. A second "ok" finds it answered.
        if (!pending_)
            return Step::kNothing;
        pending_ = false;
        return Step::kEndLesson;
    }
    if (text == QLatin1String("no")) {
        text_open_ = true;
        return Step::kRefused;
    }
    if (text == QLatin1String("00")) {
        text_open_ = true;
        return Step::kAsk;
    }
    // An unknown text must not keep the finish texts out.
    return Step::kNothing;
}

void FinishHandshake::Agree(uint peer)
{
    if (ended_)
        return;
    agreed_peer_ = peer;
    agreed_seconds_ = 0;
}

bool FinishHandshake::Handled()
{
    text_open_ = false;
    return !ended_;
}

void FinishHandshake::EndLesson()
{
    ended_ = true;
}

}  // namespace velqo
