/*
 * Formats random GUIDs and the low half of a 64-bit number as upper-case hex text.
 */
#include "libbedrock/identifiers.h"

#include <QUuid>

#include <cstdio>

namespace velqo {

std::string CreateGuid()
{
    const QUuid id = QUuid::createUuid();
    // 32 digits, 4 hyphens, 2 braces and the terminating zero make 39.
    char text[39];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(id.data1), static_cast<unsigned>(id.data2),
                  static_cast<unsigned>(id.data3), id.data4[0], id.data4[1], id.data4[2], id.data4[3],
                  id.data4[4], id.data4[5], id.data4[6], id.data4[7]);
    return text;
}

std::string GetDeviceID()
{
    return CreateGuid();
}

void ConvertLongToHexString(int64_t value, char* out)
{
    static const char kDigits[] = "0123456789ABCDEF";
    // The upper half is dropped and the sign does not matter: 0x1234ABCD becomes "DCBA4321" and -1
    // becomes "FFFFFFFF".
    uint32_t low = static_cast<uint32_t>(value);
    for (int i = 0; i < 8; ++i) {
        out[i] = kDigits[low & 0xF];
        low >>= 4;
    }
    out[8] = '\0';
}

}  // namespace velqo
