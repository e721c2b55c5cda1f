#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

namespace velqo {

// MD5 (RFC 1321) over buffers, texts and streams. The digest is computed on
// the first read after the last feeding; bytes fed after a read continue the
// same message.
class MD5 {
public:
    MD5();
    MD5(const void* data, uint32_t length);
    explicit MD5(const std::string& text);
    // Feeds the whole stream as update(stream) does.
    explicit MD5(std::ifstream& stream);

    void update(const void* data, size_t length);
    void update(const std::string& text);
    // A stream already failed is left alone; otherwise it is read to its end
    // in pieces of 1024 bytes and closed.
    void update(std::ifstream& stream);

    // The 16 digest bytes, valid until the object is fed or reset.
    const uint8_t* digest();
    // The digest as 32 lower-case hex digits.
    std::string toString();
    void reset();

private:
    void Transform(const uint8_t* block);
    void Finish();

    uint32_t state_[4];
    uint32_t count_[2];  // message length in bits: low word, high word
    uint8_t buffer_[64];
    uint8_t digest_[16];
    bool finished_;
};

}  // namespace velqo
