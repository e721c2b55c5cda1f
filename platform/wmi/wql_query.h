#pragma once

#include "platform/wmi/row.h"

#include <optional>
#include <string>
#include <vector>

namespace velqo {
namespace wmi {

// The part of WQL the inventory uses:
//   SELECT * | p1, p2, ... FROM Class [WHERE Prop (!= | <>) NULL | Prop IS [NOT] NULL | Prop = NULL]
struct WqlQuery {
    std::wstring class_name;
    std::vector<std::wstring> properties;  // empty: all
    std::wstring where_property;           // empty: no condition
    bool where_is_null = false;            // true: keep rows where it is null

    static std::optional<WqlQuery> Parse(const std::wstring& text);

    // Whether a row passes the condition; a missing property counts as null.
    bool Matches(const Row& row) const;
};

}  // namespace wmi
}  // namespace velqo
