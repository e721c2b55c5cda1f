#include "libbedrock/password_hash.h"

#include "libbedrock/sha512.h"

namespace velqo {

namespace {

// Shared with the backend, which checks the hash.
constexpr char kSalt[] = ":kestav";

}  // namespace

std::string CryptPassword(std::string account, std::string password, std::string timestamp)
{
    SHA512 sha;
    const std::string inner = sha.Calc_SHA512(account + "&" + password + kSalt);
    return sha.Calc_SHA512(inner + timestamp);
}

}  // namespace velqo
