// The inventory report after a login: the request assembled from an
// inventory (a fixed machine, and this one), sent to devserver as written,
// the heartbeat asked for first, one run at a time, nothing sent when the
// inventory cannot be read.

#include "mirolan/session/computer_summary.h"
#include "mirolan/session/device_test_result_source.h"
#include "mirolan/session/get_system_info_thread.h"
#include "mirolan/session/user_manager.h"

#include "tests/mirolan/backend/backend_test_support.h"

#include "hostprobe/computer.h"
#include "libcomms/role_type.h"
#include "libcomms/struct_json_writer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <glog/logging.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <typeindex>

namespace velqo::test {
namespace {

// Holds a reading inventory until the test lets it go.
class Gate {
public:
    // Called on the reading thread. It announces its arrival and then blocks until Open(); waiting
    // releases the mutex, so Open() can take it. If the gate is open already it returns at once.
    void Enter()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        entered_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
    }
    bool WaitEntered()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // The limit turns a reader that does not arrive into a failed test instead of a hang.
        return changed_.wait_for(lock, std::chrono::seconds(10), [this] { return entered_; });
    }
    void Open()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The flag stays set, so a gate serves for one hold; later readers pass straight through.
        open_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    // Both flags are read and written under mutex_.
    bool entered_ = false;
    bool open_ = false;
};

// A machine whose inventory the test writes.
struct FakeMachine {
    bool connects = true;
    // Shared between copies of the machine, so the test can open the gate that a copy inside the
    // thread is waiting at. Null means no holding.
    std::shared_ptr<Gate> gate;
    // One vector per element type, held without its type. Copying a machine copies the pointers,
    // so the copies share the vectors that exist at that time, and a change through one shows in
    // the other.
    std::map<std::type_index, std::shared_ptr<void>> lists;

    // Gives the machine's list of T, creating it empty on first use. An inventory part that a test
    // did not write therefore reads as an empty list, not as an error.
    template <typename T>
    std::vector<T>& List()
    {
        std::shared_ptr<void>& slot = lists[std::type_index(typeid(T))];
        if (!slot)
            slot = std::make_shared<std::vector<T>>();
        // The slot is keyed by T and filled in this function alone, so what it points to is a
        // vector of T.
        return *std::static_pointer_cast<std::vector<T>>(slot);
    }
};

class FakeComputer : public os::Computer {
public:
    explicit FakeComputer(FakeMachine machine) : machine_(std::move(machine)) {}

    bool Initialize() override
    {
        // The gate comes before the answer, so a held run has not read any list yet.
        if (machine_.gate)
            machine_.gate->Enter();
        return machine_.connects;
    }
// Defines one overriding read operation per entry of the two lists below. Each appends the
// machine's elements of its type and keeps what the vector already held.
#define VELQO_FAKE_OPERATION(operation, Element)                     \
    void operation(std::vector<Element>& out) override               \
    {                                                                \
        const std::vector<Element>& list = machine_.List<Element>(); \
        out.insert(out.end(), list.begin(), list.end());             \
    }
    VELQO_OS_HARDWARE_OPERATIONS(VELQO_FAKE_OPERATION)
    VELQO_OS_SOFTWARE_OPERATIONS(VELQO_FAKE_OPERATION)
#undef VELQO_FAKE_OPERATION

private:
    FakeMachine machine_;
};

class FakeFactory : public os::ComputerFactory {
public:
    explicit FakeFactory(FakeMachine machine) : machine_(std::move(machine)) {}
    // Each computer gets a copy of the machine, which still shares its gate and lists.
    os::Computer* CreateInstance() override { return new FakeComputer(machine_); }

private:
    FakeMachine machine_;
};

class FixedResult : public DeviceTestResultSource {
public:
    FixedResult(bool stored, bool playout, bool microphone, bool camera)
        : stored_(stored), playout_(playout), microphone_(microphone), camera_(camera)
    {
    }
    // The three values are filled in even when the answer is false, so a caller that ignored the
    // answer would be noticed: the case "none stored" below passes three true values and expects
    // empty verdicts.
    bool LoadTestResult(bool& playout, bool& microphone, bool& camera) override
    {
        playout = playout_;
        microphone = microphone_;
        camera = camera_;
        return stored_;
    }

private:
    bool stored_, playout_, microphone_, camera_;
};

