/*
 * Computes SHA-512 digests of strings and files by streaming bytes through a 128-byte block
 * buffer. sha_init resets the state, sha_a may then be called repeatedly with pieces of varying
 * size, and sha_b closes the message before GetDigest reads the hash words. Calc_SHA512 and
 * sha_file run that whole sequence on the object's own state, so calling either one discards a
 * message in progress.
 */
#include "libbedrock/sha512.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace velqo {

namespace {

// Typed uint64_t to match the byte counters, since std::min needs both arguments of one type.
constexpr uint64_t kBlockSize = 128;
constexpr size_t kPieceSize = 1024;
constexpr int kDigestSize = 64;

constexpr uint64_t kRoundConstants[80] = {
    0x428a2f98d728ae22, 0x7137449123ef65cd, 0xb5c0fbcfec4d3b2f, 0xe9b5dba58189dbbc, 0x3956c25bf348b538,
    0x59f111f1b605d019, 0x923f82a4af194f9b, 0xab1c5ed5da6d8118, 0xd807aa98a3030242, 0x12835b0145706fbe,
    0x243185be4ee4b28c, 0x550c7dc3d5ffb4e2, 0x72be5d74f27b896f, 0x80deb1fe3b1696b1, 0x9bdc06a725c71235,
    0xc19bf174cf692694, 0xe49b69c19ef14ad2, 0xefbe4786384f25e3, 0x0fc19dc68b8cd5b5, 0x240ca1cc77ac9c65,
    0x2de92c6f592b0275, 0x4a7484aa6ea6e483, 0x5cb0a9dcbd41fbd4, 0x76f988da831153b5, 0x983e5152ee66dfab,
    0xa831c66d2db43210, 0xb00327c898fb213f, 0xbf597fc7beef0ee4, 0xc6e00bf33da88fc2, 0xd5a79147930aa725,
    0x06ca6351e003826f, 0x142929670a0e6e70, 0x27b70a8546d22ffc, 0x2e1b21385c26c926, 0x4d2c6dfc5ac42aed,
    0x53380d139d95b3df, 0x650a73548baf63de, 0x766a0abb3c77b2a8, 0x81c2c92e47edaee6, 0x92722c851482353b,
    0xa2bfe8a14cf10364, 0xa81a664bbc423001, 0xc24b8b70d0f89791, 0xc76c51a30654be30, 0xd192e819d6ef5218,
    0xd69906245565a910, 0xf40e35855771202a, 0x106aa07032bbd1b8, 0x19a4c116b8d2d0c8, 0x1e376c085141ab53,
    0x2748774cdf8eeb99, 0x34b0bcb5e19b48a8, 0x391c0cb3c5c95a63, 0x4ed8aa4ae3418acb, 0x5b9cca4f7763e373,
    0x682e6ff3d6b2b8a3, 0x748f82ee5defb2fc, 0x78a5636f43172f60, 0x84c87814a1f0ab72, 0x8cc702081a6439ec,
    0x90befffa23631e28, 0xa4506cebde82bde9, 0xbef9a3f7b2c67915, 0xc67178f2e372532b, 0xca273eceea26619c,
    0xd186b8c721c0c207, 0xeada7dd6cde0eb1e, 0xf57d4f7fee6ed178, 0x06f067aa72176fba, 0x0a637dc5a2c898a6,
    0x113f9804bef90dae, 0x1b710b35131c471b, 0x28db77f523047d84, 0x32caab7b40c72493, 0x3c9ebe0a15c9bebc,
    0x431d67c49c100d4c, 0x4cc5d4becb3e42b6, 0x597f299cfc657e2a, 0x5fcb6fab3ad6faec, 0x6c44198c4a475817};

// Builds the word by shifts, most significant byte first, so the result depends neither on the
// machine's byte order nor on the alignment of p.
inline uint64_t Load64(const uint8_t* p)
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | p[i];
    return v;
}

inline void Store64(uint64_t v, uint8_t* p)
{
    for (int i = 7; i >= 0; --i) {
        p[i] = uint8_t(v);
        v >>= 8;
    }
}

// Writes the high four bits of each byte first, so 0xA3 becomes "a3".
std::string ToHex(const uint8_t* bytes, int count)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text(2 * count, '0');
    for (int i = 0; i < count; ++i) {
        text[2 * i] = kDigits[bytes[i] >> 4];
        text[2 * i + 1] = kDigits[bytes[i] & 0xF];
    }
    return text;
}

// unique_ptr skips its deleter for a null pointer, so a failed fopen never reaches fclose.
struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// Puts a space after every 8 bytes and a line break after every 32, so the 64 bytes fill two
// lines.
void PrintDigest(const uint8_t* digest)
{
    for (int i = 0; i < kDigestSize; ++i) {
        std::printf("%02x", digest[i]);
        if ((i + 1) % 8 == 0)
            std::printf(" ");
        if ((i + 1) % 32 == 0)
            std::printf("\n");
    }
}

void WriteHexFile(const char* hexPath, const uint8_t* digest)
{
    if (!hexPath)
        return;
    File out(std::fopen(hexPath, "wb"));
    if (!out)
        return;
    const std::string hex = ToHex(digest, kDigestSize);
    std::fwrite(hex.data(), 1, hex.size(), out.get());
}

}  // namespace

SHA512::SHA512()
{
    sha_init();
}

void SHA512::sha_init()
{
    static const uint64_t kInitial[8] = {0x6a09e667f3bcc908, 0xbb67ae8584caa73b, 0x3c6ef372fe94f82b,
                                         0xa54ff53a5f1d36f1, 0x510e527fade682d1, 0x9b05688c2b3e6c1f,
                                         0x1f83d9abfb41bd6b, 0x5be0cd19137e2179};
    std::memcpy(hash_, kInitial, sizeof hash_);
    length_bits_ = 0;
    block_bytes_ = 0;
    std::memset(block_, 0, sizeof block_);
}

