/*
 * Collects stop routines in one mutex-guarded registry and runs them by stage against a shared
 * deadline. Add appends an entry, and Run takes the whole list out and calls the routines without
 * holding the lock. An Add made while a Qt application object exists also hooks Run into that
 * object's teardown, so entries still pending then are run.
 */
#include "libbedrock/program_end.h"

#include <QCoreApplication>
#include <QDebug>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <utility>
#include <vector>

namespace velqo {

namespace {

// What the Qt application object's teardown gives the routines it runs.
constexpr int kPostRoutineMs = 5000;

struct Entry {
    ProgramEnd::Stage stage;
    std::string name;
    ProgramEnd::Routine routine;
};

struct Registry {
    std::mutex mutex;
    std::vector<Entry> entries;
    bool hooked = false;
};

Registry& Entries()
{
    // Built on first use, so Add also works from another file's static initialisers.
    static Registry registry;
    return registry;
}

void RunAtQtEnd()
{
    ProgramEnd::Run(kPostRoutineMs);
}

}  // namespace

void ProgramEnd::Add(Stage stage, const std::string& name, Routine routine)
{
    Registry& registry = Entries();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // Without an application object the hook is left for a later Add; the flag keeps it to one
    // registration.
    if (!registry.hooked && QCoreApplication::instance()) {
        qAddPostRoutine(RunAtQtEnd);
        registry.hooked = true;
    }
    registry.entries.push_back({stage, name, std::move(routine)});
}

bool ProgramEnd::Run(int total_ms)
{
    std::vector<Entry> entries;
    {
        std::lock_guard<std::mutex> lock(Entries().mutex);
        // Emptying the list under the lock gives each entry to one Run only. Routines may call Add
        // or Pending without deadlock; what they add waits for the next Run.
        entries.swap(Entries().entries);
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.stage < b.stage; });
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(total_ms);
    bool all_stopped = true;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& entry = entries[i];
        // An even share of what is left, so one slow routine cannot take
        // the time of those after it.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // With 900 ms left and three entries the first gets 300; if it uses 100, the second gets
        // 800 / 2 = 400. Past the deadline routines are still called, with budget 0.
        const int budget =
            std::max(0, static_cast<int>(left.count() / static_cast<long>(entries.size() - i)));
        if (!entry.routine(budget)) {
            all_stopped = false;
            qWarning().noquote() << "program end:" << QString::fromStdString(entry.name)
                                 << "did not stop in time";
        }
    }
    return all_stopped;
}

int ProgramEnd::Pending()
{
    std::lock_guard<std::mutex> lock(Entries().mutex);
    return static_cast<int>(Entries().entries.size());
}

}  // namespace velqo
