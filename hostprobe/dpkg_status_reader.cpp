#include "hostprobe/dpkg_status_reader.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace velqo {
namespace os {

namespace {

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string Trim(const std::string& text)
{
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Length of the UTF-8 sequence starting at `pos`, or 0 when it is invalid.
size_t ValidSequenceLength(const std::string& s, size_t pos, char32_t* code)
{
    auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char lead = byte(pos);
    size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || pos + length > s.size())
        return 0;
    char32_t value = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (byte(pos + i) & 0x3F);
    }
    static const char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < kMinimum[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    *code = value;
    return length;
}

}  // namespace

void DpkgStanza::Set(const std::string& name, const std::string& value)
{
    fields_[Lower(name)] = value;
}

void DpkgStanza::Append(const std::string& name, const std::string& continuation)
{
    fields_[Lower(name)] += "\n" + continuation;
}

std::string DpkgStanza::Get(const std::string& name) const
{
    auto it = fields_.find(Lower(name));
    return it == fields_.end() ? std::string() : it->second;
}

bool DpkgStanza::Has(const std::string& name) const
{
    return fields_.count(Lower(name)) != 0;
}

std::vector<DpkgStanza> ParseDpkgStatus(const std::string& text)
{
    std::vector<DpkgStanza> stanzas;
    DpkgStanza current;
    bool open = false;
    std::string last_field;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (Trim(line).empty()) {
            if (open)
                stanzas.push_back(current);
            current = DpkgStanza();
            open = false;
            last_field.clear();
            continue;
        }
        if (line[0] == ' ' || line[0] == '\t') {
            // A lone "." stands for an empty line inside a long value.
            std::string body = line.substr(1);
            if (!last_field.empty())
                current.Append(last_field, body == "." ? std::string() : body);
            continue;
        }
        size_t colon = line.find(':');
        if (colon == std::string::npos || colon == 0)
            continue;  // not a field line: skip it, keep the rest
        last_field = line.substr(0, colon);
        current.Set(last_field, Trim(line.substr(colon + 1)));
        open = true;
    }
    if (open)
        stanzas.push_back(current);
    return stanzas;
}

std::wstring DecodeUtf8Lossless(const std::string& bytes)
{
    std::wstring out;
    out.reserve(bytes.size());
    size_t pos = 0;
    while (pos < bytes.size()) {
        char32_t code = 0;
        size_t length = ValidSequenceLength(bytes, pos, &code);
        if (length == 0) {
            out += static_cast<wchar_t>(static_cast<unsigned char>(bytes[pos]));
            ++pos;
        } else {
            out += static_cast<wchar_t>(code);
            pos += length;
        }
    }
    return out;
}

}  // namespace os
}  // namespace velqo
