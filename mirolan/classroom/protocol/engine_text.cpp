/*
 * Copies engine text into QString values, treating a null pointer as empty before anything is
 * read.
 */
#include "mirolan/classroom/protocol/engine_text.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace velqo {

QString EngineText(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

QString EngineText(const char* text, std::size_t size)
{
    if (!text)
        return QString();
    const void* zero = std::memchr(text, '\0', size);
    const std::size_t length = zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - text) : size;
    // For "ab\0c" and size 4 the length is 2; INT_MAX caps what fits fromUtf8's int.
    return QString::fromUtf8(text, static_cast<int>(std::min<std::size_t>(length, INT_MAX)));
}

}  // namespace velqo
