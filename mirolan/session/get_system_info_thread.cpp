/*
 * Reports the machine's hardware and system details to the server after a login that succeeded.
 * OnLoginResponse starts the heartbeat and then this thread; run opens the inventory, has
 * BuildRequest turn it into a request, logs a masked copy and sends the request itself.
 * BuildRequest works only on its arguments, so it can be given any inventory and test-result
 * source. GetInstance makes the shared object on first use and has the program's end wait for a
 * report still running.
 */
#include "mirolan/session/get_system_info_thread.h"

#include "libbedrock/log_mask.h"
#include "libbedrock/program_end.h"
#include "mirolan/backend/backend_server.h"
#include "mirolan/session/device_test_result_source.h"
#include "mirolan/session/user_manager.h"

#include "hostprobe/computer_proxy.h"
#include "hostprobe/wmi_client_wrapper_factory.h"
#include "libcomms/struct_json_writer.h"

#include <QCoreApplication>
#include <QDebug>
#include <QString>

#include <glog/logging.h>

#include <cwchar>
#include <vector>

namespace velqo {

namespace {

GetSystemInfoThread* g_instance = nullptr;

std::string Utf8(const std::wstring& text)
{
    return QString::fromStdWString(text).toStdString();
}

// Each entry's text followed by "|".
template <typename Record, typename Text>
std::string PerEntry(const std::vector<Record>& list, Text text)
{
    std::wstring joined;
    // An entry with blank text still adds its "|", so places are kept: "A", "" and "B" give
    // "A||B|". An empty list gives an empty string.
    for (const Record& record : list) {
        joined += text(record);
        joined += L'|';
    }
    return Utf8(joined);
}

// Megabytes as C's general format writes them: 8192 → "8192".
std::wstring GeneralFormat(double value)
{
    wchar_t text[64] = {};
    // %g keeps six significant digits, so 131072 is written in full but 1048576 comes out as
    // "1.04858e+06".
    std::swprintf(text, sizeof text / sizeof text[0], L"%g", value);
    return text;
}

// Every address of the adapters kept (the physical ones), each followed by
// "|"; an adapter's addressing shares its index.
std::string AdapterAddresses(const std::vector<os::NetworkAdapter>& adapters,
                             const std::vector<os::NetworkAdapterConfiguration>& configurations)
{
    std::wstring joined;
    for (const os::NetworkAdapter& adapter : adapters) {
        const std::wstring& id = adapter.DeviceID;
        // An adapter with DeviceID "7" takes the addresses of the configuration whose Index is 7,
        // IPv4 and IPv6 alike. One without addresses adds nothing, not even a "|", so these
        // entries do not line up one to one with the adapter captions or MAC addresses.
        for (const os::NetworkAdapterConfiguration& configuration : configurations) {
            if (id.empty() || std::to_wstring(configuration.Index) != id)
                continue;
            for (const std::wstring& address : configuration.IPAddress)
                joined += address + L'|';
        }
    }
    return Utf8(joined);
}

const char* Verdict(bool passed)
{
    return passed ? "ok" : "not";
}

}  // namespace

GetSystemInfoThread* GetSystemInfoThread::GetInstance()
{
    if (g_instance == nullptr) {
        // Never freed: a queued login reply may still be on its way at exit.
        g_instance = new GetSystemInfoThread;
        // A report under way finishes before the process's services go.
        ProgramEnd::Add(ProgramEnd::Stage::kReports, "system information", [](int budget_ms) {
            // wait() returns true at once when no report is running, and false if the budget runs
            // out first.
            return g_instance->wait(static_cast<unsigned long>(budget_ms));
        });
    }
    return g_instance;
}

GetSystemInfoThread::GetSystemInfoThread(FactoryMaker make_factory) : make_factory_(std::move(make_factory))
{
}

GetSystemInfoThread::~GetSystemInfoThread()
{
    // Qt does not allow a running QThread to be destroyed, so this blocks, with no time limit,
    // until run() has returned.
    wait();
}

// A reply with an error changes nothing: no count, no heartbeat, no report. Otherwise start()
// returns at once and the slow inventory reading happens in run(), so the thread that delivers the
// reply is not held up.
void GetSystemInfoThread::OnLoginResponse(LoginResponse response)
{
    if (response.hasError)
        return;
    ++successful_logins_;
    UserManager::GetInstance()->StartHeartBeat();
    // Does nothing while a report still runs.
    start();
}

void GetSystemInfoThread::run()
{
    // An empty make_factory_ selects the WMI factory. The proxy is given a raw pointer, so the
    // factory is declared before it and outlives it.
    std::unique_ptr<os::ComputerFactory> factory =
        make_factory_ ? make_factory_() : std::make_unique<os::WmiClientWrapperExFactory>();
    os::ComputerProxy proxy(factory.get());
    if (!proxy.Initialize()) {
        LOG(ERROR) << "GetSystemInfoThread::run() proxy->Initialize() failed";
        // Nothing is sent for this login; a later successful login starts a fresh attempt.
        return;
    }
    // The token is read only now, after the inventory has opened, so it is the one current at this
    // moment. The stored test result is also read on this thread.
    const SaveDeviceInfoRequest request =
        BuildRequest(proxy, UserManager::GetInstance()->GetToken(), *DeviceTestResultSource::Instance());
    // This text serves the logs alone. The send below takes the request itself, so masking does
    // not change what the server receives; anything logged here must use the masked copy.
    const std::string text = StructJsonWriter().Write(request);
    // The request carries the session token.
    const std::string logged = LogMask::Masked(text);
    LOG(INFO) << "RequestSaveDeviceInfo() request: " << logged;
    qDebug().noquote().nospace() << "RequestSaveDeviceInfo() request: " << QString::fromStdString(logged);
    // Blocks this thread only; the facade's callback takes the reply.
    BackendServer::GetInstance()->ReqSaveDeviceInfo(request, false);
}

// Fetches all the lists first and then writes each field from them. The outcome of the single
// reads is not checked: a list left empty simply gives an empty field, and the rest of the report
// still goes out.
SaveDeviceInfoRequest GetSystemInfoThread::BuildRequest(os::Computer& computer, const std::string& token,
                                                        DeviceTestResultSource& test_result)
{
    std::vector<os::ComputerSystemProduct> products;
    std::vector<os::ComputerSystem> systems;
    std::vector<os::OperatingSystem> oses;
    std::vector<os::Processor> processors;
    std::vector<os::Baseboard> boards;
    std::vector<os::PhysicalMemory> modules;
    std::vector<os::DiskDrive> disks;
    std::vector<os::VideoController> cards;
    std::vector<os::DesktopMonitor> monitors;
    std::vector<os::CDROMDrive> drives;
    std::vector<os::NetworkAdapter> adapters;
    std::vector<os::NetworkAdapterConfiguration> addressing;
    std::vector<os::SoundDevice> sounds;
    std::vector<os::Battery> batteries;
    computer.GetComputerSystemProduct(products);
    computer.GetComputerSystem(systems);
    computer.GetOperatingSystem(oses);
    computer.GetProcessor(processors);
    computer.GetBaseboard(boards);
    computer.GetPhysicalMemory(modules);
    computer.GetDiskDrive(disks);
    computer.GetVideoController(cards);
    computer.GetDesktopMonitor(monitors);
    computer.GetCDROMDrive(drives);
    computer.GetNetworkAdapter(adapters);
    computer.GetNetworkAdapterConfiguration(addressing);
    computer.GetSoundDevice(sounds);
    computer.GetBattery(batteries);

    // Generic, so it serves every record type that has a Caption.
    const auto caption = [](const auto& record) { return record.Caption; };
    SaveDeviceInfoRequest request;
    request.token = token;
    // Vendor and version are parted by a space, "A" and "B" giving "A B|"; the motherboard below
    // joins its two parts directly, giving "AB|".
    request.computerModel = PerEntry(products, [](const auto& p) { return p.Vendor + L" " + p.Version; });
    request.operationSystem = PerEntry(oses, caption);
    request.processor = PerEntry(processors, [](const auto& p) { return p.Name; });
    request.motherboard = PerEntry(boards, [](const auto& b) { return b.Manufacturer + b.Product; });
    // The parts run together without spaces: maker "Foo", part "X-" and 8192 give "FooX-8192MB|".
    request.ram = PerEntry(modules, [](const auto& m) {
        return m.Manufacturer + m.PartNumber + GeneralFormat(m.CapacityMB) + L"MB";
    });
    request.hardDisk = PerEntry(disks, [](const auto& d) { return d.Caption + d.SerialNumber; });
    request.graphicsCard = PerEntry(cards, caption);
    request.monitor = PerEntry(monitors, caption);
    request.opticalDrive = PerEntry(drives, caption);
    request.soundCard = PerEntry(sounds, caption);
    request.networkCard = PerEntry(adapters, caption);
    request.battery = PerEntry(batteries, [](const auto& b) { return b.Caption + b.Name; });
    request.systemVersion = PerEntry(oses, caption);
    request.computerName = PerEntry(oses, [](const auto& o) { return o.CSName; });
    request.systemInstallationDate = PerEntry(oses, [](const auto& o) { return o.InstallDate; });
    request.systemStartupTime = PerEntry(oses, [](const auto& o) { return o.LastBootUpTime; });
    request.manufacturer = PerEntry(systems, [](const auto& s) { return s.Manufacturer; });
    request.systemLanguage = PerEntry(oses, [](const auto& o) { return std::to_wstring(o.OSLanguage); });
    request.systemStructure = PerEntry(oses, [](const auto& o) { return o.OSArchitecture; });
    request.ipAddress = AdapterAddresses(adapters, addressing);
    request.macAddress = PerEntry(adapters, [](const auto& a) { return a.MACAddress; });

    bool playout = false, microphone = false, camera = false;
    // Without a stored result the three fields are left as the new request has them, rather than
    // being set to "not" as if the test had failed.
    if (test_result.LoadTestResult(playout, microphone, camera)) {
        request.speakerEquipment = Verdict(playout);
        request.microphoneEquipment = Verdict(microphone);
        request.cameraEquipment = Verdict(camera);
    }
    // A fixed text; none of the lists read above is consulted for it.
    request.tabletDevice = "none";
    return request;
}

}  // namespace velqo
