/*
 * Reads files, folders and links below the configured root and turns their text into maps, wide
 * strings and variants. Paths go through RootedPath at each call, so a changed root takes effect
 * at once. Read is the one place that loads file content, with ReadLine and ReadBytes built on it,
 * and a failure shows up as an empty result instead of an error code. Both pair parsers share
 * ParseLines, which cuts the text into lines and leaves the splitting of a line to a callback.
 */
#include "platform/wmi/system_files.h"

#include "platform/wmi/row_source.h"

#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace velqo {
namespace wmi {

namespace files {

namespace {

// 4 << 20 is 4194304 bytes. Read tests it after each block, so the text can pass it by at most
// 4096 bytes before the file is given up.
constexpr size_t kTextLimit = 4 << 20;  // no file we read is near this

// unique_ptr calls its deleter only for a non-null pointer, so a failed fopen never reaches
// fclose.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

std::optional<std::string> Read(const std::string& relative)
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(RootedPath(relative).c_str(), "rb"));
    if (!file)
        return std::nullopt;
    std::string text;
    char buffer[4096];
    size_t got = 0;
    // Reads until nothing more comes instead of asking for the size first, because files in /proc
    // commonly report a size of 0.
    while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
        text.append(buffer, got);
        if (text.size() > kTextLimit)
            return std::nullopt;
    }
    // fread returns 0 both at the end and on an error; only ferror tells them apart, and a partly
    // read text is dropped.
    if (std::ferror(file.get()))
        return std::nullopt;  // sysfs attributes may fail on read (speed of a down link)
    return text;
}

std::string ReadLine(const std::string& relative)
{
    std::optional<std::string> text = Read(relative);
    if (!text)
        return std::string();
    // Without a newline find gives npos and substr takes the whole text. A file that starts with a
    // blank line reads as "".
    return Trim(text->substr(0, text->find('\n')));
}

std::string ReadBytes(const std::string& relative, size_t limit)
{
    std::optional<std::string> bytes = Read(relative);
    // Content over the limit is refused whole, never cut, so a caller does not parse a truncated
    // blob. Exactly limit bytes still pass.
    if (!bytes || bytes->size() > limit)
        return std::string();
    return *bytes;
}

bool Exists(const std::string& relative)
{
    struct stat info {};
    // stat follows symbolic links, so a link whose target is gone counts as absent.
    return ::stat(RootedPath(relative).c_str(), &info) == 0;
}

std::vector<std::string> List(const std::string& relative)
{
    std::vector<std::string> names;
    DIR* folder = ::opendir(RootedPath(relative).c_str());
    if (!folder)
        return names;
    while (dirent* entry = ::readdir(folder)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(folder);
    // readdir promises no order. The sort is by bytes, not by number, so "cpu10" comes before
    // "cpu2".
    std::sort(names.begin(), names.end());
    return names;
}

std::string LinkTarget(const std::string& relative)
{
    char target[PATH_MAX];
    ssize_t length = ::readlink(RootedPath(relative).c_str(), target, sizeof target - 1);
    if (length <= 0)
        return std::string();
    // readlink writes no terminating zero, so the string must be built from the returned length.
    return std::string(target, static_cast<size_t>(length));
}

std::string LinkName(const std::string& relative)
{
    std::string target = LinkTarget(relative);
    size_t slash = target.rfind('/');
    // A target of "../../bus/pci/drivers/e1000e" gives "e1000e"; one without a slash is returned
    // whole.
    return slash == std::string::npos ? target : target.substr(slash + 1);
}

}  // namespace files

