// Upload of a 200 MiB file to the loopback stub: UploadConnect in a child
// process beside `curl -F` of the same file. Each run is its own process, so
// its peak resident memory is the transfer's alone (see RunChild); prints
// ours / curl for the median times and for the highest peaks.
#include "bench/support/child_run.h"
#include "bench/support/ratio_reporter.h"
#include "libcomms/upload_connect.h"

#include "tests/support/http_stub.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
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

constexpr qint64 kFileBytes = 200LL * 1024 * 1024;

std::string g_self;
std::string g_file;
std::string g_url;
std::unique_ptr<velqo::test::HttpStub> g_stub;

using Outcome = bench::ChildOutcome;
std::map<std::string, std::vector<Outcome>> g_runs;

// The upload side of one run, in the child process.
int UploadChild(const char* url, const char* path)
{
    int argc = 1;
    char name[] = "upload_child";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    velqo::UploadConnect upload(QString::fromUtf8(url), QString::fromUtf8(path));
    upload.AppendHttpPart("token", "bench");
    bool ok = false;
    QEventLoop loop;
    QObject::connect(&upload, &velqo::UploadConnect::SigFinished, &loop, [&](bool success, QString, QString) {
        ok = success;
        loop.quit();
    });
    upload.Start();
    loop.exec();
    return ok ? 0 : 1;
}

// The stub must have received the whole file.
bool Received()
{
    const auto requests = g_stub->Requests();
    bool whole = false;
    if (!requests.isEmpty()) {
        for (const auto& part : requests.last().Parts())
            whole = whole || part.body.size() == kFileBytes;
    }
    g_stub->ClearRequests();
    return whole;
}

void Measure(benchmark::State& state, const std::string& name, const std::vector<std::string>& command)
{
    bench::MeasureChildRuns(state, command, Received, "upload failed", &g_runs[name]);
}

void UploadOurs(benchmark::State& state)
{
    Measure(state, "ours", {g_self, "--upload-child", g_url, g_file});
}

void UploadCurl(benchmark::State& state)
{
    // No "Expect: 100-continue": the stub never answers it and curl would wait.
    Measure(state, "curl",
            {"curl", "-s", "-o", "/dev/null", "-H", "Expect:", "-F", "token=bench", "-F", "file=@" + g_file,
             g_url});
}

BENCHMARK(UploadOurs)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(UploadCurl)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

bool WriteFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(1024 * 1024, '\0');
    for (int i = 0; i < block.size(); ++i)
        block[i] = static_cast<char>((i * 131 + 7) & 0xff);
    for (qint64 written = 0; written < kFileBytes; written += block.size()) {
        block[0] = static_cast<char>(written >> 20);
        if (file.write(block) != block.size())
            return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--upload-child") == 0)
        return UploadChild(argv[2], argv[3]);

    QCoreApplication app(argc, argv);
    g_self = QCoreApplication::applicationFilePath().toStdString();
    QTemporaryDir folder(QDir::tempPath() + "/mirolan_upload_bench_XXXXXX");
    if (!folder.isValid() || !WriteFile(folder.filePath("upload.bin"))) {
        std::fprintf(stderr, "cannot write the test file under /tmp\n");
        return 1;
    }
    g_file = folder.filePath("upload.bin").toStdString();
    g_stub = std::make_unique<velqo::test::HttpStub>();
    velqo::test::HttpReply reply;
    reply.body = R"({"hasError":false})";
    g_stub->On("/upload", reply);
    g_url = g_stub->Url("/upload").toStdString();

    bench::Initialize(&argc, argv);
    bench::TimingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    g_stub.reset();

    const bench::Ratio time = reporter.CompareByPrefix("UploadOurs", "UploadCurl");
    const Outcome ours = bench::HighestPeak(g_runs["ours"]);
    const Outcome curl = bench::HighestPeak(g_runs["curl"]);
    if (time.valid() && ours.ok && curl.ok) {
        std::printf("200 MiB upload, median time: ours %.3f s, curl -F %.3f s, ours / curl = %s\n",
                    reporter.TimeByPrefix("UploadOurs") / 1000, reporter.TimeByPrefix("UploadCurl") / 1000,
                    bench::TimingReporter::Describe(time).c_str());
        std::printf(
            "highest peak resident memory: ours %.1f MiB, curl -F %.1f MiB, ours / curl = %.2f (file %lld MiB)\n",
            ours.peak_mib, curl.peak_mib, ours.peak_mib / curl.peak_mib, kFileBytes >> 20);
    }
    return 0;  // the temporary folder and its file go with `folder`
}
