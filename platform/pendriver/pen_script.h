#pragma once

#include <string>
#include <vector>

namespace velqo {

// One line of a scripted receiver's script. Numbers are decimal, or
// hexadecimal with 0x:
//   # a comment, or an empty line     nothing
//   packet 36 0 1 1                   a packet of these bytes, zero-filled to 62
//   raw 24 0 17                       a packet of exactly these bytes (any length)
//   sample 24 0x11 14335 8191 [down]  a pen sample (opcode 24, 32 or 35),
//                                     16-bit values little-endian
//   closed                            the receiver reports itself closed from now on
//   sleep 20                          a pause in milliseconds
struct PenScriptStep {
    enum class Kind { kNothing, kPacket, kClosed, kSleep };
    Kind kind = Kind::kNothing;
    std::vector<unsigned char> bytes;
    int milliseconds = 0;
};

// Reads one line; false with a reason in error when it is malformed.
bool ParsePenScriptLine(const std::string& line, PenScriptStep* step, std::string* error);

}  // namespace velqo
