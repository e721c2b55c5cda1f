// Arbitrary bytes as the sender's "-json" argument (decoded as the program
// decodes its command line): reading it never crashes, hangs or misuses
// memory, and a refused text never yields a token.
#include "faultmailer/command_line.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const velqo::FaultmailerCommandLine line =
        velqo::ParseFaultmailerCommandLine({QStringLiteral("faultmailer"), QStringLiteral("-json"), text});
    if (line.quit && !line.token.isEmpty())
        __builtin_trap();
    return 0;
}
