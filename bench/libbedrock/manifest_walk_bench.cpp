// The manifest's local walk with digests over 2,000 files / 300 MiB against
// md5sum over the same files (page cache warm for both).
#include "bench/support/ratio_reporter.h"
#include "bench/support/scratch_folder.h"
#include "libbedrock/update_manifest.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <random>

namespace {

// main writes a tree of random files once, then two benchmarks read it three times each: one
// through GetDirectoryTreeFromLocal, the other through a find and md5sum pipeline. Both take the
// location from g_tree and count kTotalBytes per iteration.
constexpr int kFiles = 2000;
constexpr int kFolders = 20;
constexpr qint64 kTotalBytes = qint64(300) << 20;
QString g_tree;

bool MakeTree(const QString& root)
{
    std::mt19937_64 random(7);
    // 314,572,800 / 2000 is cut to 157,286 bytes per file, so the tree is 800 bytes short of
    // kTotalBytes. The loop below fills 19,660 whole words, and the last 6 bytes stay zero.
    QByteArray block(int(kTotalBytes / kFiles), '\0');
    for (int i = 0; i < kFiles; ++i) {
        auto* words = reinterpret_cast<uint64_t*>(block.data());
        for (int w = 0; w < block.size() / 8; ++w)
            words[w] = random();
        // File 45 goes to dir5, and each folder ends up with 100 files. mkpath also succeeds for a
        // folder that already exists.
        const QString folder = root + QString("/dir%1").arg(i % kFolders);
        QDir().mkpath(folder);
        QFile file(folder + QString("/file%1.bin").arg(i));
        if (!file.open(QIODevice::WriteOnly) || file.write(block) != block.size())
            return false;
    }
    return true;
}

void ManifestWalk(benchmark::State& state)
{
    for (auto _ : state) {
        // A new tree for each pass keeps results from adding up across iterations.
        velqo::DirectoryTreeQtImpl tree;
        velqo::GetDirectoryTreeFromLocal(g_tree.toStdWString(), L"", &tree);
        benchmark::DoNotOptimize(tree);
    }
    state.SetBytesProcessed(state.iterations() * kTotalBytes);
}

void Md5sum(benchmark::State& state)
{
    // Names are passed on separated by null bytes, so spaces in them do no harm.
    const std::string command =
        "find '" + g_tree.toStdString() + "' -type f -print0 | xargs -0 md5sum > /dev/null";
    bench::RunCommandEachIteration(state, command, "md5sum failed");
    state.SetBytesProcessed(state.iterations() * kTotalBytes);
}

BENCHMARK(ManifestWalk)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(Md5sum)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    bench::ScratchFolder scratch;
    if (!scratch.IsValid())
        return 1;
    g_tree = scratch.Path() + "/tree";
    QCoreApplication app(argc, argv);
    bench::Initialize(&argc, argv);
    // Done before the run, so writing the files is not timed.
    if (!MakeTree(g_tree)) {
        std::fprintf(stderr, "cannot write the benchmark tree under /tmp\n");
        return 1;
    }
    bench::RunWithRatios({{"ManifestWalk", "Md5sum"}});
    return 0;
}
