#pragma once

#include <cstdint>
#include <string>

namespace velqo {

// SHA-512 (FIPS 180-4) with its steps and round functions public. Note the
// naming: sigma0/sigma1 are the upper-case Σ functions of the standard and
// Delta0/Delta1 its lower-case σ functions.
class SHA512 {
public:
    SHA512();

    // Starts a new message: initial hash values, length 0, empty block.
    void sha_init();
    // Appends length bytes (nothing when length is not positive).
    void sha_a(const uint8_t* data, int32_t length);
    // Pads the message, appends its length and compresses the last block(s);
    // the digest is then hash_. The buffer is not used.
    void sha_b(uint8_t* buffer);
    // Compresses block_ into hash_.
    void sha_loop();
    // The 64 digest bytes after sha_b: hash words, most significant byte first.
    void GetDigest(uint8_t* out) const;

    // The digest of text as 128 lower-case hex digits.
    std::string Calc_SHA512(std::string text);
    // Digests the file at path into digest (64 bytes), prints it and writes
    // its hex form to the file at hexPath (skipped when null or not
    // writable). A file that cannot be opened or read gives false and a
    // zeroed digest; the process goes on.
    bool sha_file(const char* path, uint8_t* digest, const char* hexPath);

    static uint64_t Ch(uint64_t x, uint64_t y, uint64_t z) { return (x & y) ^ (~x & z); }
    static uint64_t Maj(uint64_t x, uint64_t y, uint64_t z) { return (x & y) ^ (x & z) ^ (y & z); }
    static uint64_t ROTR(uint64_t x, uint64_t n) { return (x >> n) | (x << ((64 - n) & 63)); }
    static uint64_t SHR(uint64_t x, uint64_t n) { return x >> n; }
    static uint64_t sigma0(uint64_t x) { return ROTR(x, 28) ^ ROTR(x, 34) ^ ROTR(x, 39); }
    static uint64_t sigma1(uint64_t x) { return ROTR(x, 14) ^ ROTR(x, 18) ^ ROTR(x, 41); }
    static uint64_t Delta0(uint64_t x) { return ROTR(x, 1) ^ ROTR(x, 8) ^ SHR(x, 7); }
    static uint64_t Delta1(uint64_t x) { return ROTR(x, 19) ^ ROTR(x, 61) ^ SHR(x, 6); }

private:
    void Compress(const uint8_t* block);

    uint64_t hash_[8];
    uint64_t length_bits_;
    uint64_t block_bytes_;
    uint8_t block_[128];
};

}  // namespace velqo
