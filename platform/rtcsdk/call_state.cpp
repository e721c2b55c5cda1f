/*
 * Keeps the connection, the join and the ending apart, and lets the ending veto events: once one
 * is set no connection is taken, while a loss still counts after a failure.
 */
#include "platform/rtcsdk/call_state.h"

namespace velqo::rtcsdk {

bool CallState::Connect()
{
    if (IsEnding())
        return false;
    connection_ = Connection::kUp;
    return true;
}

bool CallState::Lose()
{
    if (!IsConnected() || IsLeaving())
        return false;
    // joined_ stays set, so the Join after a reconnect answers kAgain.
    connection_ = Connection::kDown;
    return true;
}

void CallState::Disconnect()
{
    if (IsConnected())
        connection_ = Connection::kDown;
}

CallState::Joining CallState::Join()
{
    const bool again = joined_;
    joined_ = true;
    return again ? Joining::kAgain : Joining::kFirst;
}

bool CallState::Fail()
{
    if (IsEnding())
        return false;
    end_ = End::kFailed;
    return true;
}

bool CallState::Leave()
{
    if (IsLeaving())
        return false;
    // Replaces kFailed, so IsFailed() is false from here on.
    end_ = End::kLeaving;
    return true;
}

void CallState::Left()
{
    joined_ = false;
    if (end_ == End::kLeaving)
        end_ = End::kLeft;
}

}  // namespace velqo::rtcsdk
