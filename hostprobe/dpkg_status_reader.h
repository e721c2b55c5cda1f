#pragma once

#include <map>
#include <string>
#include <vector>

namespace velqo {
namespace os {

// One paragraph of a dpkg status file: field name → value, continuation
// lines joined with '\n'. Names keep their spelling; lookups ignore case.
class DpkgStanza {
public:
    void Set(const std::string& name, const std::string& value);
    void Append(const std::string& name, const std::string& continuation);
    std::string Get(const std::string& name) const;
    bool Has(const std::string& name) const;

private:
    std::map<std::string, std::string> fields_;  // keys in lower case
};

// Splits a status file's text into its paragraphs.
std::vector<DpkgStanza> ParseDpkgStatus(const std::string& text);

// Decodes UTF-8; every byte that is not part of a valid sequence is kept as
// the character of the same number (U+0080..U+00FF), so nothing is lost.
std::wstring DecodeUtf8Lossless(const std::string& bytes);

}  // namespace os
}  // namespace velqo
