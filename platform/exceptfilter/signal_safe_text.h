#pragma once

#include <cstddef>

namespace velqo {

// Builds text in a caller's fixed buffer without allocating, locking or
// touching locale state, so a signal handler can format with it. The text
// stays zero-terminated; what does not fit is dropped and remembered.
class SignalSafeText {
public:
    SignalSafeText(char* buffer, size_t capacity);

    SignalSafeText& Append(const char* text);
    SignalSafeText& Append(const char* text, size_t length);
    SignalSafeText& Append(char c);
    // Decimal, zero-padded to at least min_width digits.
    SignalSafeText& AppendDecimal(long long value, int min_width = 0);
    // "0x" and lower-case hex digits, zero-padded to min_width digits.
    SignalSafeText& AppendHex(unsigned long long value, int min_width = 0);

    const char* Text() const { return buffer_; }
    size_t Length() const { return length_; }
    bool Overflowed() const { return overflowed_; }
    void Clear();

private:
    char* buffer_;
    size_t capacity_;
    size_t length_ = 0;
    bool overflowed_ = false;
};

// Writes all of text to the file, retrying short writes and interruptions.
bool WriteAll(int file, const char* text, size_t length);

}  // namespace velqo
