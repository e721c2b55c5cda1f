// The classroom messages handed to the signalling engine and not yet
// answered, in the order sent, and the own strokes among them whose send
// failed: the engine answers every send once, in order, with success or an
// error, so the oldest unanswered send is the one answered.
#pragma once

#include "mirolan/board/paint_stroke.h"

#include <QString>

#include <cstddef>
#include <deque>
#include <memory>
#include <vector>

namespace velqo {

class SendLedger {
public:
    // An own stroke as it was sent: the board entry and page it was drawn on.
    struct Stroke {
        std::shared_ptr<PaintStroke> stroke;
        QString course_id;
        int page = 0;
    };

    // Answers past this many are not waited for: the oldest are forgotten.
    static constexpr size_t kMaxWaiting = 4096;

    // One send; stroke is empty for anything but a stroke (or a piece of one).
    void Sent(const Stroke& stroke);
    // The engine's answer to the oldest send not answered yet.
    void Answered(bool ok);
    bool HasFailed() const { return !failed_.empty(); }
    // The strokes whose send failed, each once, oldest first; forgotten here.
    std::vector<Stroke> TakeFailed();
    size_t Waiting() const { return waiting_.size(); }

private:
    std::deque<Stroke> waiting_;
    std::vector<Stroke> failed_;
};

}  // namespace velqo
