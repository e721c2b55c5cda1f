/*
 * Computes MD5 digests over data that arrives in pieces of any size. The update overloads feed
 * 64-byte blocks to Transform, keep an incomplete block in buffer_ and count the message bits in
 * count_. digest() pads a copy of the state on first request and keeps the result until the next
 * update or reset. More data can therefore be added after a digest was read, and the next digest
 * covers the whole message.
 */
#include "libbedrock/md5.h"

#include <cstring>

namespace velqo {

namespace {

constexpr size_t kBlockSize = 64;
// A multiple of the block size, so from a block boundary a full piece leaves nothing over in
// buffer_.
constexpr std::streamsize kPieceSize = 1024;

// Puts the lowest byte first whatever the host's byte order, and needs no alignment: 01 02 03 04
// gives 0x04030201.
inline uint32_t Load32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The reverse of Load32: 0x67452301 is stored as 01 23 45 67.
inline void Store32(uint32_t v, uint8_t* p)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// n must lie between 1 and 31, since a shift by 32 is undefined; the rounds use 4 to 23.
inline uint32_t Rotl(uint32_t x, int n)
{
    return (x << n) | (x >> (32 - n));
}

// Selects bit by bit: y where x is 1, z where x is 0.
inline uint32_t F(uint32_t x, uint32_t y, uint32_t z)
{
    return z ^ (x & (y ^ z));
}
// The same selection steered by z: x where z is 1, y where z is 0.
inline uint32_t G(uint32_t x, uint32_t y, uint32_t z)
{
    return y ^ (z & (x ^ y));
}
inline uint32_t H(uint32_t x, uint32_t y, uint32_t z)
{
    return x ^ y ^ z;
}
inline uint32_t I(uint32_t x, uint32_t y, uint32_t z)
{
    return y ^ (x | ~z);
}

// Only a is written. Transform rotates the order of its arguments from step to step instead of
// moving values between the variables.
template <uint32_t (*Fn)(uint32_t, uint32_t, uint32_t)>
inline void Step(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, int s, uint32_t t)
{
    a = b + Rotl(a + Fn(b, c, d) + x + t, s);
}

}  // namespace

MD5::MD5()
{
    reset();
}

MD5::MD5(const void* data, uint32_t length) : MD5()
{
    update(data, length);
}

MD5::MD5(const std::string& text) : MD5()
{
    update(text);
}

// Reads the stream to its end and closes it.
MD5::MD5(std::ifstream& stream) : MD5()
{
    update(stream);
}

// Starts a new message. The four words are MD5's fixed initial state; other values would give
// digests that match no other implementation.
void MD5::reset()
{
    state_[0] = 0x67452301;
    state_[1] = 0xefcdab89;
    state_[2] = 0x98badcfe;
    state_[3] = 0x10325476;
    count_[0] = count_[1] = 0;
    std::memset(buffer_, 0, sizeof buffer_);
    std::memset(digest_, 0, sizeof digest_);
    finished_ = false;
}

// A null pointer is fine with length 0, as neither branch below then touches data.
void MD5::update(const void* data, size_t length)
{
    const auto* input = static_cast<const uint8_t*>(data);
    // The count is in bits, low word first. After 100 bytes it is 800, and 800 >> 3 = 100 leaves
    // 36 bytes in the buffer.
    const uint64_t bits = (uint64_t(count_[1]) << 32 | count_[0]);
    const size_t used = (bits >> 3) % kBlockSize;
    const uint64_t total = bits + (uint64_t(length) << 3);
    count_[0] = uint32_t(total);
    count_[1] = uint32_t(total >> 32);
    // Makes the next digest() compute again instead of returning the earlier result.
    finished_ = false;

    size_t offset = 0;
    if (used + length >= kBlockSize) {
        // With 36 bytes held and 100 arriving, 28 complete the first block, 64 are transformed
        // straight from the input, and the last 8 go to the buffer.
        const size_t fill = kBlockSize - used;
        std::memcpy(buffer_ + used, input, fill);
        Transform(buffer_);
        for (offset = fill; offset + kBlockSize <= length; offset += kBlockSize)
            Transform(input + offset);
        // Fewer than 64 bytes remain here, possibly none, so they fit the buffer.
        std::memcpy(buffer_, input + offset, length - offset);
    } else if (length > 0) {
        std::memcpy(buffer_ + used, input, length);
    }
}

void MD5::update(const std::string& text)
{
    update(text.data(), text.size());
}

void MD5::update(std::ifstream& stream)
{
    // A stream that failed to open adds nothing to the message.
    if (stream.fail())
        return;
    char piece[kPieceSize];
    while (stream) {
        stream.read(piece, kPieceSize);
        // The last read usually falls short and sets the fail state; gcount() still gives the
        // bytes it delivered, which may be 0.
        update(piece, static_cast<size_t>(stream.gcount()));
    }
    stream.close();
}

// The pointer leads into this object: it is valid only as long as the object lives, and a later
// reset or new digest changes the bytes behind it.
const uint8_t* MD5::digest()
{
    if (!finished_)
        Finish();
    return digest_;
}

std::string MD5::toString()
{
    static const char kDigits[] = "0123456789abcdef";
    const uint8_t* bytes = digest();
    std::string text(32, '0');
    for (int i = 0; i < 16; ++i) {
        // The high half of each byte comes first, so 0xd4 is written as "d4".
        text[2 * i] = kDigits[bytes[i] >> 4];
        text[2 * i + 1] = kDigits[bytes[i] & 0xF];
    }
    return text;
}

// Pads a copy of the running state, so the message itself stays open.
void MD5::Finish()
{
    MD5 tail = *this;
    uint8_t length[8];
    // Taken from this object, not from tail, because the padding added to tail raises tail's
    // count.
    Store32(count_[0], length);
    Store32(count_[1], length + 4);
    static const uint8_t kPadding[kBlockSize] = {0x80};
    const size_t used = (count_[0] >> 3) % kBlockSize;
    // Fills up to 56 bytes modulo 64, always with at least one byte: 36 used gives 20, while 60
    // used gives 60 and runs into a second block. The largest result, 64 at 56 used, still fits
    // kPadding.
    const size_t pad = used < 56 ? 56 - used : 120 - used;
    tail.update(kPadding, pad);
    // These 8 bytes complete the block, so the last Transform has run before the state is read.
    tail.update(length, sizeof length);
    for (int i = 0; i < 4; ++i)
        Store32(tail.state_[i], digest_ + 4 * i);
    finished_ = true;
}

// Mixes one 64-byte block into state_. The order of the steps, the shifts and the constants are
// fixed by MD5; changing a single one alters the digests.
void MD5::Transform(const uint8_t* block)
{
    uint32_t x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = Load32(block + 4 * i);
    // Working copies, because the old state is still needed for the additions at the end.
    uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];

