// MD5 and SHA-512 throughput beside QCryptographicHash on the same data, in
// memory and from a file; prints ours / library for each pair.
#include "bench/support/ratio_reporter.h"
#include "libbedrock/md5.h"
#include "libbedrock/sha512.h"

#include <QCryptographicHash>
#include <QFile>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Eight benchmarks form four pairs, each hashing the same bytes with a velqo class and with Qt.
// The memory pairs share g_memory and the file pairs share g_file, so main fills both before it
// starts the run. SetBytes turns the iteration count into a throughput figure for each of them.
// The data file and its .hex companion are deleted once the run is over.
constexpr size_t kMemoryBytes = 64u << 20;
constexpr size_t kFileBytes = 256u << 20;

std::string g_memory;
std::string g_file;
std::string g_hexFile;

// The fixed seed gives the same bytes in every run. Data is filled eight bytes at a time and a
// shorter tail stays zero: 20 bytes would get 16 random ones and 4 zeros. The sizes used here are
// multiples of eight.
std::string MakeData(size_t bytes)
{
    std::string data(bytes, '\0');
    std::mt19937_64 random(42);
    for (size_t i = 0; i + 8 <= bytes; i += 8) {
        const uint64_t v = random();
        std::memcpy(&data[i], &v, 8);
    }
    return data;
}

// A 256 MiB file under /tmp, removed when the run ends.
bool MakeFile()
{
    char path[] = "/tmp/mirolan_digest_bench_XXXXXX";
    // mkstemp creates the file and writes its final name into path, which is why g_file is taken
    // from path afterwards.
    const int fd = ::mkstemp(path);
    if (fd < 0)
        return false;
    // Sixteen writes of this 16 MiB block make up the 256 MiB. kFileBytes has to stay a multiple
    // of the block size, or the file would be larger than the byte count given to SetBytes.
    const std::string block = MakeData(16u << 20);
    bool ok = true;
    for (size_t written = 0; ok && written < kFileBytes; written += block.size())
        ok = ::write(fd, block.data(), block.size()) == static_cast<ssize_t>(block.size());
    ::close(fd);
    // Set even when a write failed, so that main can delete the partial file.
    g_file = path;
    g_hexFile = g_file + ".hex";
    return ok;
}

void SetBytes(benchmark::State& state, size_t bytes)
{
    // For the file benchmarks, 4 iterations of 256 MiB count as 1 GiB processed.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void Md5Memory(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(velqo::MD5(g_memory.data(), uint32_t(g_memory.size())).toString());
    SetBytes(state, kMemoryBytes);
}

void QtMemoryDigest(benchmark::State& state, QCryptographicHash::Algorithm algorithm)
{
    // fromRawData wraps the buffer without copying it, so g_memory must stay alive and unchanged
    // during the loop. The length is an int, which limits kMemoryBytes to less than 2 GiB.
    const QByteArray data = QByteArray::fromRawData(g_memory.data(), int(g_memory.size()));
    for (auto _ : state)
        benchmark::DoNotOptimize(QCryptographicHash::hash(data, algorithm));
    SetBytes(state, kMemoryBytes);
}

void Md5MemoryQt(benchmark::State& state)
{
    QtMemoryDigest(state, QCryptographicHash::Md5);
}

void Sha512Memory(benchmark::State& state)
{
    velqo::SHA512 sha;
    uint8_t digest[64];
    for (auto _ : state) {
        // One object serves all iterations, so each starts again with sha_init, then feeds the
        // data, calls sha_b and only then reads the digest.
        sha.sha_init();
        sha.sha_a(reinterpret_cast<const uint8_t*>(g_memory.data()), int32_t(g_memory.size()));
        sha.sha_b(nullptr);
        sha.GetDigest(digest);
        benchmark::DoNotOptimize(digest);
    }
    SetBytes(state, kMemoryBytes);
}

void Sha512MemoryQt(benchmark::State& state)
{
    QtMemoryDigest(state, QCryptographicHash::Sha512);
}

void Md5File(benchmark::State& state)
{
    for (auto _ : state) {
        // Opened anew in each iteration, because a stream that has been read to its end would give
        // the next digest nothing to read.
        std::ifstream in(g_file, std::ios::binary);
        benchmark::DoNotOptimize(velqo::MD5(in).toString());
    }
    SetBytes(state, kFileBytes);
}

void QtFileDigest(benchmark::State& state, QCryptographicHash::Algorithm algorithm)
{
    for (auto _ : state) {
        QFile file(QString::fromStdString(g_file));
        file.open(QIODevice::ReadOnly);
        QCryptographicHash hash(algorithm);
        // Reads the device to its end, so the file and the hash object are both made afresh for
        // each iteration.
        hash.addData(&file);
        benchmark::DoNotOptimize(hash.result());
    }
    SetBytes(state, kFileBytes);
}

void Md5FileQt(benchmark::State& state)
{
    QtFileDigest(state, QCryptographicHash::Md5);
}

void Sha512File(benchmark::State& state)
{
    velqo::SHA512 sha;
    uint8_t digest[64];
    for (auto _ : state)
        benchmark::DoNotOptimize(sha.sha_file(g_file.c_str(), digest, g_hexFile.c_str()));
    SetBytes(state, kFileBytes);
}

void Sha512FileQt(benchmark::State& state)
{
    QtFileDigest(state, QCryptographicHash::Sha512);
}

BENCHMARK(Md5Memory)->Unit(benchmark::kMillisecond);
BENCHMARK(Md5MemoryQt)->Unit(benchmark::kMillisecond);
BENCHMARK(Sha512Memory)->Unit(benchmark::kMillisecond);
BENCHMARK(Sha512MemoryQt)->Unit(benchmark::kMillisecond);
BENCHMARK(Md5File)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);
BENCHMARK(Md5FileQt)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);
BENCHMARK(Sha512File)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);
BENCHMARK(Sha512FileQt)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

}  // namespace

int main(int argc, char** argv)
{
    bench::Initialize(&argc, argv);
    g_memory = MakeData(kMemoryBytes);
    if (!MakeFile()) {
        std::fprintf(stderr, "cannot write the benchmark file under /tmp\n");
        std::remove(g_file.c_str());
        return 1;
    }
    // These are the function names registered above, so renaming a benchmark means changing its
    // entry here as well.
    bench::RunWithRatios({{"Md5Memory", "Md5MemoryQt"},
                          {"Sha512Memory", "Sha512MemoryQt"},
                          {"Md5File", "Md5FileQt"},
                          {"Sha512File", "Sha512FileQt"}},
                         "QCryptographicHash");
    std::remove(g_file.c_str());
    std::remove(g_hexFile.c_str());
    return 0;
}
