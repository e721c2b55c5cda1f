#pragma once

#include <QString>

#include <cstddef>

namespace velqo {

// An engine's text as a Qt value that outlives the engine's buffer: UTF-8
// up to the terminating zero; a null pointer gives an empty string.
QString EngineText(const char* text);
// The same for a text given with its byte count: it ends at the count, or at
// a zero byte that comes first.
QString EngineText(const char* text, std::size_t size);

}  // namespace velqo
