#pragma once

#include <string>

namespace velqo {

// The login hash: SHA-512 hex of (SHA-512 hex of (account + "&" + password +
// salt) + timestamp), 128 lower-case hex digits. Texts are used as given.
std::string CryptPassword(std::string account, std::string password, std::string timestamp);

}  // namespace velqo
