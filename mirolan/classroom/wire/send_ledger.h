// The classroom messages handed to the signalling engine and not yet
// answered, in the order sent, and those among them whose send failed and
// that go again once the lesson is back: the own strokes (sent anew to
// their page), and the texts that change what a member sees (a chat line,
// a grant, a page, a courseware, a clear, a board tab), sent again as they
// were. The engine answers every send once, in order, with success or an
// error, so the oldest unanswered send is the one answered.
#pragma once

#include "mirolan/board/paint_stroke.h"

#include <QString>

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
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

    // A message (or one piece of it) that goes again as it was: its code,
    // the text handed to the engine, and for a chat line its number among
    // the own lines of the chat page.
    struct Text {
        std::string code;
        std::string text;
        int chat_line = -1;
    };

    // Answers past this many are not waited for: the oldest are forgotten.
    static constexpr size_t kMaxWaiting = 4096;
    // Failed texts kept for a send again; the oldest go first.
    static constexpr size_t kMaxFailedTexts = 1024;

    // One send; stroke is empty for anything but a stroke (or a piece of one).
    void Sent(const Stroke& stroke);
    // One send of a text that goes again when it fails.
    void SentText(const Text& text);
    // The engine's answer to the oldest send not answered yet: the chat line
    // it carried, -1 for none.
    int Answered(bool ok);
    bool HasFailed() const { return !failed_.empty(); }
    // The strokes whose send failed, each once, oldest first; forgotten here.
    std::vector<Stroke> TakeFailed();
    // The texts whose send failed, oldest first; forgotten here.
    std::vector<Text> TakeFailedTexts();
    size_t Waiting() const { return waiting_.size(); }

private:
    struct Entry {
        Stroke stroke;
        Text text;
        bool resend_text = false;
    };
    std::deque<Entry> waiting_;
    std::vector<Stroke> failed_;
    std::deque<Text> failed_texts_;
};

}  // namespace velqo
