/*
 * Collects the time of each repetition by benchmark name and turns the samples into medians and
 * ratios against a baseline. Initialize comes first, as it sets the repetitions and their
 * interleaving before the library reads its flags. While the benchmarks run, the library hands
 * results to ReportRuns, so times and ratios can be asked for only afterwards. A name without
 * samples yields a zero time or a default Ratio, not an error.
 */
#include "bench/support/ratio_reporter.h"

#if MIROLAN_PROCESS_GUARD
#include "tests/support/process_group_guard.h"
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace bench {

// Takes a copy because it sorts, which leaves the caller's repetitions in the order that pairing
// needs. 1, 3, 10 gives 3; 1, 3, 10, 20 gives 6.5.
double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void Initialize(int* argc, char** argv, int repetitions)
{
#if MIROLAN_PROCESS_GUARD
    // A run left in the background goes on after its shell.
    velqo::test::ProcessGroupGuard::Install(velqo::test::ProcessGroupGuard::Launcher::kOutlived);
#endif
    // Defaults go first, so the same flags given on the command line override them.
    static std::string defaults[] = {"--benchmark_repetitions=" + std::to_string(repetitions),
                                     "--benchmark_enable_random_interleaving=true"};
    // Static like the defaults, so that pointers into them stay valid after this call.
    static std::vector<char*> arguments;
    arguments.assign(argv, argv + *argc);
    // The program's name must stay first, so the defaults go in at index 1, ahead of the user's
    // flags.
    arguments.insert(arguments.begin() + (arguments.empty() ? 0 : 1),
                     {defaults[0].data(), defaults[1].data()});
    int count = static_cast<int>(arguments.size());
    // Ends the list as argv is ended; count was taken before, so it leaves this entry out.
    arguments.push_back(nullptr);
    benchmark::Initialize(&count, arguments.data());
    // What the library did not take stays for the program, in argv.
    int kept = 0;
    for (int i = 0; i < count && kept < *argc; ++i) {
        // Compares pointers, not text: only the two strings added here are dropped, never an equal
        // flag the user typed.
        if (arguments[i] != defaults[0].data() && arguments[i] != defaults[1].data())
            argv[kept++] = arguments[i];
    }
    *argc = kept;
    // At most the original count was kept, so this is at the latest the slot of argv's own closing
    // null.
    argv[kept] = nullptr;
}

void TimingReporter::ReportRuns(const std::vector<Run>& runs)
{
    // Keeps the usual console table.
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        if (!Keeps(run))
            continue;
        // Repetitions of a benchmark share one name, such as BM_Word2Pdf/iterations:5/real_time,
        // and so gather in one entry.
        Samples& samples = samples_[run.benchmark_name()];
        // Times are per iteration in the benchmark's own unit, so two benchmarks that are compared
        // must use the same unit.
        samples.real.push_back(run.GetAdjustedRealTime());
        samples.cpu.push_back(run.GetAdjustedCPUTime());
    }
}

bool TimingReporter::Keeps(const Run& run) const
{
    // With repetitions the library also reports aggregates such as mean and deviation, which would
    // distort the samples if they were kept.
    return run.run_type == Run::RT_Iteration && !run.error_occurred && run.iterations > 0;
}

const TimingReporter::Samples* TimingReporter::Find(const std::string& name) const
{
    const auto found = samples_.find(name);
    return found == samples_.end() ? nullptr : &found->second;
}

const TimingReporter::Samples* TimingReporter::FindByPrefix(const std::string& prefix) const
{
    for (const auto& [name, samples] : samples_)
        if (name == prefix || name.rfind(prefix + "/", 0) == 0)
            return &samples;
    return nullptr;
}

double TimingReporter::Time(const std::string& name) const
{
    const Samples* samples = Find(name);
    return samples ? Median(samples->real) : 0.0;
}

double TimingReporter::TimeByPrefix(const std::string& prefix) const
{
    const Samples* samples = FindByPrefix(prefix);
    return samples ? Median(samples->real) : 0.0;
}

Timing TimingReporter::Stats(const std::string& name, Clock clock) const
{
    Timing timing;
    const Samples* samples = Find(name);
    if (!samples)
        return timing;
    const std::vector<double>& values = clock == Clock::kReal ? samples->real : samples->cpu;
    if (values.empty())
        return timing;
    timing.median = Median(values);
    timing.low = *std::min_element(values.begin(), values.end());
    timing.high = *std::max_element(values.begin(), values.end());
    timing.repetitions = static_cast<int>(values.size());
    return timing;
}

