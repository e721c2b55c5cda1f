// Arbitrary received chunks into the channel's default handler: the text
// handed on is the chunk up to its first NUL byte, for any length given,
// negative and short ones included, and nothing is read past the chunk.
#include "libcomms/client_proxy_handler.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

class Capture : public velqo::ClientProxyHandlerImpl {
public:
    void HandleData(std::string data) override
    {
        ++calls;
        text = std::move(data);
    }
    int calls = 0;
    std::string text;
};

void Check(const char* chunk, int length)
{
    Capture handler;
    handler.OnReadData(chunk, length);
    const std::size_t size = length > 0 ? static_cast<std::size_t>(length) : 0;
    const void* nul = size ? std::memchr(chunk, '\0', size) : nullptr;
    const std::size_t expected = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - chunk) : size;
    if (handler.calls != 1 || handler.text.size() != expected ||
        handler.text.compare(0, expected, chunk, expected) != 0)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    // A copy of exactly size bytes, so ASan sees any read past the chunk.
    std::vector<char> chunk(data, data + size);
    const char* bytes = chunk.empty() ? nullptr : chunk.data();
    const int length = static_cast<int>(size);
    Check(bytes, length);
    Check(bytes, length / 2);
    Check(bytes, -length);
    return 0;
}
