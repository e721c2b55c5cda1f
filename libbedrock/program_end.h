#pragma once

#include <functional>
#include <string>

namespace velqo {

// The stop routines of a program's workers, run once from the program's own
// end (after its event loop), in a fixed order of stages, each with a
// bounded share of the time left. A program that destroys its Qt
// application object gets them run then too, if it did not run them.
class ProgramEnd {
public:
    // The order in which workers stop: uploads first (their queue is saved
    // for the next start), the network managers last.
    enum class Stage {
        kUploads = 0,
        kReports = 1,
        kWorkers = 2,
        kEngines = 3,
        kNetwork = 4,
    };
    // Stops what it stands for within budget_ms; true when it did.
    using Routine = std::function<bool(int budget_ms)>;

    static void Add(Stage stage, const std::string& name, Routine routine);
    // Runs every routine added, once, by stage then in the order added,
    // within total_ms overall (each gets what is left); true when all
    // stopped in time.
    static bool Run(int total_ms);
    // How many routines wait to run.
    static int Pending();
};

}  // namespace velqo
