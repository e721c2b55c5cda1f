/*
 * Turns the leading digits of a text into 64-bit numbers without overflowing. The narrow and wide
 * signed readers share one template, while the unsigned reader has its own loop. Each checks the
 * range before it adds a digit and returns the limit at once when the digit would not fit.
 */
#include "platform/wmi/decimal_text.h"

#include <limits>

namespace velqo {
namespace wmi {

namespace {

template <class Char>
std::int64_t ParseSigned(const std::basic_string<Char>& text)
{
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r' ||
                                text[at] == '\v' || text[at] == '\f'))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    // Accumulate toward the sign's end so the minimum is reachable.
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    std::int64_t value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        int digit = static_cast<int>(text[at] - '0');
        if (negative) {
            // Tested before multiplying, because signed overflow is undefined. With
            // -922337203685477580 read so far, a digit 8 passes and gives exactly the minimum,
            // while a 9 returns kMin.
            if (value < (kMin + digit) / 10)
                return kMin;
            value = value * 10 - digit;
        } else {
            if (value > (kMax - digit) / 10)
                return kMax;
            value = value * 10 + digit;
        }
    }
    return value;
}

}  // namespace

std::int64_t ParseDecimalPrefix(const std::string& text)
{
    return ParseSigned(text);
}

std::int64_t ParseDecimalPrefix(const std::wstring& text)
{
    return ParseSigned(text);
}

std::uint64_t ParseUnsignedPrefix(const std::string& text)
{
    size_t at = 0;
    // Only spaces and tabs are skipped here, and a sign counts as a non-digit, so "-5" reads as 0.
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        unsigned digit = static_cast<unsigned>(text[at] - '0');
        // Rearranged from value * 10 + digit > kMax, which would wrap around before it could be
        // compared.
        if (value > (kMax - digit) / 10)
            return kMax;
        value = value * 10 + digit;
    }
    return value;
}

std::uint32_t Clamp32(std::uint64_t value)
{
    return value > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(value);
}

}  // namespace wmi
}  // namespace velqo
