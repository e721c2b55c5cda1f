/*
 * Checks the MD5 and SHA-512 classes against published examples and against Qt's own digests,
 * which Oracle supplies as lower-case hex. Random messages from fixed seeds are hashed whole and
 * again in uneven pieces, so both the padding and the partial block carried between calls are
 * covered. Other tests pin the behaviour around the digest: reading it in mid-message, taking
 * input from a stream, and turning a file into a hex file. Standard output is captured where a
 * file is hashed, because its text is part of what is checked.
 */
#include "libbedrock/md5.h"
#include "libbedrock/sha512.h"

#include "tests/support/test_environment.h"

#include <QCryptographicHash>
#include <QFile>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>

namespace velqo {
namespace {

// The length is passed along with the pointer, because random data may hold zero bytes that would
// otherwise end the message early.
std::string Oracle(const std::string& data, QCryptographicHash::Algorithm algorithm)
{
    return QCryptographicHash::hash(QByteArray(data.data(), int(data.size())), algorithm)
        .toHex()
        .toStdString();
}

// The generator is taken by reference, so each call goes on in the same sequence. The standard
// fixes the output of mt19937, so a failing length fails again on the next run.
std::string RandomBytes(size_t length, std::mt19937& random)
{
    std::string data(length, '\0');
    for (char& c : data)
        c = static_cast<char>(random() & 0xFF);
    return data;
}

// Lengths around the block edges of both digests.
const size_t kEdgeLengths[] = {0,   1,   55,  56,  57,  63,   64,   65,   111,  112,  113,
                               119, 120, 127, 128, 129, 1023, 1024, 1025, 2049, 10000};

TEST(Md5, Rfc1321Suite)
{
    const std::pair<std::string, std::string> suite[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [text, digest] : suite) {
        EXPECT_EQ(MD5(text).toString(), digest) << text;
        EXPECT_EQ(MD5(text.data(), uint32_t(text.size())).toString(), digest) << text;
    }
}

TEST(Md5, RandomLengthsAndSplitsMatchQt)
{
    std::mt19937 random(1321);
    // MD5 pads with one byte and an 8-byte length to blocks of 64, so 55 bytes still fit in one
    // block (55 + 1 + 8) and 56 need a second. SHA-512 has blocks of 128 and a 16-byte length,
    // which puts the same step between 111 and 112.
    for (size_t length : kEdgeLengths) {
        const std::string data = RandomBytes(length, random);
        const std::string expected = Oracle(data, QCryptographicHash::Md5);
        EXPECT_EQ(MD5(data).toString(), expected) << length;

        MD5 pieces;
        for (size_t offset = 0; offset < length;) {
            // A piece can be 0 bytes, which tests an empty update, or up to 149, which spans more
            // than two blocks. The minimum keeps the last piece inside the message: at offset 50
            // of 57 at most 7 bytes are taken.
            const size_t piece = std::min<size_t>(random() % 150, length - offset);
            pieces.update(data.data() + offset, piece);
            offset += piece;
        }
        EXPECT_EQ(pieces.toString(), expected) << length;
    }
}

TEST(Md5, DigestIsReadOnceAndTheMessageGoesOn)
{
    MD5 md5("ab");
    const std::string first = md5.toString();
    // Reading twice must not add the padding twice, or the second result would differ.
    EXPECT_EQ(md5.toString(), first);
    EXPECT_EQ(
        std::memcmp(md5.digest(), QCryptographicHash::hash("ab", QCryptographicHash::Md5).constData(), 16),
        0);
    // The digest of "ab" has been read by now, yet the result below is that of "abc". Finishing a
    // digest must therefore leave the running state as it was.
    md5.update("c");
    EXPECT_EQ(md5.toString(), "900150983cd24fb0d6963f7d28e17f72");
    md5.reset();
    EXPECT_EQ(md5.toString(), "d41d8cd98f00b204e9800998ecf8427e");
}

class Md5Stream : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::mt19937 random(5);
        // 3000 bytes are 46 blocks of 64 and 56 bytes over, so the stream ends inside a block.
        data_ = RandomBytes(3000, random);
        path_ = (test::TestEnvironment::MakeFolder("md5") + "/data.bin").toStdString();
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before a test opens it.
        std::ofstream(path_, std::ios::binary) << data_;
    }

