/*
 * Checks the load figures for processor, memory and disk, and the thread that emits the first two
 * as Qt signals. The processor and memory tests write small proc files into a fixture tree, make
 * it the root, and rewrite a file between calls so that the next call sees new numbers. Processor
 * load is the difference between two readings, so the order of writes, construction and calls
 * decides the result. The disk and thread tests install no root and assert only ranges, sums,
 * signal counts and timing.
 */
#include "hostprobe/disk_usage.h"
#include "hostprobe/memory_usage.h"
#include "hostprobe/processor_usage.h"
#include "hostprobe/resource_monitor_thread.h"
#include "hostprobe/usage_math.h"
#include "platform/wmi/row_source.h"
#include "tests/hostprobe/fixture_tree.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSignalSpy>

#include <cmath>
#include <unistd.h>

namespace velqo {
namespace {

// A stat file whose cpu line holds the ticks given (user nice system idle
// iowait irq softirq steal).
std::string Stat(std::uint64_t user, std::uint64_t system, std::uint64_t idle, std::uint64_t iowait = 0)
{
    return "cpu  " + std::to_string(user) + " 0 " + std::to_string(system) + " " + std::to_string(idle) +
           " " + std::to_string(iowait) + " 0 0 0 0 0\ncpu0 1 2 3 4\nbtime 1700000000\n";
}

// One second is 10,000,000 units of 100 ns, so at 100 ticks a second one tick is 100,000 units.
std::uint64_t TicksToTime(std::uint64_t ticks)
{
    return ticks * (10000000 / static_cast<std::uint64_t>(::sysconf(_SC_CLK_TCK)));
}

TEST(UsageMathTest, PercentagesAndTimeDifferences)
{
    EXPECT_DOUBLE_EQ(GetPercentage(1, 4), 25.0);
    // Division by zero gives infinity here, so a caller has to rule out a zero total before
    // turning the result into an integer.
    EXPECT_TRUE(std::isinf(GetPercentage(1, 0)));
    // 0x100000010 - 0xFFFFFFF0 is 0x20 only if the borrow carries into the high half. The result
    // is the second argument minus the first.
    FileTime earlier = MakeFileTime(0xFFFFFFF0u);  // the low half wraps between the two
    FileTime later = MakeFileTime(0x100000010ull);
    EXPECT_EQ(CompareFileTimeEx(earlier, later), 0x20);
    EXPECT_EQ(CompareFileTimeEx(later, earlier), -0x20);
    EXPECT_DOUBLE_EQ(MemoryUsage::ByteToMb(1048576), 1.0);
    EXPECT_DOUBLE_EQ(MemoryUsage::ByteToKb(1536), 1.5);
}

TEST(SystemTimesTest, KernelTimeIncludesIdleAsOnTheHomeSystem)
{
    std::uint64_t idle = 0, kernel = 0, user = 0;
    // Idle is idle plus iowait (307 ticks), kernel adds system, irq, softirq and steal to that
    // (333), and user is user plus nice (15). The two guest columns, 99 and 99, stay out because
    // Linux already counts guest time in user and nice.
    ASSERT_TRUE(ParseSystemTimes("cpu  10 5 20 300 7 1 2 3 99 99\n", 100, &idle, &kernel, &user));
    EXPECT_EQ(idle, (300u + 7u) * 100000u);
    EXPECT_EQ(kernel, (20u + 1u + 2u + 3u + 300u + 7u) * 100000u);
    EXPECT_EQ(user, (10u + 5u) * 100000u);
    ASSERT_TRUE(ParseSystemTimes("cpu  99999999999999999999 0 0 0\n", 100, &idle, &kernel, &user));
    EXPECT_EQ(user, UINT64_MAX);  // clamped, not wrapped
    for (const char* bad : {"", "cpu0 1 2 3 4\n", "cpu  1 2\n", "intr 5\ncpu  1 2 3 4\n"})
        EXPECT_FALSE(ParseSystemTimes(bad, 100, &idle, &kernel, &user)) << bad;
    EXPECT_FALSE(ParseSystemTimes("cpu  1 2 3 4\n", 0, &idle, &kernel, &user));
}

TEST(ProcessorUsageTest, LoadBetweenTwoSnapshots)
{
    test::FixtureTree tree("cpu_load");
    wmi::ScopedRoot root(tree.Root());
    std::uint64_t big = 5000000000ull;  // tick counts above 2^32
    // Must be written before the object is built: the constructor takes the first sample, and the
    // first call then compares two equal readings.
    tree.Write("proc/stat", Stat(big, big, big));
    ProcessorUsageWinImpl usage;
    EXPECT_EQ(usage.GetUsagePercent(), 0u);  // no time passed

    // User grew by 30, system by 10, idle by 50 and iowait by 10. Iowait counts as idle, which
    // leaves 40 busy.
    tree.Write("proc/stat", Stat(big + 30, big + 10, big + 50, 10));  // 40 busy of 100
    EXPECT_EQ(usage.GetUsagePercent(), 40u);
    EXPECT_EQ(usage.processor_usage_percent(), 40u);

    tree.Write("proc/stat", Stat(big + 30, big + 10, big + 150, 10));  // only idle passed
    EXPECT_EQ(usage.GetUsagePercent(), 0u);

    // User grew by 60, system by 20 and idle by 10: 80 / 90 is 88.9 percent, and the fraction is
    // dropped, not rounded.
    tree.Write("proc/stat", Stat(big + 90, big + 30, big + 160, 10));  // 80 busy of 90
    EXPECT_EQ(usage.GetUsagePercent(), 88u);

    // A failed reading repeats the previous sample: no time passed, so 0,
    // not the 88 before; the next reading measures from the last good one.
    tree.Write("proc/stat", "garbage");
    EXPECT_EQ(usage.GetUsagePercent(), 0u);
    // Against the reading before the garbage, user went from 90 to 150, system from 30 to 40 and
    // idle from 160 to 190.
    tree.Write("proc/stat", Stat(big + 150, big + 40, big + 190, 10));  // 70 busy of 100
    EXPECT_EQ(usage.GetUsagePercent(), 70u);

    // Counters that went backwards give 0, neither the 70 before nor a
    // figure clamped to 100; the reset reading is the next one's base.
    tree.Write("proc/stat", Stat(1, 1, 1));
    EXPECT_EQ(usage.GetUsagePercent(), 0u);
    tree.Write("proc/stat", Stat(31, 11, 51, 10));  // 40 busy of 100
    EXPECT_EQ(usage.GetUsagePercent(), 40u);

    usage.set_processor_usage_percent(77);
    EXPECT_EQ(usage.processor_usage_percent(), 77u);
}

TEST(ProcessorUsageTest, WithoutAFirstReadingTheLoadCoversTheTimeSinceStart)
{
    test::FixtureTree tree("cpu_late");
    wmi::ScopedRoot root(tree.Root());
    // Built before the file exists, so the base stays at zero and the first reading counts in
    // full: 50 busy ticks of 100.
    ProcessorUsageWinImpl usage;  // no stat file yet
    tree.Write("proc/stat", Stat(25, 25, 50));
    EXPECT_EQ(usage.GetUsagePercent(), 50u);
}

TEST(SystemTimesTest, TimesAreReportedInHundredNanosecondUnits)
{
    test::FixtureTree tree("cpu_times");
    wmi::ScopedRoot root(tree.Root());
    tree.Write("proc/stat", Stat(5000000000ull, 3, 7, 1));
    FileTime idle, kernel, user;
    ASSERT_TRUE(GetSystemTimes(&idle, &kernel, &user));
    EXPECT_EQ(FileTimeValue(user), TicksToTime(5000000000ull));
    EXPECT_EQ(FileTimeValue(idle), TicksToTime(8));
    EXPECT_EQ(FileTimeValue(kernel), TicksToTime(11));
}

class MemoryUsageTest : public ::testing::Test {
protected:
    MemoryUsageTest() : tree_("memory"), root_(tree_.Root()) {}

