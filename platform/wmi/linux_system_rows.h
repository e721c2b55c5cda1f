#pragma once

#include "platform/wmi/row.h"

#include <ctime>
#include <string>
#include <vector>

namespace velqo {
namespace wmi {

// The machine-wide singletons, from the firmware tables the kernel exposes
// (sys/class/dmi/id), etc/os-release, proc/sys/kernel and uname. Each class
// has exactly one row; facts that cannot be read are NULL.
std::vector<Row> ComputerSystemProductRows();
std::vector<Row> ComputerSystemRows();
std::vector<Row> BaseBoardRows();
std::vector<Row> BiosRows();
std::vector<Row> OperatingSystemRows();

// A time in the query layer's date-time text: "yyyymmddHHMMSS.000000+mmm"
// with the local offset from UTC in minutes.
std::string CimDateTime(std::time_t when);
// The local offset from UTC in minutes.
int LocalUtcOffsetMinutes(std::time_t when);
// uname's machine name ("x86_64").
std::string MachineName();

}  // namespace wmi
}  // namespace velqo