// A desktop: two disks, no battery, no optical drive, an 8 GiB and a 4 GiB
// module, two adapters of which one has two addresses; a third addressing
// belongs to an adapter the inventory left out (virtual).
FakeMachine Desktop()
{
    FakeMachine machine;
    os::ComputerSystemProduct product;
    product.Vendor = L"Velqo Labs";
    product.Version = L"1.0";
    machine.List<os::ComputerSystemProduct>() = {product};
    os::ComputerSystem system;
    system.Manufacturer = L"Velqo Labs";
    machine.List<os::ComputerSystem>() = {system};
    os::OperatingSystem os;
    os.Caption = L"Debian GNU/Linux 12 (bookworm)";
    os.Version = L"6.1.0";
    os.CSName = L"教室-pc";
    os.InstallDate = L"20240101120000.000000+480";
    os.LastBootUpTime = L"20240601080000.000000+480";
    os.OSLanguage = 2052;
    os.OSArchitecture = L"64 位";
    machine.List<os::OperatingSystem>() = {os};
    os::Processor processor;
    processor.Name = L"Intel(R) Core(TM) i5-8400";
    // Two equal entries are not merged; the report names the processor twice.
    machine.List<os::Processor>() = {processor, processor};
    os::Baseboard board;
    board.Manufacturer = L"Velqo Labs";
    board.Product = L"SB-14";
    machine.List<os::Baseboard>() = {board};
    // The report uses CapacityMB. The summary test further down sets CapacityGB itself.
    os::PhysicalMemory eight, four;
    eight.Manufacturer = L"Kingston";
    eight.PartNumber = L"KVR16N11/";
    eight.CapacityMB = 8192;
    four.Manufacturer = L"Samsung";
    four.PartNumber = L"M471B5173QH0";
    four.CapacityMB = 4096;
    machine.List<os::PhysicalMemory>() = {eight, four};
    os::DiskDrive ssd, hdd;
    ssd.Caption = L"Samsung SSD 860";
    ssd.SerialNumber = L"S3Z9NB0K";
    hdd.Caption = L"WDC WD10EZEX";
    hdd.SerialNumber = L"WD-WCC6Y";
    machine.List<os::DiskDrive>() = {ssd, hdd};
    os::VideoController card;
    card.Caption = L"Intel UHD Graphics 630";
    machine.List<os::VideoController>() = {card};
    os::DesktopMonitor monitor;
    monitor.Caption = L"DELL U2419H";
    machine.List<os::DesktopMonitor>() = {monitor};
    os::SoundDevice sound;
    sound.Caption = L"HDA Intel PCH";
    machine.List<os::SoundDevice>() = {sound};
    os::NetworkAdapter wired, wireless;
    wired.Caption = L"e1000e";
    // An adapter and its addressing belong together when this text, read as a number, equals Index
    // below: "2" goes with 2, "3" with 3, and 9 has no adapter.
    wired.DeviceID = L"2";
    wired.MACAddress = L"00:1A:2B:3C:4D:5E";
    wireless.Caption = L"iwlwifi";
    wireless.DeviceID = L"3";
    wireless.MACAddress = L"00:1A:2B:3C:4D:5F";
    machine.List<os::NetworkAdapter>() = {wired, wireless};
    os::NetworkAdapterConfiguration wired_addressing, wireless_addressing, virtual_addressing;
    wired_addressing.Index = 2;
    wired_addressing.IPAddress = {L"192.168.1.5", L"fe80::21a:2bff:fe3c:4d5e"};
    wireless_addressing.Index = 3;
    wireless_addressing.IPAddress = {L"10.0.0.7"};
    virtual_addressing.Index = 9;
    virtual_addressing.IPAddress = {L"172.17.0.1"};
    // The order is deliberately not that of the adapters. The report nevertheless lists the wired
    // addresses first, so it follows the adapters and looks up the addressing for each.
    machine.List<os::NetworkAdapterConfiguration>() = {virtual_addressing, wireless_addressing,
                                                       wired_addressing};
    return machine;
}

