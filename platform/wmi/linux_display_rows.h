#pragma once

#include "platform/wmi/row.h"

#include <string>
#include <vector>

namespace velqo {
namespace wmi {

// Graphics adapters: the cards of sys/class/drm (card0, card1 ...).
std::vector<Row> VideoControllerRows();
// Monitors: the connectors of sys/class/drm whose status is "connected",
// named from their EDID where it can be read.
std::vector<Row> DesktopMonitorRows();

// What an EDID block tells about its monitor; empty texts when the block is
// too short or its header is wrong.
struct EdidInfo {
    std::string manufacturer;  // three-letter maker code ("DEL")
    std::string name;          // the monitor-name descriptor
};
EdidInfo ParseEdid(const std::string& edid);

}  // namespace wmi
}  // namespace velqo