void SHA512::sha_a(const uint8_t* data, int32_t length)
{
    if (!data || length <= 0)
        return;
    uint64_t remaining = static_cast<uint64_t>(length);
    // The length is kept in bits, as the padding needs it: 3 bytes add 24.
    length_bits_ += remaining << 3;
    // Tops up a partly filled block first. With 100 bytes held and 50 arriving, 28 complete the
    // block and the other 22 start the next one.
    if (block_bytes_ > 0) {
        const uint64_t fill = std::min(kBlockSize - block_bytes_, remaining);
        std::memcpy(block_ + block_bytes_, data, fill);
        block_bytes_ += fill;
        data += fill;
        remaining -= fill;
        if (block_bytes_ < kBlockSize)
            return;
        sha_loop();
        block_bytes_ = 0;
    }
    // Whole blocks straight from the caller's bytes.
    for (; remaining >= kBlockSize; remaining -= kBlockSize, data += kBlockSize)
        Compress(data);
    // Fewer than 128 bytes are left here. Between calls the block is therefore never full, which
    // guarantees sha_b room for its marker byte.
    std::memcpy(block_, data, remaining);
    block_bytes_ = remaining;
}

// Changes hash_ for good, so sha_init must come before the next message.
void SHA512::sha_b(uint8_t* /*buffer*/)
{
    const uint64_t bits = length_bits_;
    block_[block_bytes_++] = 0x80;
    // The last 16 bytes are reserved for the length. A final block of 111 message bytes plus the
    // marker just fits; with 112 the marker makes 113, so this block is zero-filled and
    // compressed, and the length goes into another.
    if (block_bytes_ > kBlockSize - 16) {
        std::memset(block_ + block_bytes_, 0, kBlockSize - block_bytes_);
        sha_loop();
        block_bytes_ = 0;
    }
    std::memset(block_ + block_bytes_, 0, kBlockSize - 8 - block_bytes_);
    // The upper half of the 128-bit length stays zero.
    Store64(bits, block_ + kBlockSize - 8);
    sha_loop();
    block_bytes_ = 0;
}

void SHA512::sha_loop()
{
    Compress(block_);
}

void SHA512::Compress(const uint8_t* block)
{
    uint64_t w[80];
    for (int t = 0; t < 16; ++t)
        w[t] = Load64(block + 8 * t);
    // Stretches the 16 message words to 80, each from four earlier ones, so the loop must run
    // upwards. The sums wrap modulo 2^64, which the algorithm requires and unsigned arithmetic
    // provides.
    for (int t = 16; t < 80; ++t)
        w[t] = Delta1(w[t - 2]) + w[t - 7] + Delta0(w[t - 15]) + w[t - 16];

    uint64_t a = hash_[0], b = hash_[1], c = hash_[2], d = hash_[3];
    uint64_t e = hash_[4], f = hash_[5], g = hash_[6], h = hash_[7];
    for (int t = 0; t < 80; ++t) {
        const uint64_t t1 = h + sigma1(e) + Ch(e, f, g) + kRoundConstants[t] + w[t];
        const uint64_t t2 = sigma0(a) + Maj(a, b, c);
        // Shifts the working variables along by one. The order matters: each is copied before it
        // is overwritten, and t1 and t2 were taken from the old values.
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    // Adds onto the previous hash instead of replacing it, which chains each block to those before
    // it.
    hash_[0] += a;
    hash_[1] += b;
    hash_[2] += c;
    hash_[3] += d;
    hash_[4] += e;
    hash_[5] += f;
    hash_[6] += g;
    hash_[7] += h;
}

void SHA512::GetDigest(uint8_t* out) const
{
    for (int i = 0; i < 8; ++i)
        Store64(hash_[i], out + 8 * i);
}

std::string SHA512::Calc_SHA512(std::string text)
{
    sha_init();
    // Pieces keep each length within the int32_t that sha_a takes, however long the text is. Empty
    // text skips the loop, and its digest comes from the padding alone.
    for (size_t offset = 0; offset < text.size(); offset += kPieceSize) {
        const size_t piece = std::min(kPieceSize, text.size() - offset);
        sha_a(reinterpret_cast<const uint8_t*>(text.data()) + offset, static_cast<int32_t>(piece));
    }
    sha_b(nullptr);
    uint8_t digest[kDigestSize];
    GetDigest(digest);
    return ToHex(digest, kDigestSize);
}

bool SHA512::sha_file(const char* path, uint8_t* digest, const char* hexPath)
{
    sha_init();
    // Both failure returns rely on this: digest is not written again until the whole file has been
    // read.
    std::memset(digest, 0, kDigestSize);
    File in(path ? std::fopen(path, "rb") : nullptr);
    if (!in) {
        std::printf("打不开文件\n");
        return false;
    }
    uint8_t piece[kPieceSize];
    size_t got = 0;
    do {
        got = std::fread(piece, 1, kPieceSize, in.get());
        // A short read ends the loop, at the end of the file or on an error, and ferror tells the
        // two apart afterwards. A file of exactly 1024 bytes takes a second read that returns 0,
        // which sha_a ignores.
        sha_a(piece, static_cast<int32_t>(got));
    } while (got == kPieceSize);
    if (std::ferror(in.get())) {
        // Drops the partial message, so the object is ready for a new one.
        sha_init();
        return false;
    }
    sha_b(nullptr);
    GetDigest(digest);
    PrintDigest(digest);
    WriteHexFile(hexPath, digest);
    return true;
}

}  // namespace velqo
