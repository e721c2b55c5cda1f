#pragma once

#include "platform/wmi/hresult.h"
#include "platform/wmi/variant.h"

#include <string>
#include <utility>
#include <vector>

namespace velqo {
namespace wmi {

// Property and class names match without regard to (ASCII) letter case.
bool NamesEqual(const std::wstring& a, const std::wstring& b);

// One object of a class: its properties in the order they were set.
class Row {
public:
    Row() = default;
    Row(std::initializer_list<std::pair<std::wstring, Variant>> properties);

    // Sets a property, replacing one of the same name.
    void Set(const std::wstring& name, Variant value);
    // The property's value, or kNotFound when the row does not have it.
    HResult Get(const std::wstring& name, Variant* value) const;
    bool Has(const std::wstring& name) const;
    const std::vector<std::pair<std::wstring, Variant>>& Properties() const { return properties_; }

private:
    std::vector<std::pair<std::wstring, Variant>> properties_;
};

}  // namespace wmi
}  // namespace velqo
