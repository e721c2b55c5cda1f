/*
 * Formats text into a buffer the caller owns and writes bytes to a descriptor, with no heap and no
 * stdio. The string, decimal and hex forms all end in the counted Append, which alone enforces the
 * capacity and restores the terminator. Text that does not fit is cut and leaves overflowed_ set
 * until Clear.
 */
#include "platform/exceptfilter/signal_safe_text.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace velqo {

SignalSafeText::SignalSafeText(char* buffer, size_t capacity) : buffer_(buffer), capacity_(capacity)
{
    if (capacity_ > 0)
        buffer_[0] = '\0';
    else
        overflowed_ = true;
}

void SignalSafeText::Clear()
{
    length_ = 0;
    overflowed_ = capacity_ == 0;
    if (capacity_ > 0)
        buffer_[0] = '\0';
}

SignalSafeText& SignalSafeText::Append(const char* text, size_t length)
{
    if (!text || capacity_ == 0)
        return *this;
    for (size_t i = 0; i < length; ++i) {
        // One byte is kept for the terminator: capacity 4 holds "abc", and a fourth character sets
        // overflowed_.
        if (length_ + 1 >= capacity_) {
            overflowed_ = true;
            break;
        }
        buffer_[length_++] = text[i];
    }
    buffer_[length_] = '\0';
    return *this;
}

SignalSafeText& SignalSafeText::Append(const char* text)
{
    return text ? Append(text, std::strlen(text)) : *this;
}

SignalSafeText& SignalSafeText::Append(char c)
{
    return Append(&c, 1);
}

SignalSafeText& SignalSafeText::AppendDecimal(long long value, int min_width)
{
    // Digits come out lowest first and are appended in reverse; 24 bytes hold the 20 digits of the
    // largest 64-bit value.
    char digits[24];
    int count = 0;
    // Through unsigned so that the most negative value has a magnitude.
    unsigned long long magnitude =
        value < 0 ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        Append('-');
    // The width counts digits, not the sign: -5 with width 3 gives "-005".
    for (int pad = count; pad < min_width && pad < 20; ++pad)
        Append('0');
    while (count > 0)
        Append(digits[--count]);
    return *this;
}

SignalSafeText& SignalSafeText::AppendHex(unsigned long long value, int min_width)
{
    static const char kDigits[] = "0123456789abcdef";
    char digits[16];
    int count = 0;
    do {
        digits[count++] = kDigits[value & 0xf];
        value >>= 4;
    } while (value != 0);
    Append("0x");
    // The prefix is not part of the width: 0x1f with width 4 gives "0x001f".
    for (int pad = count; pad < min_width && pad < 16; ++pad)
        Append('0');
    while (count > 0)
        Append(digits[--count]);
    return *this;
}

bool WriteAll(int file, const char* text, size_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(file, text, length);
        // A signal that interrupts the write before any byte went out is no failure, so the same
        // bytes are tried again.
        if (written < 0 && errno == EINTR)
            continue;
        // Zero counts as failure too, since retrying without progress could loop forever.
        if (written <= 0)
            return false;
        // A short write is continued from the first byte not yet written.
        text += written;
        length -= static_cast<size_t>(written);
    }
    return true;
}

}  // namespace velqo
