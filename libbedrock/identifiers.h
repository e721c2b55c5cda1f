#pragma once

#include <cstdint>
#include <string>

namespace velqo {

// A new GUID as "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (upper-case hex).
std::string CreateGuid();

// A fresh GUID per call; nothing identifies the machine or is stored.
std::string GetDeviceID();

// Writes the eight hex digits of the low 32 bits of value, least significant
// digit first, and a terminating zero into out (at least 9 bytes).
void ConvertLongToHexString(int64_t value, char* out);

}  // namespace velqo