// The expected report, compared byte for byte, so key order and the lack of spaces count. The
// adjacent literals join into one line. Vendor and version are joined with a space, while board,
// memory and disk texts are joined without one. The system's caption serves both operationSystem
// and systemVersion; its Version, 6.1.0, does not appear. The token is a placeholder that the
// sending test swaps for the real one.
const char kDesktopReport[] =
    u8R"({"token":"tok","computerModel":"Velqo Labs 1.0|","operationSystem":"Debian GNU/Linux 12 (bookworm)|",)"
    u8R"("processor":"Intel(R) Core(TM) i5-8400|Intel(R) Core(TM) i5-8400|","motherboard":"Velqo LabsSB-14|",)"
    u8R"("ram":"KingstonKVR16N11/8192MB|SamsungM471B5173QH04096MB|",)"
    u8R"("hardDisk":"Samsung SSD 860S3Z9NB0K|WDC WD10EZEXWD-WCC6Y|","graphicsCard":"Intel UHD Graphics 630|",)"
    u8R"("monitor":"DELL U2419H|","opticalDrive":"","soundCard":"HDA Intel PCH|","networkCard":"e1000e|iwlwifi|",)"
    u8R"("battery":"","systemVersion":"Debian GNU/Linux 12 (bookworm)|","computerName":"教室-pc|",)"
    u8R"("systemInstallationDate":"20240101120000.000000+480|","systemStartupTime":"20240601080000.000000+480|",)"
    u8R"("manufacturer":"Velqo Labs|","systemLanguage":"2052|","systemStructure":"64 位|",)"
    u8R"("ipAddress":"192.168.1.5|fe80::21a:2bff:fe3c:4d5e|10.0.0.7|",)"
    u8R"("macAddress":"00:1A:2B:3C:4D:5E|00:1A:2B:3C:4D:5F|","microphoneEquipment":"not",)"
    u8R"("speakerEquipment":"ok","cameraEquipment":"ok","tabletDevice":"none"})";

std::string Report(FakeMachine machine, DeviceTestResultSource& result, const std::string& token = "tok")
{
    // The whole path from inventory to text runs here on the calling thread, with no server
    // involved.
    FakeComputer computer(std::move(machine));
    return StructJsonWriter().Write(GetSystemInfoThread::BuildRequest(computer, token, result));
}

TEST(SystemInfoReport, ADesktopGivesOnePipeEndedPartPerEntryAndNothingForWhatItLacks)
{
    // The order is stored, playout, microphone, camera, which gives the "ok", "not" and "ok" for
    // speaker, microphone and camera in the expected text.
    FixedResult result(true, true, false, true);
    EXPECT_EQ(Report(Desktop(), result), kDesktopReport);
}

TEST(SystemInfoReport, MemoryIsWrittenInTheGeneralFormatOfMegabytes)
{
    // Six significant digits are kept: 1048576 becomes 1.04858e+06, whereas 8192 and 512.5 fit and
    // are written plainly. A capacity of 0 is still written, not left out.
    const struct {
        double megabytes;
        const char* ram;
    } cases[] = {
        {8192, "AB8192MB|"},           {4096, "AB4096MB|"}, {512.5, "AB512.5MB|"},
        {1048576, "AB1.04858e+06MB|"}, {0, "AB0MB|"},
    };
    FixedResult absent(false, false, false, false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.megabytes);
        FakeMachine machine;
        os::PhysicalMemory module;
        module.Manufacturer = L"A";
        module.PartNumber = L"B";
        module.CapacityMB = c.megabytes;
        machine.List<os::PhysicalMemory>() = {module};
        FakeComputer computer(machine);
        EXPECT_EQ(GetSystemInfoThread::BuildRequest(computer, "", absent).ram, c.ram);
    }
}

