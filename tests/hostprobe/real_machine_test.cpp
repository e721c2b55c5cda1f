// This machine, as the client sees it. Containers lack much of /sys, so the
// test only asks that every call succeeds and stays quiet.
#include "hostprobe/computer_proxy.h"
#include "hostprobe/disk_usage.h"
#include "hostprobe/memory_usage.h"
#include "hostprobe/processor_usage.h"
#include "hostprobe/system_info.h"
#include "hostprobe/wmi_client_wrapper_factory.h"
#include "platform/wmi/debug_output.h"
#include "platform/wmi/linux_row_source.h"
#include "platform/wmi/row_source.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace velqo::os {
namespace {

TEST(RealMachineTest, TheClientsInventoryAndTheRoutinesRun)
{
    // Installed before the proxy exists, so that its queries read this machine and the capture is
    // in place before anything can report.
    wmi::ScopedRowSource installed(std::make_shared<wmi::LinuxRowSource>());
    wmi::ScopedRoot root("/");
    wmi::ScopedDebugOutputCapture debug;
    WmiClientWrapperExFactory factory;
    {
        // The proxy has its own block so that it is destroyed before the messages are checked; a
        // report from its teardown would fail the test too.
        ComputerProxy proxy(&factory);
        ASSERT_TRUE(proxy.Initialize());
// The two lists expand this once per entry, so an operation added to a list is run here without a
// change to the test. Record counts go unchecked, as a container may have none.
#define VELQO_TEST_CALL(operation, Element) \
    {                                       \
        std::vector<Element> records;       \
        proxy.operation(records);           \
    }
        VELQO_OS_HARDWARE_OPERATIONS(VELQO_TEST_CALL)
        VELQO_OS_SOFTWARE_OPERATIONS(VELQO_TEST_CALL)
#undef VELQO_TEST_CALL
        std::vector<OperatingSystem> systems;
        proxy.GetOperatingSystem(systems);
        EXPECT_EQ(systems.size(), 1u);
    }
    EXPECT_THAT(debug.Messages(), ::testing::IsEmpty());

    SystemInfo info;
    info.GetOperatingSystemName();
    std::int64_t a = 0, b = 0, c = 0;
    info.GetSystemCpuTimeInfo(a, b, c);
    EXPECT_GE(b, a);  // kernel time includes idle
    // Disk figures are added to what the arguments hold, so the CPU times must be cleared first.
    // The RAM call below overwrites instead.
    a = b = 0;
    info.GetSystemDiskInfo(a, b);
    EXPECT_LE(a, b);
    info.GetSystemRamInfo(a, b);
    EXPECT_LE(a, b);
    std::vector<std::wstring> serials;
    info.GetUDiskSerialNumber(serials);

    ProcessorUsageWinImpl processor;
    EXPECT_LE(processor.GetUsagePercent(), 100u);
    MemoryUsageWinImpl memory;
    EXPECT_LE(memory.GetPhysicalMemoryUsagePercent(), 100u);
    DiskUsageWinImpl disk;
    EXPECT_EQ(disk.GetDiskUsageSpacePercentage(), 100 - disk.GetDiskFreeSpacePercentage());
}

}  // namespace
}  // namespace velqo::os
