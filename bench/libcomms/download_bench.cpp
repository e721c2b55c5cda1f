// Download of a 200 MiB file from the loopback stub: the engine's
// DownloadToFile in a child process beside `curl -o` of the same file. Each
// run is its own process (its peak is the transfer's alone, see RunChild);
// prints median times and peaks and ours / curl.
#include "bench/support/child_run.h"
#include "libcomms/http_client_qt_impl.h"

#include "tests/support/http_stub.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// The program has two roles. Started with --download-child, it fetches one URL and reports success
// through its exit status; otherwise it serves the file from a stub and launches a child process
// for each run. Both benchmarks hand a command line to Measure, which collects outcomes in g_runs
// under "ours" or "curl", and main sums up the two lists at the end. The benchmarks read g_self,
// g_target, g_url and g_stub, so main sets these first.
constexpr qint64 kFileBytes = 200LL * 1024 * 1024;

std::string g_self;
std::string g_target;
std::string g_url;
std::unique_ptr<velqo::test::HttpStub> g_stub;

using Outcome = bench::ChildOutcome;
std::map<std::string, std::vector<Outcome>> g_runs;

// The download side of one run, in the child process.
int DownloadChild(const char* url, const char* path)
{
    // QCoreApplication keeps references to argc and argv, so these locals are declared before it
    // and outlive it.
    int argc = 1;
    char name[] = "download_child";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    velqo::HttpClientQtImpl engine;
    engine.DownloadToFile(url, path);
    const std::vector<char>& body = engine.LastResponse()->body();
    const QJsonObject result =
        QJsonDocument::fromJson(QByteArray(body.data(), static_cast<int>(body.size()))).object();
    // Success is a JSON body whose "code" is 0. A missing or non-numeric code reads as -1, so a
    // body that is not JSON gives exit status 1.
    return result.value("code").toInt(-1) == 0 ? 0 : 1;
}

// The whole file must have arrived; it is removed for the next run.
bool Received()
{
    const QString target = QString::fromStdString(g_target);
    // Compares the size only: 209,715,200 bytes are expected, and a missing file counts as 0.
    const bool whole = QFileInfo(target).size() == kFileBytes;
    QFile::remove(target);
    // Drops the requests the stub has recorded, so they do not pile up from run to run.
    g_stub->ClearRequests();
    return whole;
}

void Measure(benchmark::State& state, const std::string& name, const std::vector<std::string>& command)
{
    bench::MeasureChildRuns(state, command, Received, "download failed", &g_runs[name]);
}

void DownloadOurs(benchmark::State& state)
{
    // Three arguments after the program name make argc 4, which main tests for. URL then path is
    // the order in which it passes them to DownloadChild.
    Measure(state, "ours", {g_self, "--download-child", g_url, g_target});
}

void DownloadCurl(benchmark::State& state)
{
    // -f makes curl fail on an HTTP error status instead of saving the error page as the file.
    Measure(state, "curl", {"curl", "-s", "-f", "-o", g_target, g_url});
}

BENCHMARK(DownloadOurs)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(DownloadCurl)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// Takes a copy because sorting reorders it. Five values give the one at index 2; four give the
// mean of indexes 1 and 2. The list must not be empty, which main checks before it calls
// Summarize.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Summary {
    double seconds = 0;
    double peak_mib = 0;
    double peak_low = 0;
    double peak_high = 0;
};

Summary Summarize(const std::vector<Outcome>& runs)
{
    std::vector<double> seconds;
    std::vector<double> peaks;
    for (const Outcome& run : runs) {
        seconds.push_back(run.seconds);
        peaks.push_back(run.peak_mib);
    }
    // The order follows the fields of Summary: time, median peak, lowest peak, highest peak.
    return {Median(seconds), Median(peaks), *std::min_element(peaks.begin(), peaks.end()),
            *std::max_element(peaks.begin(), peaks.end())};
}

}  // namespace

int main(int argc, char** argv)
{
    // Comes before all other set-up, so the child never builds the 200 MiB body, which would add
    // to its peak memory.
    if (argc == 4 && std::strcmp(argv[1], "--download-child") == 0)
        return DownloadChild(argv[2], argv[3]);

    QCoreApplication app(argc, argv);
    g_self = QCoreApplication::applicationFilePath().toStdString();
    QTemporaryDir folder(QDir::tempPath() + "/mirolan_download_bench_XXXXXX");
    if (!folder.isValid()) {
        std::fprintf(stderr, "cannot make a folder under /tmp\n");
        return 1;
    }
    g_target = folder.filePath("download.bin").toStdString();
    QByteArray body(static_cast<int>(kFileBytes), '\0');
    for (int i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>((i * 131 + 7) & 0xff);
    g_stub = std::make_unique<velqo::test::HttpStub>();
    velqo::test::HttpReply reply;
    reply.body = body;
    g_stub->On("/download.bin", reply);
    // QByteArray shares its data, so this gives up one handle and leaves the content held by reply
    // intact.
    body.clear();
    g_url = g_stub->Url("/download.bin").toStdString();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_stub.reset();

    // Indexing creates an empty list for a benchmark that did not run, for example one left out by
    // a filter, and there is then nothing to compare.
    if (g_runs["ours"].empty() || g_runs["curl"].empty())
        return 1;
    const Summary ours = Summarize(g_runs["ours"]);
    const Summary curl = Summarize(g_runs["curl"]);
    std::printf("200 MiB download, median of %zu runs each\n", g_runs["ours"].size());
    std::printf("time: ours %.3f s, curl -o %.3f s, ours / curl = %.2f\n", ours.seconds, curl.seconds,
                ours.seconds / curl.seconds);
    std::printf(
        "peak resident memory: ours %.1f MiB (%.1f-%.1f), curl -o %.1f MiB (%.1f-%.1f), ours / curl = %.2f\n",
        ours.peak_mib, ours.peak_low, ours.peak_high, curl.peak_mib, curl.peak_low, curl.peak_high,
        ours.peak_mib / curl.peak_mib);
    return 0;
}