TEST(SystemInfoReport, TheStoredDeviceTestGivesTheThreeVerdictsAndTheTabletIsAlwaysNone)
{
    const struct {
        const char* name;
        FixedResult result;
        const char* speaker;
        const char* microphone;
        const char* camera;
    } cases[] = {
        {"none stored", {false, true, true, true}, "", "", ""},
        {"all passed", {true, true, true, true}, "ok", "ok", "ok"},
        {"all failed", {true, false, false, false}, "not", "not", "not"},
        {"microphone only", {true, false, true, false}, "not", "ok", "not"},
    };
    // Each case is copied because the table is const and BuildRequest() takes the result source by
    // non-const reference.
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        // A machine with no lists at all; this is why battery and ipAddress are expected empty
        // below.
        FakeComputer computer(FakeMachine{});
        const SaveDeviceInfoRequest request = GetSystemInfoThread::BuildRequest(computer, "", c.result);
        EXPECT_EQ(request.speakerEquipment, c.speaker);
        EXPECT_EQ(request.microphoneEquipment, c.microphone);
        EXPECT_EQ(request.cameraEquipment, c.camera);
        EXPECT_EQ(request.tabletDevice, "none");
        EXPECT_EQ(request.battery, "");
        EXPECT_EQ(request.ipAddress, "");
    }
}

// Collects the glog lines written while it exists.
class LogLines : public google::LogSink {
public:
    // The object is registered for its whole lifetime, so it has to be created before the code
    // whose lines are wanted.
    LogLines() { google::AddLogSink(this); }
    ~LogLines() override { google::RemoveLogSink(this); }
    // Runs on whichever thread logs, including the report thread, hence the mutex.
    void send(google::LogSeverity severity, const char*, const char*, int, const struct ::tm*,
              const char* message, size_t length) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The message is not zero-terminated, so its length has to be used. A stored line looks
        // like "ERROR: text".
        lines_.push_back(std::string(google::GetLogSeverityName(severity)) + ": " +
                         std::string(message, length));
    }
    std::vector<std::string> Lines() const
    {
        // A copy is returned, so the caller can search it while other threads go on logging.
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

LoginResponse Successful()
{
    LoginResponse reply;
    reply.hasError = false;
    return reply;
}

// Installs a fixed device test result for the run of each test. The source is a member of the
// fixture, so it is uninstalled in TearDown(), before the member goes away.
class InventoryRunTest : public BackendTest {
protected:
    void SetUp() override { DeviceTestResultSource::Install(&result_); }
    void TearDown() override
    {
        DeviceTestResultSource::Install(nullptr);
        BackendTest::TearDown();
    }

    // A thread reading machine; counts the inventories it makes.
    std::unique_ptr<GetSystemInfoThread> ThreadOver(FakeMachine machine)
    {
        // The function captures the fixture, so a thread made here must have finished before the
        // test ends; the tests wait for it.
        return std::make_unique<GetSystemInfoThread>([this, machine] {
            ++factories_;
            return std::make_unique<FakeFactory>(machine);
        });
    }

    // These are the verdicts that kDesktopReport expects.
    FixedResult result_{true, true, false, true};
    // Atomic because the count is raised from the function handed to the thread and read by the
    // test.
    std::atomic<int> factories_{0};
};

TEST_F(InventoryRunTest, ALoginStartsTheHeartbeatAndSendsTheReportAsWritten)
{
    LogInAs(kRoleTeacher);
    const std::string token = UserManager::GetInstance()->GetToken();
    // Earlier submissions may still be listed, so the tests compare with the count from before
    // instead of with 1.
    const std::size_t before = Submissions("device_info").size();
    // The spy counts from its creation on, so it has to exist before the login reply is delivered.
    QSignalSpy heartbeat_starts(UserManager::GetInstance(), &UserManager::SigStartHeartBeat);
    LogLines log;
    auto thread = ThreadOver(Desktop());
    thread->OnLoginResponse(Successful());
    // Checked before the wait: the heartbeat has been asked for by the time OnLoginResponse()
    // returns and does not depend on the report finishing.
    EXPECT_EQ(heartbeat_starts.size(), 1);
    ASSERT_TRUE(thread->wait(30000));

    std::string expected = kDesktopReport;
    // The quotes are part of the search, so the five characters "tok" match the value and not the
    // key "token".
    expected.replace(expected.find("\"tok\""), 5, "\"" + token + "\"");
    const std::vector<std::string> sent = Submissions("device_info");
    ASSERT_EQ(sent.size(), before + 1);
    EXPECT_EQ(sent.back(), expected);
    // The log has the request with its token masked.
    std::string logged = kDesktopReport;
    logged.replace(logged.find("\"tok\""), 5, "\"***\"");
    const std::vector<std::string> lines = log.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "INFO: RequestSaveDeviceInfo() request: " + logged),
              lines.end());
    // An empty token would be found at position 0 of every line, and the loop below would fail for
    // the wrong reason.
    ASSERT_FALSE(token.empty());
    // The masked request was found above; this makes sure that no other line gives the token away
    // either.
    for (const std::string& line : lines)
        EXPECT_EQ(line.find(token), std::string::npos) << line;
    EXPECT_EQ(factories_, 1);
    EXPECT_EQ(thread->SuccessfulLogins(), 1);
}

