#pragma once

#include "platform/wmi/row.h"

#include <vector>

namespace velqo {
namespace wmi {

// One row per processor package of proc/cpuinfo (grouped by "physical id"),
// with cache sizes and the top frequency from sys/devices/system/cpu/cpu<N>.
std::vector<Row> ProcessorRows();

}  // namespace wmi
}  // namespace velqo
