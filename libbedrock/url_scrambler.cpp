#include "libbedrock/url_scrambler.h"

#include <vector>

namespace velqo {

namespace {

constexpr int kKeyLength = 5;

// The one key of every program and of every tool that writes scrambled
// values. All units lie in the CJK block, so ASCII text scrambles into
// ordinary characters that survive a round trip through UTF-8 files.
void BuildKey(char16_t (&key)[kKeyLength])
{
    key[0] = 0x6B3A;
    key[1] = 0x5C17;
    key[2] = 0x7E29;
    key[3] = 0x4F63;
    key[4] = 0x8A45;
}

void Scramble(const QString& in, QString& out)
{
    char16_t key[kKeyLength];
    BuildKey(key);
    const char16_t* units = reinterpret_cast<const char16_t*>(in.utf16());
    int length = 0;
    while (length < in.size() && units[length] != 0)
        ++length;
    std::vector<char16_t> work(length + 1);
    for (int i = 0; i < length; ++i)
        work[i] = units[i] ^ key[i % kKeyLength];
    work[length] = 0;
    // Raw units up to the first zero: a decoding read would drop a leading
    // byte-order mark and break the round trip.
    int end = 0;
    while (work[end] != 0)
        ++end;
    out = QString(reinterpret_cast<const QChar*>(work.data()), end);
}

}  // namespace

void UrlEncryption(const QString& in, QString& out)
{
    Scramble(in, out);
}

void UrlDecryption(const QString& in, QString& out)
{
    Scramble(in, out);
}

}  // namespace velqo
