/*
 * Turns the text of a dpkg status file into a list of paragraphs whose fields can be looked up by
 * name. The parser reads line by line into one current stanza and appends a copy of it to the
 * result at each blank line and at the end of the text. Every access to a stanza lowers the field
 * name first, which is what makes lookups ignore case. Values stay raw bytes throughout, and
 * converting them to wide text is a separate step through DecodeUtf8Lossless.
 */
#include "hostprobe/dpkg_status_reader.h"

#include "platform/wmi/system_files.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace velqo {
namespace os {

namespace {

// Works on its own copy, so the caller's string keeps its spelling.
std::string Lower(std::string text)
{
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // bytes above 0x7F become where char is signed.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Strips only spaces and tabs at both ends and leaves inner ones alone, so "\t a b " becomes "a
// b". A carriage return is not stripped, which is why the parser removes it on its own.
std::string Trim(const std::string& text)
{
    size_t first = text.find_first_not_of(" \t");
    // Covers empty and all-blank input. Without this return, substr would be called with npos as
    // its start and throw std::out_of_range.
    if (first == std::string::npos)
        return std::string();
    // A non-blank character is known to exist here, so this search cannot fail. For " ab " first
    // is 1 and last is 2, giving a length of 2.
    size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

}  // namespace

// Replaces any earlier value, so when a paragraph repeats a field, in whatever case, the last one
// wins.
void DpkgStanza::Set(const std::string& name, const std::string& value)
{
    fields_[Lower(name)] = value;
}

// Adds a line break and then the text to the stored value: "Short" followed by "more" becomes
// "Short\nmore". A field that is absent is created empty by operator[], so its value then starts
// with the line break. The same happens for a field whose first line is empty, as is usual for
// lists that begin on the next line.
void DpkgStanza::Append(const std::string& name, const std::string& continuation)
{
    fields_[Lower(name)] += "\n" + continuation;
}

// A missing field and a field with an empty value both give an empty string; Has tells them apart.
std::string DpkgStanza::Get(const std::string& name) const
{
    // find is used because operator[] would insert the missing key and is not available in a const
    // method.
    auto it = fields_.find(Lower(name));
    return it == fields_.end() ? std::string() : it->second;
}

// True as soon as the field was set, even to an empty value.
bool DpkgStanza::Has(const std::string& name) const
{
    return fields_.count(Lower(name)) != 0;
}

// Accepts any text without reporting errors: lines that fit no rule are skipped, and empty input
// gives an empty list. Paragraphs come out in the order of the text, and a paragraph that contains
// no field line produces no stanza.
std::vector<DpkgStanza> ParseDpkgStatus(const std::string& text)
{
    std::vector<DpkgStanza> stanzas;
    DpkgStanza current;
    // True once the current paragraph has at least one field. This keeps leading blank lines and
    // runs of several blank lines from producing empty stanzas.
    bool open = false;
    // Name of the field that continuation lines belong to; empty means that there is none in this
    // paragraph yet.
    std::string last_field;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // Handles text with CRLF line ends. A line holding only the carriage return would
        // otherwise not count as blank, and two paragraphs would run together.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Has to come before the continuation test, since a line of only spaces or tabs ends the
        // paragraph instead of continuing a value. It also guarantees that line[0] below exists.
        if (Trim(line).empty()) {
            if (open)
                stanzas.push_back(current);
            // Starts afresh so that fields of the finished paragraph do not leak into the next
            // one.
            current = DpkgStanza();
            open = false;
            // Without this, an indented line at the start of the next paragraph would be appended
            // to a field name left over from the previous one.
            last_field.clear();
            continue;
        }
        // Tested before looking for a colon because continuation text may contain one: " see:
        // notes" is part of a value and not a field named "see".
        if (line[0] == ' ' || line[0] == '\t') {
            // A lone "." stands for an empty line inside a long value.
            std::string body = line.substr(1);
            // Only the first blank was removed, so deeper indentation survives: "  item" is stored
            // as " item". A continuation line with no field before it in the paragraph is dropped.
            if (!last_field.empty())
                current.Append(last_field, body == "." ? std::string() : body);
            continue;
        }
        // Only the first colon separates name from value, so "Version: 1:2.3" gives the name
        // "Version" and the value "1:2.3".
        size_t colon = line.find(':');
        if (colon == std::string::npos || colon == 0)
            continue;  // not a field line: skip it, keep the rest
        // Remembered as spelled in the file; Set and Append lower it themselves, so both reach the
        // same entry.
        last_field = line.substr(0, colon);
        current.Set(last_field, Trim(line.substr(colon + 1)));
        open = true;
    }
    // The text may end without a blank line, and the last paragraph would be lost without this.
    if (open)
        stanzas.push_back(current);
    return stanzas;
}

// The decoding itself, including the treatment of invalid bytes, is done by wmi::Widen, so this
// function depends on that behaviour staying as it is.
std::wstring DecodeUtf8Lossless(const std::string& bytes)
{
    return wmi::Widen(bytes);
}

}  // namespace os
}  // namespace velqo
