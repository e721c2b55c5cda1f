/*
 * Checks CryptPassword against a second computation built on Qt's SHA-512, then shows that a
 * change in any of the three inputs changes the result. Empty inputs are hashed like any others.
 */
#include "libbedrock/password_hash.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

#include <regex>

namespace velqo {
namespace {

// Computed independently of the library's own SHA-512.
std::string Expected(const std::string& account, const std::string& password, const std::string& stamp)
{
    const auto hex = [](const std::string& text) {
        return QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha512)
            .toHex()
            .toStdString();
    };
    // Two rounds: the stamp is appended to the 128 hex characters of the first hash, not to its 64
    // raw bytes, and the result is hashed again.
    return hex(hex(account + "&" + password + ":kestav") + stamp);
}

TEST(CryptPassword, MatchesIndependentComputation)
{
    const struct {
        std::string account, password, stamp;
    } cases[] = {
        {"13800138000", "secret", "1546272000"},
        {"teacher.li", u8"密码123", "1700000000"},
        {"", "", "0"},  // still hashes "&:kestav"
        {"", "", ""},
    };
    for (const auto& c : cases) {
        const std::string hash = CryptPassword(c.account, c.password, c.stamp);
        EXPECT_EQ(hash, Expected(c.account, c.password, c.stamp)) << c.account;
        // SHA-512 yields 64 bytes, hence 128 digits, and they must be lower case.
        EXPECT_TRUE(std::regex_match(hash, std::regex("[0-9a-f]{128}")));
    }
}

TEST(CryptPassword, EveryInputCounts)
{
    const std::string base = CryptPassword("user", "pass", "100");
    EXPECT_EQ(CryptPassword("user", "pass", "100"), base);
    EXPECT_NE(CryptPassword("user", "pass", "101"), base);
    // The added space shows that inputs are not trimmed, and "User" below that case counts.
    EXPECT_NE(CryptPassword("user ", "pass", "100"), base);
    EXPECT_NE(CryptPassword("user", "pass ", "100"), base);
    EXPECT_NE(CryptPassword("User", "pass", "100"), base);
}

}  // namespace
}  // namespace velqo
