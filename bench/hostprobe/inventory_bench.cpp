// Wall time of the client's thirteen inventory operations on this machine,
// against `cat` of the files the providers read, in the same run.
#include "bench/support/ratio_reporter.h"
#include "hostprobe/computer_proxy.h"
#include "hostprobe/wmi_client_wrapper_factory.h"
#include "tests/hostprobe/uploaded_inventory.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <glob.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

// Two benchmarks run side by side: one builds a fresh proxy and reads a whole inventory in each
// iteration, the other starts one cat process over the paths that the glob patterns match. main
// runs both through a TimingReporter, then looks up their real times by name to print a ratio. The
// strings in main therefore have to follow the registered function names and their use of real
// time.
extern char** environ;

namespace {

using namespace velqo::os;

// The files behind the thirteen classes, as they exist on this machine.
std::vector<std::string> ProviderFiles()
{
    const char* patterns[] = {
        "/sys/class/dmi/id/*_vendor",
        "/sys/class/dmi/id/*_name",
        "/sys/class/dmi/id/*_version",
        "/etc/os-release",
        "/proc/sys/kernel/hostname",
        "/proc/sys/kernel/osrelease",
        "/proc/sys/kernel/domainname",
        "/proc/meminfo",
        "/proc/cpuinfo",
        "/proc/stat",
        "/sys/devices/system/cpu/cpu0/cache/index*/level",
        "/sys/devices/system/cpu/cpu0/cache/index*/size",
        "/sys/block/*/size",
        "/sys/block/*/removable",
        "/sys/block/*/queue/logical_block_size",
        "/sys/block/*/device/model",
        "/sys/block/*/device/vendor",
        "/sys/class/drm/card*/device/vendor",
        "/sys/class/drm/card*-*/status",
        "/sys/class/drm/card*-*/modes",
        "/proc/asound/cards",
        "/sys/class/net/*/address",
        "/sys/class/net/*/type",
        "/sys/class/net/*/flags",
        "/sys/class/net/*/operstate",
        "/sys/class/net/*/ifindex",
        "/sys/class/power_supply/*/type",
    };
    std::vector<std::string> paths;
    for (const char* pattern : patterns) {
        glob_t found{};
        // glob returns non-zero when a pattern matches nothing, so a machine without a power
        // supply entry, for example, adds no path for it. Patterns without a wildcard pass the
        // same test, which drops files that do not exist.
        if (glob(pattern, 0, nullptr, &found) == 0) {
            for (size_t i = 0; i < found.gl_pathc; ++i)
                paths.push_back(found.gl_pathv[i]);
        }
        // Runs after a failed glob too, which the zero-initialised struct allows. The paths were
        // copied into std::string before this, so they outlive the glob buffer.
        globfree(&found);
    }
    return paths;
}

void Inventory(benchmark::State& state)
{
    size_t records = 0;
    for (auto _ : state) {
        // Built inside the loop, so each iteration pays for set-up and teardown, as cat pays for
        // its process start. The factory comes first because the proxy gets its address and must
        // be destroyed before it.
        WmiClientWrapperExFactory factory;
        ComputerProxy proxy(&factory);
        if (!proxy.Initialize()) {
            state.SkipWithError("Initialize failed");
            break;
        }
        velqo::test::UploadedInventory inventory;
        inventory.ReadFrom(proxy);
        records = inventory.RecordCount();
        benchmark::DoNotOptimize(records);
    }
    state.counters["records"] = static_cast<double>(records);
}

void CatFiles(benchmark::State& state)
{
    std::vector<std::string> paths = ProviderFiles();
    // The array borrows the character buffers of paths, so that vector must not change until the
    // last spawn is done. The closing null marks the end of the arguments.
    std::vector<char*> argv{const_cast<char*>("cat")};
    for (std::string& path : paths)
        argv.push_back(path.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        pid_t child = 0;
        if (posix_spawnp(&child, "cat", &actions, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("cannot start cat");
            break;
        }
        int status = 0;
        // Waiting puts cat's whole run inside the timed iteration and reaps the child, so no
        // zombies pile up.
        waitpid(child, &status, 0);
    }
    posix_spawn_file_actions_destroy(&actions);
    state.counters["files"] = static_cast<double>(paths.size());
}

// Real time is needed because cat works in another process, whose CPU time is not this thread's.
// It also adds the "/real_time" suffix that main looks up.
BENCHMARK(Inventory)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CatFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    bench::Initialize(&argc, argv);
    bench::TimingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.Time("Inventory/real_time");
    const double cat = reporter.Time("CatFiles/real_time");
    if (ours > 0 && cat > 0) {
        std::printf("\nratio inventory / cat of the same files (time; below 1 is faster): %.2f\n",
                    ours / cat);
        std::printf("inventory of the thirteen classes: %.2f ms (aim: under 200 ms)\n", ours);
    }
    return 0;
}