    // The first round takes the words in order. The word just written becomes b of the next step,
    // hence the rotating arguments.
    Step<F>(a, b, c, d, x[0], 7, 0xd76aa478);
    Step<F>(d, a, b, c, x[1], 12, 0xe8c7b756);
    Step<F>(c, d, a, b, x[2], 17, 0x242070db);
    Step<F>(b, c, d, a, x[3], 22, 0xc1bdceee);
    Step<F>(a, b, c, d, x[4], 7, 0xf57c0faf);
    Step<F>(d, a, b, c, x[5], 12, 0x4787c62a);
    Step<F>(c, d, a, b, x[6], 17, 0xa8304613);
    Step<F>(b, c, d, a, x[7], 22, 0xfd469501);
    Step<F>(a, b, c, d, x[8], 7, 0x698098d8);
    Step<F>(d, a, b, c, x[9], 12, 0x8b44f7af);
    Step<F>(c, d, a, b, x[10], 17, 0xffff5bb1);
    Step<F>(b, c, d, a, x[11], 22, 0x895cd7be);
    Step<F>(a, b, c, d, x[12], 7, 0x6b901122);
    Step<F>(d, a, b, c, x[13], 12, 0xfd987193);
    Step<F>(c, d, a, b, x[14], 17, 0xa679438e);
    Step<F>(b, c, d, a, x[15], 22, 0x49b40821);

