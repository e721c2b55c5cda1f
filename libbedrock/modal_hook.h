#pragma once

#include <cstdint>
#include <functional>

class QObject;

namespace velqo {

// Every modal box and dialog exec() of the programs runs through here. With
// no answerer installed the dialog runs as usual; a test installs an answerer
// that inspects the dialog and returns its result without blocking.
//
// The hook also knows which dialogs are running, so that a window that ends
// (a lesson) can close the boxes opened during its life, and an object whose
// handlers open boxes can be deleted only once every such nested loop has
// returned. The local loops of blocking calls (an HTTP exchange, a download
// waited for) count as well when they run on the user-interface thread.
class ModalHook {
public:
    using Answerer = std::function<int(QObject* dialog)>;

    // Held for the length of a local event loop that is no dialog (a
    // blocking call's). On the user-interface thread it counts as a running
    // modal run, with nothing to close; on other threads it does nothing.
    class NestedLoop {
    public:
        NestedLoop();
        ~NestedLoop();
        NestedLoop(const NestedLoop&) = delete;
        NestedLoop& operator=(const NestedLoop&) = delete;

    private:
        std::uint64_t number_ = 0;
    };

    // Runs exec (the dialog's own modal loop) unless an answerer is set.
    static int Run(QObject* dialog, const std::function<int()>& exec);

    // Replaces the answerer; an empty one restores normal modal runs.
    static void SetAnswerer(Answerer answerer);
    static bool HasAnswerer();

    // The number of the last run started; runs started later have higher
    // numbers.
    static std::uint64_t LastStarted();
    // How many runs have not returned yet, the user-interface thread's
    // nested loops included.
    static int Running();
    // Rejects (or closes) every dialog still running that was started after
    // mark, the innermost first; their loops return once control is back in
    // them. Returns how many were asked to close. A blocking call's loop
    // has no dialog: it returns when its call ends.
    static int CloseStartedAfter(std::uint64_t mark);
    // Deletes object with deleteLater once no modal run and no nested loop
    // of the user-interface thread is left; until then it looks again every
    // few milliseconds. Only a deletion made this way waits: code after a
    // nested loop still checks its object (QPointer), since anything else
    // may have gone in the loop.
    static void DeleteAfterModalRuns(QObject* object);
};

}  // namespace velqo
