/*
 * Stores an object's properties as a list of name and value pairs that is searched from the front.
 * Set keeps names unique under NamesEqual, which is why Get can stop at the first match.
 */
#include "platform/wmi/row.h"

#include <algorithm>

namespace velqo {
namespace wmi {

namespace {

// Folds A to Z only and ignores the locale, so accented letters still differ by case.
wchar_t FoldAscii(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

}  // namespace

bool NamesEqual(const std::wstring& a, const std::wstring& b)
{
    // The sizes must be compared first, because std::equal reads as many characters from b as a
    // has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
               return FoldAscii(x) == FoldAscii(y);
           });
}

Row::Row(std::initializer_list<std::pair<std::wstring, Variant>> properties)
{
    // Going through Set means a repeated name in the list keeps its first position but takes the
    // last value.
    for (const auto& property : properties)
        Set(property.first, property.second);
}

void Row::Set(const std::wstring& name, Variant value)
{
    for (auto& property : properties_) {
        if (NamesEqual(property.first, name)) {
            property.second = std::move(value);
            return;
        }
    }
    properties_.emplace_back(name, std::move(value));
}

HResult Row::Get(const std::wstring& name, Variant* value) const
{
    for (const auto& property : properties_) {
        if (NamesEqual(property.first, name)) {
            // A null value pointer turns the call into a pure existence test, which Has relies on.
            if (value)
                *value = property.second;
            return kOk;
        }
    }
    return kNotFound;
}

bool Row::Has(const std::wstring& name) const
{
    return Succeeded(Get(name, nullptr));
}

}  // namespace wmi
}  // namespace velqo