TEST_F(InventoryRunTest, AnInventoryThatCannotConnectSendsNothingButTheHeartbeatStillStarts)
{
    LogInAs(kRoleStudent);
    const std::size_t before = Submissions("device_info").size();
    QSignalSpy heartbeat_starts(UserManager::GetInstance(), &UserManager::SigStartHeartBeat);
    LogLines log;
    FakeMachine machine = Desktop();
    // Initialize() will answer false although the lists are full, so nothing but the failed
    // connection can be the reason that no report goes out.
    machine.connects = false;
    auto thread = ThreadOver(machine);
    thread->OnLoginResponse(Successful());
    ASSERT_TRUE(thread->wait(30000));
    EXPECT_EQ(heartbeat_starts.size(), 1);
    EXPECT_EQ(Submissions("device_info").size(), before);
    const std::vector<std::string> lines = log.Lines();
    EXPECT_NE(
        std::find(lines.begin(), lines.end(), "ERROR: GetSystemInfoThread::run() proxy->Initialize() failed"),
        lines.end());
}

TEST_F(InventoryRunTest, ALoginReplyWithAnErrorStartsNeitherHeartbeatNorReport)
{
    QSignalSpy heartbeat_starts(UserManager::GetInstance(), &UserManager::SigStartHeartBeat);
    auto thread = ThreadOver(Desktop());
    LoginResponse failed;
    failed.hasError = true;
    failed.code = 117;
    thread->OnLoginResponse(failed);
    EXPECT_FALSE(thread->isRunning());
    // For a thread that was not started this returns at once. Had one been started after all, the
    // counts below would be read after it ended.
    thread->wait();
    EXPECT_EQ(factories_, 0);
    EXPECT_EQ(heartbeat_starts.size(), 0);
    EXPECT_EQ(thread->SuccessfulLogins(), 0);
}

TEST_F(InventoryRunTest, ASecondLoginWhileTheReportRunsStartsNoSecondRun)
{
    LogInAs(kRoleTeacher);
    const std::size_t before = Submissions("device_info").size();
    QSignalSpy heartbeat_starts(UserManager::GetInstance(), &UserManager::SigStartHeartBeat);
    FakeMachine machine = Desktop();
    // Keeps the first run inside Initialize() while the second login arrives; without it the first
    // run could be over by then and a second would be legitimate.
    machine.gate = std::make_shared<Gate>();
    auto thread = ThreadOver(machine);
    thread->OnLoginResponse(Successful());
    // Both logins must not come before the run has begun, so the test waits until the thread is at
    // the gate.
    ASSERT_TRUE(machine.gate->WaitEntered());
    thread->OnLoginResponse(Successful());
    // Opened after the second login, so the two are certain to overlap. The thread's copy of the
    // machine shares this gate.
    machine.gate->Open();
    ASSERT_TRUE(thread->wait(30000));
    // One inventory and one report for two logins, while the heartbeat request and the login count
    // below go up with each.
    EXPECT_EQ(factories_, 1);
    EXPECT_EQ(Submissions("device_info").size(), before + 1);
    EXPECT_EQ(heartbeat_starts.size(), 2);
    EXPECT_EQ(thread->SuccessfulLogins(), 2);
}

