#pragma once

#include "hostprobe/computer.h"

namespace velqo {
namespace os {

// Makes a new WmiClientWrapper; the caller (normally a ComputerProxy) owns it.
class WmiClientWrapperFactory : public ComputerFactory {
public:
    Computer* CreateInstance() override;
};

// Makes a new WmiClientWrapperEx, the reader every caller uses.
class WmiClientWrapperExFactory : public ComputerFactory {
public:
    Computer* CreateInstance() override;
};

}  // namespace os
}  // namespace velqo
