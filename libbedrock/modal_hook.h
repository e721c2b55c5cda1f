#pragma once

#include <functional>

class QObject;

namespace velqo {

// Every modal box and dialog exec() of the programs runs through here. With
// no answerer installed the dialog runs as usual; a test installs an answerer
// that inspects the dialog and returns its result without blocking.
class ModalHook {
public:
    using Answerer = std::function<int(QObject* dialog)>;

    // Runs exec (the dialog's own modal loop) unless an answerer is set.
    static int Run(QObject* dialog, const std::function<int()>& exec);

    // Replaces the answerer; an empty one restores normal modal runs.
    static void SetAnswerer(Answerer answerer);
    static bool HasAnswerer();
};

}  // namespace velqo
