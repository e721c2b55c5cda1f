/*
 * Turns one line of a receiver script into a step. The first word picks the kind of step, and the
 * rest of the line is read as numbers whose limit and count depend on that kind. On failure the
 * step may already be partly filled, so callers must check the result before using it.
 */
#include "platform/pendriver/pen_script.h"

#include "platform/pendriver/pen_receiver_library.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace velqo {

namespace {

// A number of the script: decimal, or hexadecimal after 0x; within [0, max].
bool ReadNumber(const std::string& word, long max, long* value)
{
    // A bare "0x" is too short to count as hexadecimal; it is then read as decimal, stops at the x
    // and is refused.
    const bool hex = word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X');
    const char* begin = word.c_str() + (hex ? 2 : 0);
    // strtol would accept a sign, so signs are refused here, which also keeps negative values out.
    if (*begin == '\0' || *begin == '-' || *begin == '+')
        return false;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old error would look
    // like a new one.
    errno = 0;
    const long parsed = std::strtol(begin, &end, hex ? 16 : 10);
    if (errno != 0 || *end != '\0' || parsed > max)
        return false;
    *value = parsed;
    return true;
}

bool ReadNumbers(std::istringstream& words, long max, std::vector<long>* values, std::string* error)
{
    std::string word;
    while (words >> word) {
        long value = 0;
        if (!ReadNumber(word, max, &value)) {
            *error = "not a number from 0 to " + std::to_string(max) + ": " + word;
            return false;
        }
        values->push_back(value);
    }
    return true;
}

// The vector must already reach at + 1. For example 14335, which is 0x37ff, is stored as 0xff
// 0x37.
void PutLittleEndian(std::vector<unsigned char>* bytes, std::size_t at, long value)
{
    (*bytes)[at] = static_cast<unsigned char>(value & 0xff);
    (*bytes)[at + 1] = static_cast<unsigned char>((value >> 8) & 0xff);
}

bool ReadBytes(std::istringstream& words, std::size_t max_count, PenScriptStep* step, std::string* error)
{
    std::vector<long> values;
    if (!ReadNumbers(words, 255, &values, error))
        return false;
    if (values.empty() || values.size() > max_count) {
        *error = "a packet holds 1 to " + std::to_string(max_count) + " bytes";
        return false;
    }
    step->bytes.assign(values.begin(), values.end());
    return true;
}

bool ReadSample(std::istringstream& words, PenScriptStep* step, std::string* error)
{
    std::vector<long> values;
    if (!ReadNumbers(words, 0xffff, &values, error))
        return false;
    if (values.size() < 4 || values.size() > 5 || values[0] > 255) {
        *error = "sample wants an opcode, a status, x, y and an optional down";
        return false;
    }
    // The opcode goes to byte 0 and the 16-bit values to 2, 4, 6 and 8; the rest stays zero,
    // including byte 1 and a missing down. "sample 24 0x11 14335 8191" begins 24, 0, 0x11, 0,
    // 0xff, 0x37, 0xff, 0x1f.
    step->bytes.assign(kPenPacketSize, 0);
    step->bytes[0] = static_cast<unsigned char>(values[0]);
    PutLittleEndian(&step->bytes, 2, values[1]);
    PutLittleEndian(&step->bytes, 4, values[2]);
    PutLittleEndian(&step->bytes, 6, values[3]);
    if (values.size() == 5)
        PutLittleEndian(&step->bytes, 8, values[4]);
    return true;
}

}  // namespace

bool ParsePenScriptLine(const std::string& line, PenScriptStep* step, std::string* error)
{
    *step = PenScriptStep();
    std::istringstream words(line);
    std::string verb;
    if (!(words >> verb) || verb[0] == '#')
        return true;
    if (verb == "packet") {
        step->kind = PenScriptStep::Kind::kPacket;
        if (!ReadBytes(words, kPenPacketSize, step, error))
            return false;
        step->bytes.resize(kPenPacketSize, 0);
        return true;
    }
    if (verb == "raw") {
        step->kind = PenScriptStep::Kind::kPacket;
        return ReadBytes(words, 4096, step, error);
    }
    if (verb == "sample") {
        step->kind = PenScriptStep::Kind::kPacket;
        return ReadSample(words, step, error);
    }
    std::string extra;
    if (verb == "closed") {
        step->kind = PenScriptStep::Kind::kClosed;
        if (words >> extra) {
            *error = "closed takes nothing";
            return false;
        }
        return true;
    }
    std::vector<long> values;
    if (verb == "sleep") {
        step->kind = PenScriptStep::Kind::kSleep;
        // The size is checked as well because ReadNumbers accepts a line with no numbers;
        // values[0] is read only after both tests pass.
        if (!ReadNumbers(words, 60000, &values, error) || values.size() != 1) {
            *error = "sleep wants one number of milliseconds up to 60000";
            return false;
        }
        step->milliseconds = static_cast<int>(values[0]);
        return true;
    }
    *error = "unknown step: " + verb;
    return false;
}

}  // namespace velqo
