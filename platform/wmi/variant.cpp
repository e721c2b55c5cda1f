/*
 * Builds typed values through static factories and reads typed arrays with checked bounds. A
 * factory sets the type and at most the one field that type uses, so an accessor meant for another
 * type finds 0 or null. Integers of all widths and booleans share one 64-bit field, and only the
 * type records the width. Copies of an array value share one const SafeArray instead of copying
 * its elements.
 */
#include "platform/wmi/variant.h"

namespace velqo {
namespace wmi {

Variant Variant::Null()
{
    Variant v;
    v.type_ = kVtNull;
    return v;
}

// Signed values keep their sign when widened. A UInt64 above the signed range keeps its bits but
// reads back negative: the largest one gives -1 from IntegerValue and must be cast to
// std::uint64_t.
#define VELQO_WMI_INTEGER_FACTORY(Name, CType, Vt)     \
    Variant Variant::Name(CType value)                 \
    {                                                  \
        Variant v;                                     \
        v.type_ = Vt;                                  \
        v.integer_ = static_cast<std::int64_t>(value); \
        return v;                                      \
    }

VELQO_WMI_INTEGER_FACTORY(Int8, std::int8_t, kVtI1)
VELQO_WMI_INTEGER_FACTORY(UInt8, std::uint8_t, kVtUI1)
VELQO_WMI_INTEGER_FACTORY(Int16, std::int16_t, kVtI2)
VELQO_WMI_INTEGER_FACTORY(UInt16, std::uint16_t, kVtUI2)
VELQO_WMI_INTEGER_FACTORY(Int32, std::int32_t, kVtI4)
VELQO_WMI_INTEGER_FACTORY(UInt32, std::uint32_t, kVtUI4)
VELQO_WMI_INTEGER_FACTORY(Int64, std::int64_t, kVtI8)
VELQO_WMI_INTEGER_FACTORY(UInt64, std::uint64_t, kVtUI8)

#undef VELQO_WMI_INTEGER_FACTORY

Variant Variant::Bool(bool value)
{
    Variant v;
    v.type_ = kVtBool;
    // True is -1, all bits set, so callers should compare with 0 and not with 1.
    v.integer_ = value ? -1 : 0;
    return v;
}

Variant Variant::Real32(float value)
{
    Variant v;
    v.type_ = kVtR4;
    // Widening to double is exact but keeps the float's rounding, so Real32(0.1f) does not read
    // back equal to 0.1.
    v.real_ = value;
    return v;
}

Variant Variant::Real64(double value)
{
    Variant v;
    v.type_ = kVtR8;
    v.real_ = value;
    return v;
}

Variant Variant::String(std::wstring value)
{
    Variant v;
    v.type_ = kVtBstr;
    // text_ is set even for an empty string, so StringValue returns a pointer to L"" here but null
    // for NullString.
    v.text_ = std::move(value);
    return v;
}

Variant Variant::NullString()
{
    Variant v;
    v.type_ = kVtBstr;
    return v;
}

Variant Variant::Array(SafeArray array)
{
    std::uint16_t element_type = kVtEmpty;
    // The element type must be read before the array is moved away below. An array of kVtI4 gets
    // the type 0x2000 | 3 = 0x2003.
    array.GetVartype(&element_type);
    Variant v;
    v.type_ = static_cast<std::uint16_t>(kVtArray | element_type);
    v.array_ = std::make_shared<const SafeArray>(std::move(array));
    return v;
}

Variant Variant::IntArray(const std::vector<std::int32_t>& values)
{
    std::vector<Variant> elements;
    for (std::int32_t value : values)
        elements.push_back(Int32(value));
    return Array(SafeArray(kVtI4, std::move(elements)));
}

Variant Variant::StringArray(const std::vector<std::wstring>& values)
{
    std::vector<Variant> elements;
    for (const std::wstring& value : values)
        elements.push_back(String(value));
    return Array(SafeArray(kVtBstr, std::move(elements)));
}

// An array of integers is not an integer here, because the kVtArray bit makes its type miss each
// case.
bool Variant::IsInteger() const
{
    switch (type_) {
        case kVtI1:
        case kVtUI1:
        case kVtI2:
        case kVtUI2:
        case kVtI4:
        case kVtUI4:
        case kVtI8:
        case kVtUI8:
        case kVtBool:
            return true;
        default:
            return false;
    }
}

const wchar_t* Variant::StringValue() const
{
    if (type_ != kVtBstr || !text_)
        return nullptr;
    // The pointer refers to this Variant's own text and is valid only until the Variant is changed
    // or destroyed.
    return text_->c_str();
}

// Element types are not checked here; GetElement checks the one it is asked for.
SafeArray::SafeArray(std::uint16_t element_type, std::vector<Variant> elements, long lower_bound)
    : element_type_(element_type), elements_(std::move(elements)), lower_bound_(lower_bound)
{
}

HResult SafeArray::GetVartype(std::uint16_t* type) const
{
    if (!type)
        return kInvalidArg;
    *type = element_type_;
    return kOk;
}

HResult SafeArray::GetLBound(long* bound) const
{
    if (!bound)
        return kInvalidArg;
    *bound = lower_bound_;
    return kOk;
}

// The bound is inclusive: three elements from 0 give 2. An empty array gives lower_bound_ - 1, so
// a loop from lower to upper bound runs zero times.
HResult SafeArray::GetUBound(long* bound) const
{
    if (!bound)
        return kInvalidArg;
    *bound = lower_bound_ + static_cast<long>(elements_.size()) - 1;
    return kOk;
}

HResult SafeArray::GetElement(long index, Variant* element) const
{
    if (!element)
        return kInvalidArg;
    // With a lower bound of 1 and three elements, indexes 1 to 3 pass and map to positions 0 to 2.
    if (index < lower_bound_ || index - lower_bound_ >= static_cast<long>(elements_.size()))
        return kBadIndex;
    const Variant& found = elements_[static_cast<size_t>(index - lower_bound_)];
    // The match is exact, so a null element in a kVtI4 array also fails.
    if (found.Type() != element_type_)
        return kBadVarType;
    *element = found;
    return kOk;
}

}  // namespace wmi
}  // namespace velqo
