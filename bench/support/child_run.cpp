/*
 * Runs a command under GNU time in a forked child, taking the wall time from the parent's clock
 * and the peak memory from the file GNU time writes. MeasureChildRuns does so once per iteration
 * and collects the outcomes, from which HighestPeak picks one.
 */
#include "bench/support/child_run.h"

#include <QFile>
#include <QTemporaryFile>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace bench {

ChildOutcome RunChild(const std::vector<std::string>& command)
{
    ChildOutcome outcome;
    QTemporaryFile report;
    if (!report.open())
        return outcome;
    std::vector<std::string> args = {"/usr/bin/time", "-f", "%M", "-o", report.fileName().toStdString()};
    args.insert(args.end(), command.begin(), command.end());
    // Built before the fork, so the child allocates nothing before execv. The pointers lead into
    // args, which must not change from here on.
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execv(argv[0], argv.data());
        // Reached only when execv failed. _exit leaves the parent's exit handlers and buffered
        // output alone, and 127 makes the outcome not ok.
        _exit(127);
    }
    if (pid < 0)
        return outcome;
    int status = 0;
    waitpid(pid, &status, 0);
    outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    QFile rss(report.fileName());
    const QByteArray kib = rss.open(QIODevice::ReadOnly) ? rss.readAll().trimmed() : QByteArray();
    // 51200 becomes 50 MiB. Text that is no number gives 0, which the next line takes as a failed
    // run.
    outcome.peak_mib = kib.toDouble() / 1024.0;  // GNU time gives KiB
    outcome.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && outcome.peak_mib > 0;
    return outcome;
}

void MeasureChildRuns(benchmark::State& state, const std::vector<std::string>& command,
                      const std::function<bool()>& arrived, const char* failure,
                      std::vector<ChildOutcome>* runs)
{
    for (auto _ : state) {
        const ChildOutcome outcome = RunChild(command);
        if (!outcome.ok || !arrived()) {
            state.SkipWithError(failure);
            return;
        }
        state.SetIterationTime(outcome.seconds);
        // Each iteration overwrites the counter, so it ends as the last run's peak; runs keeps
        // them all.
        state.counters["peak_rss_MiB"] = outcome.peak_mib;
        runs->push_back(outcome);
    }
}

ChildOutcome HighestPeak(const std::vector<ChildOutcome>& runs)
{
    const auto highest = std::max_element(
        runs.begin(), runs.end(), [](const auto& a, const auto& b) { return a.peak_mib < b.peak_mib; });
    return highest == runs.end() ? ChildOutcome() : *highest;
}

}  // namespace bench
