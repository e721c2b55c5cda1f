#pragma once

#include <string>

namespace velqo {

// Byte-wise percent-encoding that knows nothing of character sets.
class UrlEncode {
public:
    // Bytes 0x80 and above become "%XX" (upper-case); all others stay.
    virtual std::string Encode(const std::string& text);
    // "%XX" (either case) becomes its byte and "+" a space. A "%" without two
    // hex digits after it is kept as it stands.
    virtual std::string Decode(const std::string& text);
};

}  // namespace velqo