TEST_F(InventoryRunTest, ThisMachinesReportHasEveryKeyInOrder)
{
    // Replaces the fixture's source, so the three device verdicts at the end are expected to be
    // empty.
    DeviceTestResultSource::Install(nullptr);  // no stored result
    LogInAs(kRoleTeacher);
    const std::size_t before = Submissions("device_info").size();
    // Built without a factory of the test's own, so it reads the real machine; the wait below is
    // twice as long as in the other tests for that reason.
    GetSystemInfoThread thread;
    thread.OnLoginResponse(Successful());
    ASSERT_TRUE(thread.wait(60000));
    const std::vector<std::string> sent = Submissions("device_info");
    ASSERT_EQ(sent.size(), before + 1);

    // Text that is not valid JSON gives an empty object here, and the isString() checks below then
    // fail.
    const QJsonObject report = QJsonDocument::fromJson(QByteArray::fromStdString(sent.back())).object();
    SaveDeviceInfoRequest keys;
    std::vector<std::string> expected_order;
    // Meta() gives a tuple of pairs whose first part is the key; the comma fold appends the keys
    // from left to right, so the vector has the declared order.
    std::apply([&](const auto&... pair) { (expected_order.push_back(pair.first), ...); }, keys.Meta());
    ASSERT_EQ(expected_order.size(), 26u);
    std::size_t at = 0;
    for (const std::string& key : expected_order) {
        // Searching with the quotes and the colon finds a key and not the same word inside a value
        // or a longer key.
        const std::size_t found = sent.back().find("\"" + key + "\":");
        ASSERT_NE(found, std::string::npos) << key;
        // The first key also passes with at still 0, because the opening brace puts it at position
        // 1 or later.
        EXPECT_GT(found, at) << key;
        at = found;
        EXPECT_TRUE(report.value(QString::fromStdString(key)).isString()) << key;
    }
    EXPECT_EQ(report.value("token").toString().toStdString(), UserManager::GetInstance()->GetToken());
    // Both keys carry the same system caption. Their content depends on the machine, so they are
    // compared with each other and not with a fixed text.
    EXPECT_EQ(report.value("operationSystem"), report.value("systemVersion"));
    EXPECT_TRUE(report.value("operationSystem").toString().endsWith("|"));
    EXPECT_EQ(report.value("tabletDevice").toString(), "none");
    for (const char* key : {"speakerEquipment", "microphoneEquipment", "cameraEquipment"})
        EXPECT_EQ(report.value(key).toString(), "") << key;
}