std::string Trim(const std::string& text)
{
    const char* blanks = " \t\r\n\v\f";
    size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return std::string();
    size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

bool StartsWith(const std::string& text, const std::string& prefix)
{
    // compare clamps the count to the text's length, so a text shorter than the prefix simply
    // compares unequal.
    return text.compare(0, prefix.size(), prefix) == 0;
}

namespace {

// Calls split for each line and collects the pairs it accepts; lines it rejects and empty keys are
// skipped.
template <class Split>
std::map<std::string, std::string> ParseLines(const std::string& text, Split split)
{
    std::map<std::string, std::string> pairs;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // A last line without a newline still counts; start then moves past the size and ends the
        // loop.
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        std::string key;
        std::string value;
        // emplace leaves an existing key alone, which is what makes the first occurrence win.
        if (split(line, &key, &value) && !key.empty())
            pairs.emplace(key, value);
    }
    return pairs;
}

std::string Unquote(const std::string& value)
{
    // The size test keeps a lone quote from serving as both ends. Only the outer pair goes;
    // backslash escapes inside stay as they are.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

}  // namespace

std::map<std::string, std::string> ParseColonPairs(const std::string& text)
{
    return ParseLines(text, [](const std::string& line, std::string* key, std::string* value) {
        // Splits at the first colon only, so "a: b:c" gives the value "b:c".
        size_t colon = line.find(':');
        if (colon == std::string::npos)
            return false;
        *key = Trim(line.substr(0, colon));
        *value = Trim(line.substr(colon + 1));
        return true;
    });
}

std::map<std::string, std::string> ParseAssignments(const std::string& text)
{
    return ParseLines(text, [](const std::string& line, std::string* key, std::string* value) {
        std::string trimmed = Trim(line);
        size_t equals = trimmed.find('=');
        if (trimmed.empty() || trimmed[0] == '#' || equals == std::string::npos)
            return false;
        *key = Trim(trimmed.substr(0, equals));
        *value = Unquote(Trim(trimmed.substr(equals + 1)));
        return true;
    });
}

std::wstring Widen(const std::string& text)
{
    std::wstring wide;
    wide.reserve(text.size());
    size_t at = 0;
    while (at < text.size()) {
        // The lead byte tells how many bytes follow: one for C2..DF, two for E0..EF, three for
        // F0..F4. Bytes 80..C1 cannot start a valid sequence and get 0.
        unsigned char lead = static_cast<unsigned char>(text[at]);
        // Bytes F5..FF never start a sequence: they stay as themselves.
        int extra = lead >= 0xF5 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 ? 1 : 0;
        if (lead >= 0x80 && extra == 0) {
            wide.push_back(static_cast<wchar_t>(lead));  // stray byte kept as itself
            ++at;
            continue;
        }
        // The mask keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for one, two or three
        // extra bytes. For E2 82 AC the code starts at 2, becomes 0x82 and ends as 0x20AC.
        char32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
        bool valid = true;
        for (int i = 1; valid && i <= extra; ++i) {
            // The bounds test comes first, so a sequence cut off by the end of the text is not
            // read past it.
            if (at + i >= text.size() || (static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80)
                valid = false;
            else
                code = (code << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
        }
        // Rejects broken sequences, longer encodings than needed, values above 10FFFF and
        // surrogates. Only the lead byte is consumed, so decoding resumes at the very next byte
        // and intact text after it survives.
        if (!valid || (extra == 2 && code < 0x800) || (extra == 3 && (code < 0x10000 || code > 0x10FFFF)) ||
            (code >= 0xD800 && code <= 0xDFFF)) {
            wide.push_back(static_cast<wchar_t>(lead));
            ++at;
            continue;
        }
        // wchar_t has 32 bits on Linux, so one element holds any code point.
        wide.push_back(static_cast<wchar_t>(code));
        at += extra + 1;
    }
    return wide;
}

Variant TextValue(const std::string& text)
{
    return text.empty() ? Variant::Null() : Variant::String(Widen(text));
}

std::string PciVendorName(const std::string& vendor_id)
{
    static const std::pair<unsigned, const char*> kVendors[] = {
        {0x1002, "Advanced Micro Devices, Inc."},
        {0x1022, "Advanced Micro Devices, Inc."},
        {0x10de, "NVIDIA"},
        {0x8086, "Intel Corporation"},
        {0x10ec, "Realtek Semiconductor Co., Ltd."},
        {0x14e4, "Broadcom Inc."},
        {0x168c, "Qualcomm Atheros"},
        {0x17cb, "Qualcomm"},
        {0x15b3, "Mellanox Technologies"},
        {0x1969, "Qualcomm Atheros"},
        {0x1af4, "Red Hat, Inc."},
        {0x1b36, "Red Hat, Inc."},
        {0x1234, "QEMU"},
        {0x15ad, "VMware"},
        {0x80ee, "InnoTek Systemberatung GmbH"},
        {0x1414, "Microsoft Corporation"},
        {0x1ae0, "Google, Inc."},
        {0x1d0f, "Amazon.com, Inc."},
        {0x144d, "Samsung Electronics Co Ltd"},
        {0x1c5c, "SK hynix"},
        {0x15b7, "Sandisk Corp"},
        {0x1e0f, "KIOXIA Corporation"},
        {0x1102, "Creative Labs"},
        {0x13f6, "C-Media Electronics Inc"},
        {0x1106, "VIA Technologies, Inc."},
        {0x102b, "Matrox Electronics Systems Ltd."},
        {0x1a03, "ASPEED Technology, Inc."},
        {0x5143, "Qualcomm"},
    };
    std::string id = Trim(vendor_id);
    if (StartsWith(id, "0x") || StartsWith(id, "0X"))
        id = id.substr(2);
    // Only one to four hex digits get through, so stoul cannot throw below and the number is at
    // most 0xFFFF.
    if (id.empty() || id.size() > 4 || id.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return std::string();
    unsigned number = static_cast<unsigned>(std::stoul(id, nullptr, 16));
    for (const auto& vendor : kVendors) {
        if (vendor.first == number)
            return vendor.second;
    }
    return std::string();
}

}  // namespace wmi
}  // namespace velqo
