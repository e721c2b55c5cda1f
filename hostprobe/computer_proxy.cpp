/*
 * Passes each inventory operation on to a single reader obtained from a factory at construction,
 * and adds two helpers that work on lists already read. The reader pointer is the only state: it
 * is set once, may be null for the whole life of the object, and is tested before each use. The
 * forwarding bodies are generated from the same tables that declare the operations, so the two
 * cannot drift apart.
 */
#include "hostprobe/computer_proxy.h"

namespace velqo {
namespace os {

// The factory is used for this one call and not stored. A null factory and a factory that returns
// null end in the same state, a null computer_, which the other methods check for.
ComputerProxy::ComputerProxy(ComputerFactory* factory)
    : computer_(factory ? factory->CreateInstance() : nullptr)
{
}

// The reader is owned here alone, since copying the proxy is deleted; a copy would lead to a
// second delete of the same object.
ComputerProxy::~ComputerProxy()
{
    // Deleting through Computer reaches the concrete reader because its bases have virtual
    // destructors. A null pointer is fine here, as delete ignores it.
    delete computer_;
    computer_ = nullptr;
}

// Without a reader there is nothing to forward to: the vector stays as it was.
#define VELQO_OS_FORWARD(operation, Element)                 \
    void ComputerProxy::operation(std::vector<Element>& out) \
    {                                                        \
        if (computer_)                                       \
            computer_->operation(out);                       \
    }

// Each row yields one complete function body, so a row added to a table gets its forwarder without
// an edit here. The forwarder does not clear the vector, so whatever the caller left in it is
// still there when the reader is called.
VELQO_OS_HARDWARE_OPERATIONS(VELQO_OS_FORWARD)
VELQO_OS_SOFTWARE_OPERATIONS(VELQO_OS_FORWARD)

#undef VELQO_OS_FORWARD

bool ComputerProxy::Initialize()
{
    // The null test comes first and short-circuits, so a proxy without a reader answers false and
    // never dereferences the pointer.
    return computer_ && computer_->Initialize();
}

// Static and free of the reader: the caller first fills the list with GetBattery and then passes
// it in.
std::wstring ComputerProxy::GetBatteryName(const std::vector<Battery>& batteries)
{
    // This check also guards front() below, which is undefined on an empty vector.
    if (batteries.empty())
        return L"未检测到电池";
    // Only the first entry counts, even with several batteries. If its DeviceID is empty the
    // result is an empty string, not the text for a missing battery.
    return batteries.front().DeviceID;
}

// Adds up the CapacityGB the records already carry and does not look at Capacity or CapacityValue.
// Modules with 8.0 and 4.0 give 12.0, and an empty list gives 0.0.
double ComputerProxy::GetPhysicalMemoryTotalSize(const std::vector<PhysicalMemory>& modules)
{
    double total = 0.0;
    // Taken by reference because each record holds many strings that a copy would duplicate.
    for (const PhysicalMemory& module : modules)
        total += module.CapacityGB;
    return total;
}

}  // namespace os
}  // namespace velqo
