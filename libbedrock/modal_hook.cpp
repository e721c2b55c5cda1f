/*
 * Keeps one process-wide list of modal runs that have not returned and routes each dialog's exec
 * through it. Run and NestedLoop add an entry under a fresh number and remove it when their scope
 * ends; CloseStartedAfter and DeleteAfterModalRuns consult the list to choose what to close and
 * when to delete. A mutex guards the list and the answerer, but is not held while a dialog, an
 * answerer or a close handler runs, since these may call back into the hook and would block on it.
 */
#include "libbedrock/modal_hook.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace velqo {

namespace {

constexpr int kDeleteRetryMs = 10;

struct RunningDialog {
    std::uint64_t number;
    // Null for a nested loop, and turns null by itself when the dialog is destroyed during its
    // run.
    QPointer<QObject> dialog;
};

struct HookState {
    std::mutex mutex;
    ModalHook::Answerer answerer;
    // Raised before use, so the first run gets 1 and 0 stays free to mean "not counted" in
    // NestedLoop.
    std::uint64_t last_started = 0;
    std::vector<RunningDialog> running;
};

HookState& State()
{
    static HookState state;
    return state;
}

std::uint64_t AddRun(QObject* dialog)
{
    HookState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    const std::uint64_t number = ++state.last_started;
    state.running.push_back({number, dialog});
    return number;
}

void RemoveRun(std::uint64_t number)
{
    HookState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    auto& running = state.running;
    // Searches by number, as the dialog pointer cannot identify an entry: it is null for nested
    // loops and for dialogs already destroyed.
    running.erase(std::remove_if(running.begin(), running.end(),
                                 [number](const RunningDialog& run) { return run.number == number; }),
                  running.end());
}

// Keeps the dialog in the running list for the length of its run.
class RunScope {
public:
    explicit RunScope(QObject* dialog) : number_(AddRun(dialog)) {}
    ~RunScope() { RemoveRun(number_); }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;

private:
    std::uint64_t number_ = 0;
};

bool OnUserInterfaceThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

void CloseDialog(QObject* dialog)
{
    // A dialog answers reject(); a menu or a plain widget only close().
    if (!QMetaObject::invokeMethod(dialog, "reject", Qt::DirectConnection))
        QMetaObject::invokeMethod(dialog, "close", Qt::DirectConnection);
}

}  // namespace

ModalHook::NestedLoop::NestedLoop()
{
    if (OnUserInterfaceThread())
        number_ = AddRun(nullptr);
}

ModalHook::NestedLoop::~NestedLoop()
{
    if (number_ != 0)
        RemoveRun(number_);
}

int ModalHook::Run(QObject* dialog, const std::function<int()>& exec)
{
    Answerer answerer;
    {
        std::lock_guard<std::mutex> lock(State().mutex);
        // Copied so that the call below runs without the lock and keeps its target even when
        // SetAnswerer replaces it meanwhile.
        answerer = State().answerer;
    }
    // Counts an answered dialog like a real one, and removes the entry also when the call throws.
    RunScope scope(dialog);
    return answerer ? answerer(dialog) : exec();
}

void ModalHook::SetAnswerer(Answerer answerer)
{
    std::lock_guard<std::mutex> lock(State().mutex);
    State().answerer = std::move(answerer);
}

bool ModalHook::HasAnswerer()
{
    std::lock_guard<std::mutex> lock(State().mutex);
    return static_cast<bool>(State().answerer);
}

std::uint64_t ModalHook::LastStarted()
{
    std::lock_guard<std::mutex> lock(State().mutex);
    return State().last_started;
}

int ModalHook::Running()
{
    std::lock_guard<std::mutex> lock(State().mutex);
    return static_cast<int>(State().running.size());
}

int ModalHook::CloseStartedAfter(std::uint64_t mark)
{
    std::vector<QPointer<QObject>> to_close;
    {
        std::lock_guard<std::mutex> lock(State().mutex);
        // Walks from the newest entry back: with mark 3 and runs 2, 4 and 5 it collects 5, then 4.
        for (auto run = State().running.rbegin(); run != State().running.rend(); ++run)
            if (run->number > mark && run->dialog)
                to_close.push_back(run->dialog);
    }
    // Outside the lock: closing may run code that opens or ends runs.
    int closed = 0;
    for (const QPointer<QObject>& dialog : to_close) {
        // Closing a dialog before this one may have destroyed it.
        if (!dialog)
            continue;
        CloseDialog(dialog);
        ++closed;
    }
    return closed;
}

void ModalHook::DeleteAfterModalRuns(QObject* object)
{
    if (!object)
        return;
    if (Running() == 0) {
        object->deleteLater();
        return;
    }
    // With object as its context the timer is dropped if something else destroys object first, so
    // the lambda does not meet a dangling pointer.
    QTimer::singleShot(kDeleteRetryMs, object, [object] { DeleteAfterModalRuns(object); });
}

}  // namespace velqo
