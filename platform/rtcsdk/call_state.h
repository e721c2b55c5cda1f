#pragma once

namespace velqo::rtcsdk {

// Where one member's call stands, in three parts: its broker connection
// (never made, up, down since), whether the channel's members are known
// (joined), and how it ends (failed, being left, left). Each event says
// whether it applies; the session acts only on those that do.
class CallState {
public:
    enum class Joining { kFirst, kAgain };

    // The broker took the connection: not once the call ends.
    bool Connect();
    // The connection went by itself: only an up one, not while leaving.
    bool Lose();
    // The link was stopped (it reports nothing after it).
    void Disconnect();
    // The members are known: the first time, or again after a loss.
    Joining Join();
    // The join failed: once, and not while the call is left.
    bool Fail();
    // Leaving starts: once (a failed call is left too).
    bool Leave();
    // The leave is over: the presence is empty or given up on.
    void Left();

    bool IsConnected() const { return connection_ == Connection::kUp; }
    bool WasConnected() const { return connection_ != Connection::kNever; }
    bool IsJoined() const { return joined_; }
    bool IsFailed() const { return end_ == End::kFailed; }
    bool IsLeaving() const { return end_ == End::kLeaving || end_ == End::kLeft; }
    // Failed or left: nothing the broker says is taken any more.
    bool IsEnding() const { return end_ != End::kNone; }

private:
    enum class Connection { kNever, kUp, kDown };
    enum class End { kNone, kFailed, kLeaving, kLeft };

    Connection connection_ = Connection::kNever;
    bool joined_ = false;
    End end_ = End::kNone;
};

}  // namespace velqo::rtcsdk
