/*
 * ScratchFolder ties a temporary directory to the lifetime of an object, and RatioReporter
 * collects times while Google Benchmark reports its runs. PrintRatios reads what ReportRuns has
 * stored, so it has to be called after the benchmarks have run.
 */
#pragma once
// Shared by the store, manifest and zip benchmarks: a scratch folder under
// /tmp removed at the end, and a reporter that prints ours / baseline.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench {

// A fresh folder /tmp/mirolan-bench-XXXXXX; removed by the destructor.
class ScratchFolder {
public:
    ScratchFolder()
    {
        std::string pattern = "/tmp/mirolan-bench-XXXXXX";
        // mkdtemp fills in the XXXXXX in place. If it fails, path_ stays empty and IsValid returns
        // false.
        if (::mkdtemp(pattern.data()))
            path_ = QString::fromStdString(pattern);
    }
    ~ScratchFolder()
    {
        // An empty path_ must not get past this test: QDir treats an empty path as the current
        // directory, which would then be deleted.
        if (path_.startsWith(QStringLiteral("/tmp/mirolan-bench-")))
            QDir(path_).removeRecursively();
    }
    // Two copies would both own, and both delete, the same folder.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    bool IsValid() const { return !path_.isEmpty(); }
    const QString& Path() const { return path_; }

private:
    QString path_;
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(std::vector<std::pair<std::string, std::string>> pairs)
        : pairs_(std::move(pairs)) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            seconds_[run.benchmark_name()] = run.GetAdjustedRealTime();
    }

    void PrintRatios() const
    {
        std::printf("\nratio ours / baseline (time; below 1 is faster)\n");
        for (const auto& [ours, baseline] : pairs_) {
            const double a = Find(ours);
            const double b = Find(baseline);
            if (a > 0 && b > 0)
                std::printf("  %-24s %.2f\n", ours.c_str(), a / b);
        }
    }

private:
    double Find(const std::string& prefix) const
    {
        // The added slash lets "Md5File" match "Md5File/iterations:4" but not
        // "Md5FileQt/iterations:4". With no match the result is 0, which makes PrintRatios skip
        // the pair.
        for (const auto& [name, time] : seconds_)
            if (name == prefix || name.rfind(prefix + "/", 0) == 0)
                return time;
        return 0;
    }

    std::vector<std::pair<std::string, std::string>> pairs_;
    std::map<std::string, double> seconds_;
};

}  // namespace bench
