#pragma once

#include "platform/wmi/row.h"

#include <string>
#include <vector>

namespace velqo {
namespace wmi {

// Disks are the block devices of sys/block that sit on hardware (have a
// device link) and are not optical; loop, zram and device-mapper devices
// have none and are left out. Geometry is the synthetic 255-head,
// 63-sector layout the query layer reports for every modern disk.
std::vector<Row> DiskDriveRows();
// Optical drives: block devices whose SCSI type is 5 (sr0 and the like).
std::vector<Row> CdromDriveRows();

// Whether sys/block/<name> (a whole disk) is marked removable.
bool IsRemovableDisk(const std::string& name);

}  // namespace wmi
}  // namespace velqo