    // Declared before root_, which is built from its path; the reverse order of destruction then
    // drops the root before the tree.
    test::FixtureTree tree_;
    wmi::ScopedRoot root_;
};

TEST_F(MemoryUsageTest, LoadComesFromMeminfo)
{
    MemoryUsageWinImpl usage;
    EXPECT_EQ(usage.GetPhysicalMemoryUsagePercent(), 0u);  // nothing read yet
    // Available memory decides, not free memory: 6,000,000 of 8,000,000 kB in use is 75 percent,
    // where MemFree would give 99. The virtual figures add swap to both the total and the
    // available part.
    tree_.Write("proc/meminfo",
                "MemTotal: 8000000 kB\nMemFree: 1000 kB\nMemAvailable: 2000000 kB\n"
                "SwapTotal: 2000000 kB\nSwapFree: 0 kB\n");
    EXPECT_EQ(usage.GetPhysicalMemoryUsagePercent(), 75u);
    EXPECT_EQ(usage.GetVirtualMemoryUsagePercent(), 80u);  // 8 of 10 GB committed
    EXPECT_DOUBLE_EQ(usage.GetTotalPhysicalMemorySize(), 8000000.0 * 1024);
    EXPECT_DOUBLE_EQ(usage.GetAvailablePhysicalMemorySize(), 2000000.0 * 1024);
    EXPECT_DOUBLE_EQ(usage.GetVirtualMemorySize(), 10000000.0 * 1024);

    // Old kernels without MemAvailable: free + buffers + cached.
    tree_.Write("proc/meminfo", "MemTotal: 1000 kB\nMemFree: 100 kB\nBuffers: 50 kB\nCached: 350 kB\n");
    EXPECT_EQ(usage.GetPhysicalMemoryUsagePercent(), 50u);

    // A failed query keeps the previous figures.
    tree_.Write("proc/meminfo", "MemTotal: 0 kB\n");
    // A total of zero counts as a failed reading, which also keeps it out of the percentage
    // division.
    EXPECT_EQ(usage.GetPhysicalMemoryUsagePercent(), 50u);
    EXPECT_DOUBLE_EQ(usage.GetTotalPhysicalMemorySize(), 1000.0 * 1024);
}

TEST(DiskUsageTest, UsedIsAlwaysTheRestOfFree)
{
    DiskUsageWinImpl disk;
    int free = disk.GetDiskFreeSpacePercentage();
    EXPECT_GE(free, 0);
    EXPECT_LE(free, 100);
    EXPECT_EQ(disk.GetDiskUsageSpacePercentage() + disk.GetDiskFreeSpacePercentage(), 100);
}

TEST(ResourceMonitorThreadTest, EmitsAtOnceAndEndsSoonAfterTheExitFlag)
{
    ResourceMonitorThread monitor;
    EXPECT_STREQ(monitor.metaObject()->className(), "velqo::ResourceMonitorThread");
    EXPECT_EQ(monitor.GetInterval(), 1);
    EXPECT_FALSE(monitor.GetExit());
    ASSERT_NE(monitor.GetProcessorUsageObject(), nullptr);
    ASSERT_NE(monitor.GetMemoryUsageObject(), nullptr);
    // The spies are attached before start(), since the first pair is emitted at once and could
    // otherwise be missed.
    QSignalSpy processor(&monitor, &ResourceMonitorThread::ProcessorUsagePercent);
    QSignalSpy memory(&monitor, &ResourceMonitorThread::PhysicalMemoryUsagePercent);
    monitor.SetInterval(1);
    QElapsedTimer clock;
    clock.start();
    monitor.start();
    ASSERT_TRUE(memory.wait(900));  // the first pair does not wait for an interval
    ASSERT_EQ(processor.count(), 1);
    EXPECT_LT(clock.elapsed(), 900);
    EXPECT_GE(processor.at(0).at(0).toInt(), 0);
    EXPECT_LE(memory.at(0).at(0).toInt(), 100);

    clock.restart();
    monitor.SetExit(true);
    EXPECT_TRUE(monitor.GetExit());
    // The thread has to notice the flag during its pause and leave without a second pair, which
    // the count below confirms.
    ASSERT_TRUE(monitor.wait(1500));
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_EQ(processor.count(), 1);
}

TEST(ResourceMonitorThreadTest, DestroyingARunningMonitorStopsIt)
{
    QElapsedTimer clock;
    {
        auto* monitor = new ResourceMonitorThread;
        // With an interval of 5, a destructor that sat out the pause would miss the one-second
        // bound below. It still has to wait for run() to end, because Qt aborts the program when a
        // running QThread is destroyed.
        monitor->SetInterval(5);
        QSignalSpy memory(monitor, &ResourceMonitorThread::PhysicalMemoryUsagePercent);
        monitor->start();
        ASSERT_TRUE(memory.wait(2000));
        clock.start();
        delete monitor;
    }
    EXPECT_LT(clock.elapsed(), 1000);
}

}  // namespace
}  // namespace velqo
