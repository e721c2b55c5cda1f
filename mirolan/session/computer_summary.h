#pragma once

#include <QString>

namespace velqo {

namespace os {
class Computer;
}  // namespace os

// A few lines about this computer for technical support, from the same
// inventory the login report reads: the address the network knows it by,
// the connection that carries that address, the system, the processor, the
// memory and the board. A value the inventory lacks stays empty.
struct ComputerSummary {
    QString address;
    QString connection;
    QString system;
    QString processor;
    QString memory;
    QString board;

    // From an initialised inventory.
    static ComputerSummary Of(os::Computer& computer);
    // This machine's; empty values when its inventory cannot be read.
    static ComputerSummary OfThisMachine();
    // Memory in GiB as "16G" or "15.5G" (one decimal, none when whole).
    static QString MemoryText(double gibibytes);
};

}  // namespace velqo
