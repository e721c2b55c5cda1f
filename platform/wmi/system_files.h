#pragma once

#include "platform/wmi/variant.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velqo {
namespace wmi {

// Reading the files of /proc, /sys and /etc below the providers' root. Every
// path is relative to the root; a missing, unreadable (root-only) or
// oversized file reads as absent and is never an error.
namespace files {

std::optional<std::string> Read(const std::string& relative);
// The first line without surrounding white space; "" when absent.
std::string ReadLine(const std::string& relative);
// Binary content (EDID blobs and the like); empty when absent.
std::string ReadBytes(const std::string& relative, size_t limit);
bool Exists(const std::string& relative);
// Entry names of a folder, sorted, without "." and ".."; empty when absent.
std::vector<std::string> List(const std::string& relative);
// The last path element of a symbolic link's target; "" when not a link.
std::string LinkName(const std::string& relative);
// The full target of a symbolic link; "" when not a link.
std::string LinkTarget(const std::string& relative);

}  // namespace files

// "Key: value" lines (meminfo, cpuinfo blocks) and KEY=value lines
// (os-release, uevent; quotes removed). Keys and values trimmed; the first
// occurrence of a key wins.
std::map<std::string, std::string> ParseColonPairs(const std::string& text);
std::map<std::string, std::string> ParseAssignments(const std::string& text);

std::string Trim(const std::string& text);
bool StartsWith(const std::string& text, const std::string& prefix);
// Decodes UTF-8; stray bytes become the character of the same number.
std::wstring Widen(const std::string& text);

// A text value, or a null one for an empty text (WMI delivers absent texts
// as NULL).
Variant TextValue(const std::string& text);

// Manufacturer names of the common PCI vendor ids ("0x8086" → "Intel
// Corporation"); "" for unknown ids.
std::string PciVendorName(const std::string& vendor_id);

}  // namespace wmi
}  // namespace velqo