    // The word index advances by 5 modulo 16, starting at 1: 1, 6, 11, 0.
    Step<G>(a, b, c, d, x[1], 5, 0xf61e2562);
    Step<G>(d, a, b, c, x[6], 9, 0xc040b340);
    Step<G>(c, d, a, b, x[11], 14, 0x265e5a51);
    Step<G>(b, c, d, a, x[0], 20, 0xe9b6c7aa);
    Step<G>(a, b, c, d, x[5], 5, 0xd62f105d);
    Step<G>(d, a, b, c, x[10], 9, 0x02441453);
    Step<G>(c, d, a, b, x[15], 14, 0xd8a1e681);
    Step<G>(b, c, d, a, x[4], 20, 0xe7d3fbc8);
    Step<G>(a, b, c, d, x[9], 5, 0x21e1cde6);
    Step<G>(d, a, b, c, x[14], 9, 0xc33707d6);
    Step<G>(c, d, a, b, x[3], 14, 0xf4d50d87);
    Step<G>(b, c, d, a, x[8], 20, 0x455a14ed);
    Step<G>(a, b, c, d, x[13], 5, 0xa9e3e905);
    Step<G>(d, a, b, c, x[2], 9, 0xfcefa3f8);
    Step<G>(c, d, a, b, x[7], 14, 0x676f02d9);
    Step<G>(b, c, d, a, x[12], 20, 0x8d2a4c8a);

    // The index starts at 5 and advances by 3 modulo 16: 5, 8, 11, 14, 1.
    Step<H>(a, b, c, d, x[5], 4, 0xfffa3942);
    Step<H>(d, a, b, c, x[8], 11, 0x8771f681);
    Step<H>(c, d, a, b, x[11], 16, 0x6d9d6122);
    Step<H>(b, c, d, a, x[14], 23, 0xfde5380c);
    Step<H>(a, b, c, d, x[1], 4, 0xa4beea44);
    Step<H>(d, a, b, c, x[4], 11, 0x4bdecfa9);
    Step<H>(c, d, a, b, x[7], 16, 0xf6bb4b60);
    Step<H>(b, c, d, a, x[10], 23, 0xbebfbc70);
    Step<H>(a, b, c, d, x[13], 4, 0x289b7ec6);
    Step<H>(d, a, b, c, x[0], 11, 0xeaa127fa);
    Step<H>(c, d, a, b, x[3], 16, 0xd4ef3085);
    Step<H>(b, c, d, a, x[6], 23, 0x04881d05);
    Step<H>(a, b, c, d, x[9], 4, 0xd9d4d039);
    Step<H>(d, a, b, c, x[12], 11, 0xe6db99e5);
    Step<H>(c, d, a, b, x[15], 16, 0x1fa27cf8);
    Step<H>(b, c, d, a, x[2], 23, 0xc4ac5665);

    // The index starts at 0 and advances by 7 modulo 16: 0, 7, 14, 5.
    Step<I>(a, b, c, d, x[0], 6, 0xf4292244);
    Step<I>(d, a, b, c, x[7], 10, 0x432aff97);
    Step<I>(c, d, a, b, x[14], 15, 0xab9423a7);
    Step<I>(b, c, d, a, x[5], 21, 0xfc93a039);
    Step<I>(a, b, c, d, x[12], 6, 0x655b59c3);
    Step<I>(d, a, b, c, x[3], 10, 0x8f0ccc92);
    Step<I>(c, d, a, b, x[10], 15, 0xffeff47d);
    Step<I>(b, c, d, a, x[1], 21, 0x85845dd1);
    Step<I>(a, b, c, d, x[8], 6, 0x6fa87e4f);
    Step<I>(d, a, b, c, x[15], 10, 0xfe2ce6e0);
    Step<I>(c, d, a, b, x[6], 15, 0xa3014314);
    Step<I>(b, c, d, a, x[13], 21, 0x4e0811a1);
    Step<I>(a, b, c, d, x[4], 6, 0xf7537e82);
    Step<I>(d, a, b, c, x[11], 10, 0xbd3af235);
    Step<I>(c, d, a, b, x[2], 15, 0x2ad7d2bb);
    Step<I>(b, c, d, a, x[9], 21, 0xeb86d391);

    // Adds to the earlier state, which chains the blocks together. The sums are meant to wrap at
    // 32 bits, as unsigned arithmetic does.
    state_[0] += a;
    state_[1] += b;
    state_[2] += c;
    state_[3] += d;
}

}  // namespace velqo
