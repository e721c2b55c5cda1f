#pragma once

#include <string>

namespace velqo {
namespace wmi {

// The login name of the calling process's effective user; "" when the user
// database has no entry for it.
std::string CurrentUserName();

}  // namespace wmi
}  // namespace velqo
