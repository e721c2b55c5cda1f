#pragma once

namespace velqo::test {

// Ties whatever a test process starts (brokers, devservers, the web engine's
// helpers) to the test's life. The test process leads a process group of its
// own; a watcher outside the group waits for the test process to end, however
// it ends (a crash, an abort, SIGKILL), and then kills what is left of the
// group, so no leftover holds a port or the output pipe of ctest. Terminal
// signals reaching the watcher (Ctrl-C in ctest's terminal) are passed on to
// the group. The test process itself ends with the process that started it
// (the launcher ctest kills on a time-out). Call first thing in main, before
// any thread starts. Nothing is done when standard output or error is a
// terminal: a test run by hand keeps its place in the shell's job.
class ProcessGroupGuard {
public:
    // Whether the process also ends with the one that started it: a test
    // does, a benchmark left running in the background after its shell has
    // gone does not.
    enum class Launcher { kEndsProcess, kOutlived };
    static void Install(Launcher launcher = Launcher::kEndsProcess);
};

}  // namespace velqo::test
