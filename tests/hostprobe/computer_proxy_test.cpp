/*
 * Checks that the proxy obtains one reader from a factory, passes calls on to it and deletes it at
 * the end. A recording reader stands behind the proxy: it notes the name of each call and appends
 * one empty record, so both the forwarding and the growth of the caller's list can be seen. The
 * factory counts creations and deletions and keeps a pointer to the reader it made last. Further
 * tests cover a missing reader or factory and the two static helpers, which need no reader.
 */
#include "hostprobe/computer_proxy.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velqo::os {
namespace {

// A reader that appends one marked record per call and counts its deletion.
class RecordingComputer : public Computer {
public:
    // The counter belongs to the caller and is written in the destructor, so it has to outlive the
    // reader. connects is what Initialize will return.
    explicit RecordingComputer(int* deletions, bool connects = true)
        : deletions_(deletions), connects_(connects)
    {
    }
    ~RecordingComputer() override { ++*deletions_; }

// Expanded once for each operation in the two lists below, so an operation added there is recorded
// here without further work. #operation turns the method's name into the text that the tests
// compare with.
#define VELQO_TEST_RECORD(operation, Element)          \
    void operation(std::vector<Element>& out) override \
    {                                                  \
        calls.push_back(#operation);                   \
        out.push_back(Element{});                      \
    }
    VELQO_OS_HARDWARE_OPERATIONS(VELQO_TEST_RECORD)
    VELQO_OS_SOFTWARE_OPERATIONS(VELQO_TEST_RECORD)
#undef VELQO_TEST_RECORD

    bool Initialize() override
    {
        calls.push_back("Initialize");
        return connects_;
    }

    std::vector<std::string> calls;

private:
    int* deletions_;
    bool connects_;
};

// The proxy owns the reader that last points to, so last may be used only while that proxy lives.
class CountingFactory : public ComputerFactory {
public:
    explicit CountingFactory(bool makes_reader = true) : makes_reader_(makes_reader) {}
    Computer* CreateInstance() override
    {
        ++creations;
        if (!makes_reader_)
            return nullptr;
        last = new RecordingComputer(&deletions);
        return last;
    }

    int creations = 0;
    int deletions = 0;
    RecordingComputer* last = nullptr;

private:
    bool makes_reader_;
};

TEST(ComputerProxyTest, ForwardsEveryOperationToTheReaderAndKeepsEarlierRecords)
{
    CountingFactory factory;
    ComputerProxy proxy(&factory);
    // The reader is made in the proxy's constructor, before Initialize is called.
    EXPECT_EQ(factory.creations, 1);
    EXPECT_TRUE(proxy.Initialize());

    std::vector<Battery> batteries(2);
    proxy.GetBattery(batteries);
    EXPECT_EQ(batteries.size(), 3u);

    std::vector<std::string> addresses{"10.0.0.1"};
    proxy.GetIPAddress(addresses);
    EXPECT_EQ(addresses.front(), "10.0.0.1");
    EXPECT_EQ(addresses.size(), 2u);

    // The same object is used through both of its interfaces, and the calls have to reach the same
    // reader.
    Computer& computer = proxy;
    Software& software = proxy;
    std::vector<SoftInfoItem> programs;
    software.GetProduct(programs);
    std::vector<USBHub> hubs;
    computer.GetUSBHub(hubs);
    std::vector<SystemDriver> drivers;
    proxy.GetSystemDriver(drivers);

    // ElementsAre wants exactly these calls in this order, so a doubled or additional call fails
    // too.
    EXPECT_THAT(factory.last->calls, ::testing::ElementsAre("Initialize", "GetBattery", "GetIPAddress",
                                                            "GetProduct", "GetUSBHub", "GetSystemDriver"));
}

TEST(ComputerProxyTest, DeletesItsReaderOnceAndLeavesTheFactoryToTheCaller)
{
    auto* factory = new CountingFactory;
    {
        ComputerProxy proxy(factory);
        EXPECT_EQ(factory->deletions, 0);
    }
    EXPECT_EQ(factory->deletions, 1);
    EXPECT_EQ(factory->creations, 1);
    delete factory;  // still alive after the proxy: the caller's to delete
}

TEST(ComputerProxyTest, ReportsTheReadersInitializeResult)
{
    int deletions = 0;
    class FailingFactory : public ComputerFactory {
    public:
        explicit FailingFactory(int* deletions) : deletions_(deletions) {}
        // The false makes the reader's Initialize fail; the proxy has to pass that on and still
        // delete the reader.
        Computer* CreateInstance() override { return new RecordingComputer(deletions_, false); }

    private:
        int* deletions_;
    } factory(&deletions);
    {
        ComputerProxy proxy(&factory);
        EXPECT_FALSE(proxy.Initialize());
    }
    EXPECT_EQ(deletions, 1);
}

// Covers a factory that returns null and a null factory. In both cases Initialize returns false
// and the lists keep their size, so a caller sees no new records instead of a crash.
TEST(ComputerProxyTest, WithoutAReaderInitializeFailsAndEveryCallIsSafe)
{
    CountingFactory factory(false);
    ComputerProxy proxy(&factory);
    EXPECT_FALSE(proxy.Initialize());
    std::vector<Processor> processors(1);
    proxy.GetProcessor(processors);
    EXPECT_EQ(processors.size(), 1u);
    std::vector<SoftInfoItem> programs(2);
    proxy.GetProduct(programs);
    EXPECT_EQ(programs.size(), 2u);

    ComputerProxy without_factory(nullptr);
    EXPECT_FALSE(without_factory.Initialize());
    std::vector<Share> shares;
    without_factory.GetShare(shares);
    EXPECT_TRUE(shares.empty());
}

TEST(ComputerProxyTest, BatteryNameIsTheFirstDeviceOrTheNoBatteryText)
{
    EXPECT_EQ(ComputerProxy::GetBatteryName({}), L"未检测到电池");
    std::vector<Battery> batteries(2);
    batteries[0].DeviceID = L"BAT0";
    batteries[1].DeviceID = L"BAT1";
    EXPECT_EQ(ComputerProxy::GetBatteryName(batteries), L"BAT0");
    // The text for no battery depends on the list being empty: a first battery without an id gives
    // an empty name, and the second is not tried.
    batteries[0].DeviceID.clear();
    EXPECT_EQ(ComputerProxy::GetBatteryName(batteries), L"");
}

TEST(ComputerProxyTest, PhysicalMemoryTotalIsTheSumOfGibibytes)
{
    EXPECT_DOUBLE_EQ(ComputerProxy::GetPhysicalMemoryTotalSize({}), 0.0);
    std::vector<PhysicalMemory> modules(2);
    modules[0].CapacityGB = 4.0;
    modules[1].CapacityGB = 4.0;
    EXPECT_DOUBLE_EQ(ComputerProxy::GetPhysicalMemoryTotalSize(modules), 8.0);
    // Fractions are kept: 4.0 + 0.5 gives 4.5.
    modules[1].CapacityGB = 0.5;
    EXPECT_DOUBLE_EQ(ComputerProxy::GetPhysicalMemoryTotalSize(modules), 4.5);
}

}  // namespace
}  // namespace velqo::os
