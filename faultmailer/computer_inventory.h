#pragma once

#include "hostprobe/computer.h"

#include <vector>

namespace velqo {

// The whole inventory of this computer in one record: one list per
// inventory class, named after the operation that fills it.
struct ComputerInventory {
#define VELQO_INVENTORY_FIELD(operation, Element) std::vector<Element> operation;
    VELQO_OS_HARDWARE_OPERATIONS(VELQO_INVENTORY_FIELD)
    VELQO_OS_SOFTWARE_OPERATIONS(VELQO_INVENTORY_FIELD)
#undef VELQO_INVENTORY_FIELD
};

// Fills inventory from computer; false when it cannot be reached.
bool ReadComputerInventory(os::Computer& computer, ComputerInventory& inventory);

// Reads the inventory through the inventory query layer and drops it; kept
// for a report the sender does not send yet.
void CollectComputerInventory();

}  // namespace velqo
