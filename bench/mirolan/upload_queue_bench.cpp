// A 100 MiB courseware upload through the upload queue to devserver on
// loopback, beside `curl -F` of the same file to the same endpoint. Each
// run is a process of its own (the queue's: log in, queue the file, wait
// for the reply), so its peak resident memory is its own (see RunChild);
// both times are whole-process wall times. The queue runs in
// upload_queue_child, a program beside this one. Prints ours / curl for the
// median times and the highest peaks, and the peak of a queue process that
// logs in and uploads nothing, for scale.
#include "bench/mirolan/upload_queue_login.h"
#include "bench/support/child_run.h"
#include "bench/support/ratio_reporter.h"

#include "mirolan/session/user_manager.h"

#include "tests/support/dev_server_process.h"
#include "tools/devserver/seed_data.h"

#include "libcomms/role_type.h"
#include "libcomms/url_configurator.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr qint64 kFileBytes = 100LL * 1024 * 1024;

std::string g_child;
std::string g_file;
std::string g_queue_folder;
std::string g_url;
std::string g_token;
QString g_server_files;

using Outcome = bench::ChildOutcome;
std::map<std::string, std::vector<Outcome>> g_runs;

const velqo::SeedAccount& Teacher()
{
    for (const velqo::SeedAccount& account : velqo::SeedData::Accounts()) {
        if (account.role == velqo::kRoleTeacher)
            return account;
    }
    return velqo::SeedData::Accounts().front();
}

bool LogIn()
{
    return bench::LogInTeacher(Teacher().account, Teacher().password);
}

// The server keeps every upload; each copy goes after its run, so that the
// benchmark's folder never holds more than one (all runs would keep 3 GB).
bool DropKeptUploads()
{
    QDirIterator kept(g_server_files, QDir::Files, QDirIterator::Subdirectories);
    while (kept.hasNext()) {
        const QString path = kept.next();
        if (QFileInfo(path).size() == kFileBytes)
            QFile::remove(path);
    }
    return true;
}

void Measure(benchmark::State& state, const std::string& name, const std::vector<std::string>& command)
{
    // The child checks the server's reply itself.
    bench::MeasureChildRuns(state, command, DropKeptUploads, "upload failed", &g_runs[name]);
}

void UploadQueue(benchmark::State& state)
{
    Measure(state, "ours", {g_child, Teacher().account, Teacher().password, g_queue_folder, g_file});
}

void UploadCurl(benchmark::State& state)
{
    // The parts the queue sends for a PDF, in its order.
    Measure(state, "curl",
            {"curl", "-s", "-f", "-o", "/dev/null", "-H", "Expect:", "-F", "token=" + g_token, "-F",
             "originalFile=@" + g_file, "-F", "originalName=lesson.pdf", "-F", "isOriginalFile=0", g_url});
}

void QueueIdle(benchmark::State& state)
{
    Measure(state, "idle", {g_child, Teacher().account, Teacher().password, g_queue_folder});
}

BENCHMARK(UploadQueue)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(UploadCurl)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(QueueIdle)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

bool WriteFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(1024 * 1024, '\0');
    for (int i = 0; i < block.size(); ++i)
        block[i] = static_cast<char>((i * 131 + 7) & 0xff);
    block.replace(0, 9, "%PDF-1.4 ");
    for (qint64 written = 0; written < kFileBytes; written += block.size()) {
        if (file.write(block) != block.size())
            return false;
        block[9] = static_cast<char>(written >> 20);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bench::Initialize(&argc, argv);
    g_child = (QCoreApplication::applicationDirPath() + "/upload_queue_child").toStdString();
    QTemporaryDir folder(QDir::tempPath() + "/mirolan_upload_queue_bench_XXXXXX");
    if (!folder.isValid() || !WriteFile(folder.filePath("lesson.pdf"))) {
        std::fprintf(stderr, "cannot write the test file under /tmp\n");
        return 1;
    }
    g_file = folder.filePath("lesson.pdf").toStdString();
    g_queue_folder = folder.filePath("queue").toStdString();

    velqo::test::DevServerProcess server(folder.filePath("devserver"));
    g_server_files = folder.filePath("devserver/files");
    // The children read the endpoint table beside the program.
    const QString config = QCoreApplication::applicationDirPath() + "/mirolan.cfg";
    if (!server.Start() || !server.WriteClientConfig(config)) {
        std::fprintf(stderr, "devserver did not start: %s\n", server.Log().toStdString().c_str());
        return 1;
    }
    if (!LogIn()) {
        std::fprintf(stderr, "login failed\n");
        return 1;
    }
    g_token = velqo::UserManager::GetInstance()->GetToken();
    g_url = velqo::UrlConfigurator::GetInstance()->GetUrl(velqo::UrlConfigurator::req_upload_courseware_new);

    bench::TimingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const bench::Ratio time = reporter.CompareByPrefix("UploadQueue", "UploadCurl");
    const Outcome ours = bench::HighestPeak(g_runs["ours"]);
    const Outcome curl = bench::HighestPeak(g_runs["curl"]);
    if (time.valid() && ours.ok && curl.ok) {
        const double ours_s = reporter.TimeByPrefix("UploadQueue") / 1000;
        const double curl_s = reporter.TimeByPrefix("UploadCurl") / 1000;
        std::printf(
            "100 MiB upload, median time: queue %.3f s (%.0f MiB/s), curl -F %.3f s (%.0f MiB/s), "
            "queue / curl = %s\n",
            ours_s, 100 / ours_s, curl_s, 100 / curl_s, bench::TimingReporter::Describe(time).c_str());
        std::printf(
            "highest peak resident memory: queue %.1f MiB, curl -F %.1f MiB, queue / curl = %.2f; "
            "a queue process that uploads nothing: %.1f MiB\n",
            ours.peak_mib, curl.peak_mib, ours.peak_mib / curl.peak_mib,
            bench::HighestPeak(g_runs["idle"]).peak_mib);
    }
    server.Stop();
    return 0;
}
