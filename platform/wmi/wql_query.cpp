/*
 * Parses a small subset of WQL: a select list, one class and an optional WHERE that tests a single
 * property for null. Tokenize cuts the text up, then Parse walks the tokens with one position that
 * ParseSelectList advances, filling the WqlQuery on the way. Tokens that do not fit or are left
 * over make the whole parse fail. Matches later applies the stored condition to one row at a time.
 */
#include "platform/wmi/wql_query.h"

#include <cwctype>

namespace velqo {
namespace wmi {

namespace {

// Separators and operators split words even without spaces, so "A<>NULL" gives A, <> and NULL.
std::vector<std::wstring> Tokenize(const std::wstring& text)
{
    std::vector<std::wstring> tokens;
    std::wstring current;
    auto flush = [&] {
        if (!current.empty())
            tokens.push_back(current);
        current.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        wchar_t c = text[i];
        if (std::iswspace(c)) {
            flush();
        } else if (c == L',' || c == L'*' || c == L'=') {
            flush();
            tokens.emplace_back(1, c);
        } else if ((c == L'!' || c == L'<') && i + 1 < text.size() &&
                   (text[i + 1] == L'=' || (c == L'<' && text[i + 1] == L'>'))) {
            flush();
            tokens.push_back(text.substr(i, 2));
            // Skips the operator's second character, which was taken together with the first.
            ++i;
        } else {
            // A lone ! or < also lands here and becomes part of a word, which then fails as an
            // identifier or keyword.
            current += c;
        }
    }
    flush();
    return tokens;
}

bool IsIdentifier(const std::wstring& token)
{
    if (token.empty() || !(std::iswalpha(token[0]) || token[0] == L'_'))
        return false;
    for (wchar_t c : token) {
        if (!(std::iswalnum(c) || c == L'_'))
            return false;
    }
    return true;
}

bool ParseSelectList(const std::vector<std::wstring>& tokens, size_t* pos, WqlQuery* query)
{
    if (*pos < tokens.size() && tokens[*pos] == L"*") {
        ++*pos;
        return true;
    }
    // FROM is itself a valid identifier, so it is excluded by name; otherwise "SELECT FROM X"
    // would take it as a property.
    while (*pos < tokens.size() && IsIdentifier(tokens[*pos]) && !NamesEqual(tokens[*pos], L"FROM")) {
        query->properties.push_back(tokens[(*pos)++]);
        // Without a comma the list ends here, so in "SELECT A B FROM X" Parse finds B where it
        // needs FROM and fails.
        if (*pos < tokens.size() && tokens[*pos] == L",")
            ++*pos;
        else
            break;
    }
    return !query->properties.empty();
}

// Prop != NULL | Prop <> NULL | Prop = NULL | Prop IS [NOT] NULL
bool ParseCondition(const std::vector<std::wstring>& tokens, size_t pos, WqlQuery* query)
{
    // When WHERE is the last token pos equals the token count, and the empty rest is turned down
    // by the size test before any element is read.
    std::vector<std::wstring> rest(tokens.begin() + static_cast<long>(pos), tokens.end());
    if (rest.size() < 3 || !IsIdentifier(rest[0]) || !NamesEqual(rest.back(), L"NULL"))
        return false;
    query->where_property = rest[0];
    if (rest.size() == 3 && (rest[1] == L"!=" || rest[1] == L"<>")) {
        query->where_is_null = false;
        return true;
    }
    // "= NULL" means the same as IS NULL here, unlike in standard SQL, where such a comparison is
    // never true.
    if (rest.size() == 3 && (rest[1] == L"=" || NamesEqual(rest[1], L"IS"))) {
        query->where_is_null = true;
        return true;
    }
    if (rest.size() == 4 && NamesEqual(rest[1], L"IS") && NamesEqual(rest[2], L"NOT")) {
        query->where_is_null = false;
        return true;
    }
    return false;
}

// Three forms count as null: the null type, an empty value and a string value without text. A
// string of length zero does not.
bool IsNullValue(const Variant& value)
{
    return value.IsNull() || value.IsEmpty() || (value.Type() == kVtBstr && value.StringValue() == nullptr);
}

}  // namespace

std::optional<WqlQuery> WqlQuery::Parse(const std::wstring& text)
{
    std::vector<std::wstring> tokens = Tokenize(text);
    WqlQuery query;
    size_t pos = 0;
    if (tokens.empty() || !NamesEqual(tokens[pos++], L"SELECT"))
        return std::nullopt;
    if (!ParseSelectList(tokens, &pos, &query))
        return std::nullopt;
    // Both FROM and the class name must be present before either token is read.
    if (pos + 1 >= tokens.size() || !NamesEqual(tokens[pos], L"FROM") || !IsIdentifier(tokens[pos + 1]))
        return std::nullopt;
    query.class_name = tokens[pos + 1];
    pos += 2;
    if (pos == tokens.size())
        return query;
    if (!NamesEqual(tokens[pos], L"WHERE") || !ParseCondition(tokens, pos + 1, &query))
        return std::nullopt;
    return query;
}

bool WqlQuery::Matches(const Row& row) const
{
    // ParseCondition stores only a valid, so non-empty, identifier, which lets an empty name stand
    // for a query without WHERE.
    if (where_property.empty())
        return true;
    Variant value;
    // A property the row lacks counts as null, so a misspelt name matches every row with "= NULL"
    // and none with "!= NULL".
    bool is_null = Failed(row.Get(where_property, &value)) || IsNullValue(value);
    return is_null == where_is_null;
}

}  // namespace wmi
}  // namespace velqo
