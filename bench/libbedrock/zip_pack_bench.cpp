// ZipFile packing a 100 MiB folder against Info-ZIP "zip -r -6" of the same
// folder.
#include "bench/support/ratio_reporter.h"
#include "bench/support/scratch_folder.h"
#include "libbedrock/zip_file.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <random>

namespace {

// main writes log-like files under g_root/reports, and both benchmarks pack that folder into an
// archive beside it, ours.zip or infozip.zip. Because the archives lie outside reports, neither
// gets packed by a later pass. Sizes are printed along with the time ratio, since a packer can
// gain speed by compressing less.
constexpr int kFiles = 100;
constexpr qint64 kTotalBytes = qint64(100) << 20;
QString g_root;

// Text-like content, so deflate has work to do (crash dumps and logs are).
bool MakeFolder(const QString& folder)
{
    static const char* words[] = {
        "stroke ", "page ",  "lesson ", "0x7ffd3a20 ", "teacher ", "{\"code\":\"01\"} ",
        "signal ", "frame ", "12345 ",  "\n"};
    std::mt19937 random(11);
    QDir().mkpath(folder + "/sub");
    for (int i = 0; i < kFiles; ++i) {
        QByteArray content;
        // The loop stops at the first size that reaches 1,048,576, so the last word can run past
        // it. The longest word has 14 characters, which makes 13 extra bytes the most, within the
        // 32 reserved.
        content.reserve(int(kTotalBytes / kFiles) + 32);
        while (content.size() < kTotalBytes / kFiles)
            content += words[random() % 10];
        // Cutting each file to exactly 1 MiB makes the 100 files add up to kTotalBytes, the figure
        // used for throughput.
        content.truncate(int(kTotalBytes / kFiles));
        // Odd numbers go to the subfolder: part7.log lands in sub, part8.log at the top, so
        // packing has to recurse.
        QFile file(folder + (i % 2 ? "/sub" : "") + QString("/part%1.log").arg(i));
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            return false;
    }
    return true;
}

void ZipFilePack(benchmark::State& state)
{
    for (auto _ : state) {
        if (!velqo::ZipFile().Compress(g_root + "/reports", g_root + "/ours.zip"))
            state.SkipWithError("Compress failed");
    }
    state.SetBytesProcessed(state.iterations() * kTotalBytes);
}

void InfoZipPack(benchmark::State& state)
{
    // zip updates an archive that already exists, so the old one is removed to make each pass
    // build it from nothing. The cd keeps the entry names relative, starting with reports.
    const std::string command =
        "cd '" + g_root.toStdString() + "' && rm -f infozip.zip && zip -q -r -6 infozip.zip reports";
    bench::RunCommandEachIteration(state, command, "zip failed");
    state.SetBytesProcessed(state.iterations() * kTotalBytes);
}

BENCHMARK(ZipFilePack)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(InfoZipPack)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    bench::ScratchFolder scratch;
    if (!scratch.IsValid())
        return 1;
    g_root = scratch.Path();
    QCoreApplication app(argc, argv);
    bench::Initialize(&argc, argv);
    if (!MakeFolder(g_root + "/reports")) {
        std::fprintf(stderr, "cannot write the benchmark folder under /tmp\n");
        return 1;
    }
    bench::RunWithRatios({{"ZipFilePack", "InfoZipPack"}});
    // Read while scratch still exists, as both archives lie inside its folder.
    std::printf("archive sizes: ours %lld bytes, zip %lld bytes\n", QFile(g_root + "/ours.zip").size(),
                QFile(g_root + "/infozip.zip").size());
    return 0;
}
