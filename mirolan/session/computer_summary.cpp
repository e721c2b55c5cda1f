/*
 * Condenses a hardware inventory into a few short strings. Of does the reading: values that need a
 * choice or a fallback come from the Read helpers, while the system and the processor are taken
 * from the first record of their lists. OfThisMachine only prepares a real inventory and passes it
 * to Of. Missing or blank records leave the matching string empty.
 */
#include "mirolan/session/computer_summary.h"

#include "hostprobe/computer_proxy.h"
#include "hostprobe/wmi_client_wrapper_factory.h"

#include <QHostAddress>

#include <glog/logging.h>

#include <cmath>
#include <vector>

namespace velqo {

namespace {

constexpr double kBytesPerGibibyte = 1024.0 * 1024.0 * 1024.0;

QString Text(const std::wstring& text)
{
    return QString::fromStdWString(text).trimmed();
}

// "a b" from two parts that may be empty.
QString Joined(const std::wstring& first, const std::wstring& second)
{
    return (Text(first) + QLatin1Char(' ') + Text(second)).trimmed();
}

// Text that is no address at all has an unknown protocol in QHostAddress, so blank or malformed
// entries are refused here along with IPv6 ones.
bool IsIpv4(const std::wstring& address)
{
    return QHostAddress(Text(address)).protocol() == QAbstractSocket::IPv4Protocol;
}

// An adapter belongs to a configuration when its DeviceID is the configuration's Index in decimal:
// Index 7 matches "7". The result points into adapters, so that vector must outlive it unchanged;
// it is null when nothing matches.
const os::NetworkAdapter* AdapterOf(const std::vector<os::NetworkAdapter>& adapters,
                                    const os::NetworkAdapterConfiguration& configuration)
{
    for (const os::NetworkAdapter& adapter : adapters)
        if (adapter.DeviceID == std::to_wstring(configuration.Index))
            return &adapter;
    return nullptr;
}

// The connection's name and its adapter: "eth0 (e1000e)".
QString ConnectionText(const os::NetworkAdapter* adapter,
                       const os::NetworkAdapterConfiguration& configuration)
{
    const QString description = Text(configuration.Description);
    const QString name = adapter ? Text(adapter->NetConnectionID) : QString();
    // A missing name, or one that only repeats the description, adds nothing, so the description
    // stands alone. With a name but no description the name stands alone, and with neither the
    // text is empty.
    if (name.isEmpty() || name == description)
        return description.isEmpty() ? name : description;
    return description.isEmpty() ? name : name + QStringLiteral(" (") + description + QLatin1Char(')');
}

// The first IPv4 address of an adapter on hardware, else of any adapter,
// with the connection that carries it.
void ReadAddress(os::Computer& computer, ComputerSummary& summary)
{
    std::vector<os::NetworkAdapter> adapters;
    std::vector<os::NetworkAdapterConfiguration> addressing;
    computer.GetNetworkAdapter(adapters);
    computer.GetNetworkAdapterConfiguration(addressing);
    // The first pass skips configurations whose adapter is unknown or not physical; the second
    // accepts them all. A virtual adapter listed first therefore cannot win over a hardware one
    // that has an IPv4 address. The return ends both passes at the first match.
    for (bool hardware_only : {true, false}) {
        for (const os::NetworkAdapterConfiguration& configuration : addressing) {
            const os::NetworkAdapter* adapter = AdapterOf(adapters, configuration);
            if (hardware_only && !(adapter && adapter->PhysicalAdapter))
                continue;
            for (const std::wstring& address : configuration.IPAddress) {
                if (!IsIpv4(address))
                    continue;
                summary.address = Text(address);
                summary.connection = ConnectionText(adapter, configuration);
                return;
            }
        }
    }
}

QString ReadMemory(os::Computer& computer)
{
    std::vector<os::PhysicalMemory> modules;
    computer.GetPhysicalMemory(modules);
    // The total is passed on as GiB. Zero or less counts as no answer and leads to the fallback
    // below.
    const double installed = os::ComputerProxy::GetPhysicalMemoryTotalSize(modules);
    if (installed > 0)
        return ComputerSummary::MemoryText(installed);
    // Without the board's memory tables: what the system counts.
    std::vector<os::ComputerSystem> systems;
    computer.GetComputerSystem(systems);
    for (const os::ComputerSystem& system : systems) {
        bool ok = false;
        // The count arrives as text in bytes; blank or non-numeric text clears ok and the record
        // is skipped. For example, "17179869184" divided by 1073741824 is 16, shown as "16G".
        const double bytes = Text(system.TotalPhysicalMemory).toDouble(&ok);
        if (ok && bytes > 0)
            return ComputerSummary::MemoryText(bytes / kBytesPerGibibyte);
    }
    return QString();
}

QString ReadBoard(os::Computer& computer)
{
    std::vector<os::Baseboard> boards;
    computer.GetBaseboard(boards);
    for (const os::Baseboard& board : boards) {
        // A record with both parts blank joins to a lone space, which is trimmed to nothing, so
        // the search moves on to the next one.
        const QString named = Joined(board.Manufacturer, board.Product);
        if (!named.isEmpty())
            return named;
    }
    // A machine that names no board still names its model.
    std::vector<os::ComputerSystemProduct> products;
    computer.GetComputerSystemProduct(products);
    for (const os::ComputerSystemProduct& product : products) {
        const QString named = Joined(product.Vendor, product.Name);
        if (!named.isEmpty())
            return named;
    }
    return QString();
}

}  // namespace

ComputerSummary ComputerSummary::Of(os::Computer& computer)
{
    ComputerSummary summary;
    ReadAddress(computer, summary);
    std::vector<os::OperatingSystem> systems;
    computer.GetOperatingSystem(systems);
    if (!systems.empty())
        summary.system = Joined(systems.front().Caption, systems.front().OSArchitecture);
    std::vector<os::Processor> processors;
    computer.GetProcessor(processors);
    if (!processors.empty())
        summary.processor = Text(processors.front().Name);
    summary.memory = ReadMemory(computer);
    summary.board = ReadBoard(computer);
    return summary;
}

ComputerSummary ComputerSummary::OfThisMachine()
{
    // The proxy holds the factory's address, so the factory is declared first and destroyed last.
    os::WmiClientWrapperExFactory factory;
    os::ComputerProxy proxy(&factory);
    if (!proxy.Initialize()) {
        LOG(ERROR) << "ComputerSummary: the inventory cannot be read";
        return ComputerSummary();
    }
    return Of(proxy);
}

QString ComputerSummary::MemoryText(double gibibytes)
{
    // Rounding comes before the test for a whole number: 15.96 becomes 16.0 and prints as "16G",
    // not "16.0G", while 15.46 becomes 15.5 and prints as "15.5G".
    const double tenths = std::round(gibibytes * 10.0) / 10.0;
    return QString::number(tenths, 'f', std::fmod(tenths, 1.0) == 0.0 ? 0 : 1) + QLatin1Char('G');
}

}  // namespace velqo
