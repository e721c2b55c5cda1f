#pragma once

#include "platform/wmi/variant.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velqo {
namespace os {

// `out` becomes a copy of `text`, or empty when there is no text.
void CopyWideText(const wchar_t* text, std::wstring& out);

// Property value → record field, chosen by the field's type. A null or
// empty value, or one that carries no number for a numeric field, leaves
// the field as it was. Integers are copied bit for bit into the field's
// width (the low half, the low byte); reals are truncated toward zero;
// booleans are the value's low 16 bits being non-zero.
void AssignProperty(const wmi::Variant& value, std::wstring& field);
void AssignProperty(const wmi::Variant& value, std::uint8_t& field);
void AssignProperty(const wmi::Variant& value, std::int16_t& field);
void AssignProperty(const wmi::Variant& value, std::int32_t& field);
void AssignProperty(const wmi::Variant& value, std::uint32_t& field);
void AssignProperty(const wmi::Variant& value, std::int64_t& field);
void AssignProperty(const wmi::Variant& value, bool& field);
void AssignProperty(const wmi::Variant& value, float& field);
void AssignProperty(const wmi::Variant& value, double& field);
void AssignProperty(const wmi::Variant& value, std::vector<std::wstring>& field);
void AssignProperty(const wmi::Variant& value, std::vector<int>& field);

// Array value → vector. A null value or one without an array leaves `out`
// alone; an array of the wrong element type (or any failing array call)
// writes "FromVariant exception" to the debug output once and leaves `out`
// alone; otherwise `out` becomes the array's elements (null strings empty).
void FromVariant(const wmi::Variant& value, std::vector<int>& out);
void FromVariant(const wmi::Variant& value, std::vector<std::wstring>& out);

}  // namespace os
}  // namespace velqo
