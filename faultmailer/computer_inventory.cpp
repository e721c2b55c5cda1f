/*
 * Fills an inventory record from a computer object, with one read call for each entry of the
 * hardware and software operation lists.
 */
#include "faultmailer/computer_inventory.h"

#include "hostprobe/computer_proxy.h"
#include "hostprobe/wmi_client_wrapper_factory.h"

#include <memory>

namespace velqo {

bool ReadComputerInventory(os::Computer& computer, ComputerInventory& inventory)
{
    if (!computer.Initialize())
        return false;
// The operation is both the method called and the field it fills, so a new list entry is read
// without a change here.
#define VELQO_INVENTORY_READ(operation, Element) computer.operation(inventory.operation);
    VELQO_OS_HARDWARE_OPERATIONS(VELQO_INVENTORY_READ)
    VELQO_OS_SOFTWARE_OPERATIONS(VELQO_INVENTORY_READ)
#undef VELQO_INVENTORY_READ
    return true;
}

void CollectComputerInventory()
{
    // Declared before the proxy, which gets its raw pointer, and so destroyed after it.
    auto factory = std::make_unique<os::WmiClientWrapperExFactory>();
    os::ComputerProxy proxy(factory.get());
    ComputerInventory inventory;
    ReadComputerInventory(proxy, inventory);
}

}  // namespace velqo
