#pragma once

#include <QString>

namespace velqo {

// The finish-class handshake of one side with the lesson's peer, in four
// separate parts: the own request (pending), its lock-out (a new request
// only after 30 ticks), the peer text being handled (an answer box open),
// and the peer's request this side agreed to (for 30 ticks the lesson's
// end that peer announces counts as agreed). The lesson's finished flag
// stays with the model and its clock.
class FinishHandshake {
public:
    static constexpr int kLockoutSeconds = 30;

    // What a peer text asks of the presenter.
    enum class Step {
        kNothing,    // a stray "ok", an unknown text
        kDropped,    // another text is being handled, or the lesson ended
        kEndLesson,  // "ok" to the own pending request
        kRefused,    // "no": tell the user, the request stays pending
        kAsk,        // "00": ask the user, then answer
    };

    // The own request: true when it may go out now (then it is pending and
    // the lock-out starts); false during the lock-out.
    bool SendRequest();
    // One second of the lock-out and of an agreement: true when the
    // lock-out has just ended.
    bool Tick();
    // This side answered the peer's request "ok": the peer's end of the
    // lesson counts as agreed for the next 30 ticks.
    void Agree(uint peer);
    // The peer agreed to, while the agreement lasts; 0 otherwise.
    uint GetAgreedPeer() const { return agreed_peer_; }
    // Something is still counted: the ticks must go on.
    bool IsCounting() const { return !allowed_ || agreed_peer_ != 0; }
    // A peer text. Until Handled, the next texts are dropped when this one
    // opens a box ("no", "00").
    Step Receive(const QString& text);
    // The box of the last text has closed: true when an answer may still go
    // to the peer (the lesson has not ended meanwhile).
    bool Handled();
    // The lesson ended: nothing more is asked or answered.
    void EndLesson();

    bool IsPending() const { return pending_; }
    bool IsRequestAllowed() const { return allowed_; }
    int GetLockoutSeconds() const { return lockout_seconds_; }
    bool IsAnswerOpen() const { return text_open_; }
    bool IsEnded() const { return ended_; }

private:
    bool pending_ = false;
    bool allowed_ = true;
    int lockout_seconds_ = 0;
    bool text_open_ = false;
    bool ended_ = false;
    uint agreed_peer_ = 0;
    int agreed_seconds_ = 0;
};

}  // namespace velqo