// What technical support is shown of a machine: the first IPv4 address of
// an adapter on hardware (else of any adapter) with its connection, the
// system, the first processor, the installed memory (else what the system
// counts) and the board (else the computer's model).
TEST(ComputerSummaryOf, TakesTheAddressOnHardwareTheInstalledMemoryAndTheBoard)
{
    // Adds to the desktop what the summary needs beyond the report. It builds the machine anew on
    // each call, since the cases change the lists in place.
    auto desktop = [] {
        FakeMachine machine = Desktop();
        for (os::NetworkAdapter& adapter : machine.List<os::NetworkAdapter>())
            adapter.PhysicalAdapter = true;
        machine.List<os::NetworkAdapter>()[0].NetConnectionID = L"eth0";
        machine.List<os::NetworkAdapter>()[1].NetConnectionID = L"wlan0";
        // In this list 0 is the virtual addressing, 1 the wireless one and 2 the wired one.
        auto& addressing = machine.List<os::NetworkAdapterConfiguration>();
        addressing[0].Description = L"veth";
        addressing[1].Description = L"iwlwifi";
        addressing[2].Description = L"e1000e";
        // The two modules add up to the "12G" expected below.
        machine.List<os::PhysicalMemory>()[0].CapacityGB = 8;
        machine.List<os::PhysicalMemory>()[1].CapacityGB = 4;
        return machine;
    };
    const struct {
        const char* name;
        std::function<void(FakeMachine&)> change;
        ComputerSummary expected;
    } cases[] = {
        {"desktop",
         [](FakeMachine&) {},
         {"10.0.0.7", "wlan0 (iwlwifi)", QStringLiteral("Debian GNU/Linux 12 (bookworm) 64 位"),
          "Intel(R) Core(TM) i5-8400", "12G", "Velqo Labs SB-14"}},
        {"the wireless gone: IPv6 alone is passed over",
         [](FakeMachine& m) {
             // With the wireless addresses gone the wired adapter is next; fe80::1 is skipped and
             // its second address is taken.
             m.List<os::NetworkAdapterConfiguration>()[1].IPAddress.clear();
             m.List<os::NetworkAdapterConfiguration>()[2].IPAddress = {L"fe80::1", L"192.168.1.5"};
         },
         {"192.168.1.5", "eth0 (e1000e)", QStringLiteral("Debian GNU/Linux 12 (bookworm) 64 位"),
          "Intel(R) Core(TM) i5-8400", "12G", "Velqo Labs SB-14"}},
        {"no adapter on hardware, no memory modules, no board",
         [](FakeMachine& m) {
             // With no adapter on hardware the first addressing wins, 172.17.0.1. No adapter
             // belongs to it, so the connection is its description alone.
             for (os::NetworkAdapter& adapter : m.List<os::NetworkAdapter>())
                 adapter.PhysicalAdapter = false;
             m.List<os::PhysicalMemory>().clear();
             // A count of bytes as text: 16694722560 divided by 1073741824 is about 15.55, just
             // under it, and is shown as "15.5G".
             m.List<os::ComputerSystem>()[0].TotalPhysicalMemory = L"16694722560";
             m.List<os::Baseboard>().clear();
             // With no board the last field is made of the vendor and this name.
             m.List<os::ComputerSystemProduct>()[0].Name = L"KVM";
         },
         {"172.17.0.1", "veth", QStringLiteral("Debian GNU/Linux 12 (bookworm) 64 位"),
          "Intel(R) Core(TM) i5-8400", "15.5G", "Velqo Labs KVM"}},
        {"nothing known", [](FakeMachine& m) { m = FakeMachine(); }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeMachine machine = desktop();
        // The last case replaces the machine by an empty one and expects every field to be empty.
        c.change(machine);
        FakeComputer computer(machine);
        const ComputerSummary summary = ComputerSummary::Of(computer);
        EXPECT_EQ(summary.address, c.expected.address);
        EXPECT_EQ(summary.connection, c.expected.connection);
        EXPECT_EQ(summary.system, c.expected.system);
        EXPECT_EQ(summary.processor, c.expected.processor);
        EXPECT_EQ(summary.memory, c.expected.memory);
        EXPECT_EQ(summary.board, c.expected.board);
    }
}

TEST(ComputerSummaryOf, MemoryIsGibibytesWithATenthWhenNotWhole)
{
    // Rounding to a tenth comes before the test for a whole number: 15.96 becomes 16.0 and is
    // written "16G", and 1.04 becomes "1G", while 15.56 keeps its tenth as "15.6G".
    const std::pair<double, const char*> cases[] = {
        {16, "16G"}, {15.56, "15.6G"}, {15.96, "16G"}, {0.5, "0.5G"}, {1.04, "1G"}, {128, "128G"},
    };
    for (const auto& [gibibytes, text] : cases)
        EXPECT_EQ(ComputerSummary::MemoryText(gibibytes), QString::fromLatin1(text)) << gibibytes;
}

}  // namespace
}  // namespace velqo::test