// The median is the quotient of the two medians, while low and high come from repetitions paired
// by index. Ours 2, 3, 4 against 1, 2, 4 gives 3 / 2 = 1.5, with pairs 2, 1.5 and 1, so it ranges
// from 1 to 2. Repetitions without a partner count in the medians only.
Ratio CompareRepetitions(const std::vector<double>& ours, const std::vector<double>& baseline)
{
    Ratio ratio;
    const double base = Median(baseline);
    // A baseline without samples has median 0 and would be divided by.
    if (ours.empty() || base <= 0)
        return ratio;
    ratio.median = Median(ours) / base;
    std::vector<double> paired;
    for (size_t i = 0; i < std::min(ours.size(), baseline.size()); ++i)
        if (baseline[i] > 0)
            paired.push_back(ours[i] / baseline[i]);
    if (paired.empty())
        return ratio;
    ratio.low = *std::min_element(paired.begin(), paired.end());
    ratio.high = *std::max_element(paired.begin(), paired.end());
    ratio.pairs = static_cast<int>(paired.size());
    return ratio;
}

Ratio TimingReporter::CompareSamples(const Samples* ours, const Samples* baseline, Clock clock)
{
    // Null means that the name has no samples, for instance because a filter left the benchmark
    // out or it failed.
    if (!ours || !baseline)
        return Ratio();
    return clock == Clock::kReal ? CompareRepetitions(ours->real, baseline->real)
                                 : CompareRepetitions(ours->cpu, baseline->cpu);
}

Ratio TimingReporter::Compare(const std::string& ours, const std::string& baseline, Clock clock) const
{
    return CompareSamples(Find(ours), Find(baseline), clock);
}

Ratio TimingReporter::CompareByPrefix(const std::string& ours, const std::string& baseline, Clock clock) const
{
    return CompareSamples(FindByPrefix(ours), FindByPrefix(baseline), clock);
}

std::string TimingReporter::Describe(const Ratio& ratio)
{
    char text[96];
    // Gives, for example, "1.50 (1.00-2.00, 3 repetitions)"; longer text is cut to the buffer.
    std::snprintf(text, sizeof text, "%.2f (%.2f-%.2f, %d repetition%s)", ratio.median, ratio.low, ratio.high,
                  ratio.pairs, ratio.pairs == 1 ? "" : "s");
    return text;
}

RatioReporter::RatioReporter(NamePairs pairs, std::string against)
    : pairs_(std::move(pairs)), against_(std::move(against))
{
}

void RatioReporter::PrintRatios() const
{
    PrintRatios(pairs_, against_);
}

void RatioReporter::PrintRatios(const NamePairs& pairs, const std::string& against) const
{
    std::printf(
        "\nratio ours / %s, median of repetitions (lowest-highest per repetition; below 1 is faster)\n",
        against.c_str());
    for (const auto& [ours, baseline] : pairs) {
        // Matching by prefix lets pairs name benchmarks without suffixes such as /real_time.
        const Ratio ratio = CompareByPrefix(ours, baseline);
        if (ratio.valid())
            std::printf("  %-24s %s\n", ours.c_str(), Describe(ratio).c_str());
    }
}

void PairRatioReporter::PrintRatios(const NamePairs& pairs) const
{
    std::printf("\nmedian of repetitions (lowest-highest per repetition; below 1 is faster)\n");
    for (const auto& [measured, baseline] : pairs) {
        // Needs the full names with all suffixes, such as /1024/min_time:1.000/real_time; a prefix
        // finds nothing here.
        const Ratio ratio = Compare(measured, baseline);
        if (ratio.valid())
            std::printf("%s / %s = %s\n", measured.c_str(), baseline.c_str(), Describe(ratio).c_str());
    }
}

void RunWithRatios(NamePairs pairs, std::string against)
{
    RatioReporter reporter(std::move(pairs), std::move(against));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
}

void RunWithRatios(const std::vector<RatioGroup>& groups)
{
    // The reporter has no pairs of its own: the benchmarks run once, and each group then reads the
    // same samples.
    RatioReporter reporter({});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const RatioGroup& group : groups)
        reporter.PrintRatios(group.pairs, group.against);
}

void RunCommandEachIteration(benchmark::State& state, const std::string& command, const char* error)
{
    for (auto _ : state) {
        // The command goes through the shell, whose start counts in the wall time of each
        // iteration.
        if (std::system(command.c_str()) != 0)
            state.SkipWithError(error);
    }
}

}  // namespace bench