    std::string data_;
    std::string path_;
};

TEST_F(Md5Stream, ReadsToTheEndAndCloses)
{
    std::ifstream in(path_, std::ios::binary);
    MD5 md5(in);
    EXPECT_EQ(md5.toString(), Oracle(data_, QCryptographicHash::Md5));
    // Hashing closes the caller's stream, so it has to be opened again before any further use.
    EXPECT_FALSE(in.is_open());
}

TEST_F(Md5Stream, FailedStreamIsLeftAlone)
{
    std::ifstream in(path_, std::ios::binary);
    in.setstate(std::ios::failbit);
    MD5 md5;
    md5.update(in);
    EXPECT_EQ(md5.toString(), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_TRUE(in.is_open());

    std::ifstream missing(path_ + ".missing", std::ios::binary);
    // A file that could not be opened gives the digest of an empty message, so a caller who needs
    // to tell the two apart has to check the stream first.
    EXPECT_EQ(MD5(missing).toString(), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST_F(Md5Stream, StreamAtEndFeedsNothingAndCloses)
{
    std::ifstream in(path_, std::ios::binary);
    in.seekg(0, std::ios::end);
    in.peek();  // sets eof without failing
    ASSERT_TRUE(in.eof());
    ASSERT_FALSE(in.fail());
    MD5 md5("x");
    md5.update(in);
    EXPECT_EQ(md5.toString(), Oracle("x", QCryptographicHash::Md5));
    // Reaching the end without failing counts as a finished read and closes the stream, whereas a
    // failed one stays open.
    EXPECT_FALSE(in.is_open());
}

std::string Sha512Hex(const std::string& data)
{
    SHA512 sha;
    return sha.Calc_SHA512(data);
}

TEST(Sha512, FipsExamples)
{
    EXPECT_EQ(Sha512Hex("abc"),
              "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
              "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f");
    EXPECT_EQ(Sha512Hex("abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmn"
                        "hijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu"),
              "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018"
              "501d289e4900f7e4331b99dec4b5433ac7d329eeb6dd26545e96e55b874be909");
    EXPECT_EQ(Sha512Hex(""),
              "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce"
              "47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e");
}

TEST(Sha512, RandomLengthsAndSplitsMatchQt)
{
    std::mt19937 random(18041);
    // One object serves all lengths, so anything left over from an earlier message would spoil the
    // next digest.
    SHA512 reused;  // Calc_SHA512 starts over on every call
    for (size_t length : kEdgeLengths) {
        const std::string data = RandomBytes(length, random);
        const std::string expected = Oracle(data, QCryptographicHash::Sha512);
        EXPECT_EQ(reused.Calc_SHA512(data), expected) << length;

        SHA512 steps;
        // The calls must keep this order to match Calc_SHA512: sha_init once, sha_a for the pieces
        // in turn, sha_b once, then GetDigest. Null is passed to sha_b because GetDigest fetches
        // the result.
        steps.sha_init();
        for (size_t offset = 0; offset < length;) {
            // Pieces reach 299 bytes, more than two blocks of 128, so a single call may have to
            // complete a partial block and still process whole ones.
            const size_t piece = std::min<size_t>(random() % 300, length - offset);
            steps.sha_a(reinterpret_cast<const uint8_t*>(data.data()) + offset, int32_t(piece));
            offset += piece;
        }
        steps.sha_b(nullptr);
        uint8_t digest[64];
        steps.GetDigest(digest);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(digest), 64).toHex().toStdString(), expected)
            << length;
    }
}

TEST(Sha512, RoundFunctionsFollowTheirNames)
{
    // The digits all differ, so a misplaced byte shows: rotating by 8 brings EF round to the
    // front, while shifting by 8 drops it and puts 00 there.
    const uint64_t x = 0x0123456789ABCDEFULL;
    EXPECT_EQ(SHA512::ROTR(x, 8), 0xEF0123456789ABCDULL);
    EXPECT_EQ(SHA512::SHR(x, 8), 0x000123456789ABCDULL);
    // Ch takes each bit from the second argument where the first has a 1, and from the third where
    // it has a 0. All ones therefore gives 1, and zero gives 2.
    EXPECT_EQ(SHA512::Ch(~0ULL, 1, 2), 1u);
    EXPECT_EQ(SHA512::Ch(0, 1, 2), 2u);
    // Maj sets a bit that is set in at least two of its three arguments.
    EXPECT_EQ(SHA512::Maj(1, 1, 0), 1u);
    EXPECT_EQ(SHA512::Maj(1, 0, 0), 0u);
    // Upper-case sigma under the sigma names, lower-case under Delta.
    EXPECT_EQ(SHA512::sigma0(x), SHA512::ROTR(x, 28) ^ SHA512::ROTR(x, 34) ^ SHA512::ROTR(x, 39));
    EXPECT_EQ(SHA512::sigma1(x), SHA512::ROTR(x, 14) ^ SHA512::ROTR(x, 18) ^ SHA512::ROTR(x, 41));
    // This pair ends in a plain shift, where the pair above uses three rotations; a rotation here
    // would bring the dropped low bits back at the top.
    EXPECT_EQ(SHA512::Delta0(x), SHA512::ROTR(x, 1) ^ SHA512::ROTR(x, 8) ^ (x >> 7));
    EXPECT_EQ(SHA512::Delta1(x), SHA512::ROTR(x, 19) ^ SHA512::ROTR(x, 61) ^ (x >> 6));
}

TEST(Sha512, FileDigestWritesHexFile)
{
    std::mt19937 random(7);
    const std::string data = RandomBytes(5000, random);
    const QString folder = test::TestEnvironment::MakeFolder("sha_file");
    const std::string path = (folder + "/data.bin").toStdString();
    const std::string hexPath = (folder + "/data.hex").toStdString();
    std::ofstream(path, std::ios::binary) << data;

    uint8_t digest[64];
    SHA512 sha;
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(sha.sha_file(path.c_str(), digest, hexPath.c_str()));
    const std::string printed = ::testing::internal::GetCapturedStdout();

    const QByteArray expected =
        QCryptographicHash::hash(QByteArray::fromStdString(data), QCryptographicHash::Sha512);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(digest), 64), expected);
    QFile hex(QString::fromStdString(hexPath));
    ASSERT_TRUE(hex.open(QIODevice::ReadOnly));
    EXPECT_EQ(hex.readAll(), expected.toHex());
    const std::string hexText = expected.toHex().toStdString();
    // The printed text starts with the first 8 bytes as 16 digits and then a space, 17 characters
    // in all. The hex file has the digits without gaps.
    EXPECT_EQ(printed.substr(0, 17), hexText.substr(0, 16) + " ");
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 2);
}

TEST(Sha512, MissingFileFailsAndTheProcessGoesOn)
{
    const QString folder = test::TestEnvironment::MakeFolder("sha_missing");
    const std::string hexPath = (folder + "/out.hex").toStdString();
    uint8_t digest[64];
    // Filled with a value other than zero, so that the zeros found below can only come from
    // sha_file clearing the buffer when it fails.
    std::fill(std::begin(digest), std::end(digest), 0xAA);
    SHA512 sha;
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(sha.sha_file((folder + "/missing.bin").toStdString().c_str(), digest, hexPath.c_str()));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "打不开文件\n");
    EXPECT_TRUE(std::all_of(std::begin(digest), std::end(digest), [](uint8_t b) { return b == 0; }));
    // No output file may appear for an input that could not be read.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(hexPath)));
    // Still here, and the object works on.
    EXPECT_EQ(sha.Calc_SHA512("abc").substr(0, 8), "ddaf35a1");
}

}  // namespace
}  // namespace velqo
