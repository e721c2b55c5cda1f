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
// returned.
class ModalHook {
public:
    using Answerer = std::function<int(QObject* dialog)>;

    // Runs exec (the dialog's own modal loop) unless an answerer is set.
    static int Run(QObject* dialog, const std::function<int()>& exec);

    // Replaces the answerer; an empty one restores normal modal runs.
    static void SetAnswerer(Answerer answerer);
    static bool HasAnswerer();

    // The number of the last run started; runs started later have higher
    // numbers.
    static std::uint64_t LastStarted();
    // How many runs have not returned yet.
    static int Running();
    // Rejects (or closes) every dialog still running that was started after
    // mark, the innermost first; their loops return once control is back in
    // them. Returns how many were asked to close.
    static int CloseStartedAfter(std::uint64_t mark);
    // Deletes object with deleteLater once no modal run is left; until then
    // it looks again every few milliseconds. Code after a nested loop thus
    // never finds object deleted under it.
    static void DeleteAfterModalRuns(QObject* object);
};

}  // namespace velqo
