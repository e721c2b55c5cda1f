/*
 * Looks up the name of the effective user id in the user database.
 */
#include "platform/wmi/user_name.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace velqo {
namespace wmi {

std::string CurrentUserName()
{
    // sysconf gives -1 when it has no fixed limit to report; 16384 bytes are used then.
    long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<size_t>(suggested) : 16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    // getpwuid_r returns 0 with a null result when no entry matches, so both are tested.
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_name)
        return std::string();
    return found->pw_name;
}

}  // namespace wmi
}  // namespace velqo
