#pragma once

#include "platform/wmi/hresult.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velqo {
namespace wmi {

// Value types, numbered as the property values of the query layer are.
enum VarType : std::uint16_t {
    kVtEmpty = 0,
    kVtNull = 1,
    kVtI2 = 2,
    kVtI4 = 3,
    kVtR4 = 4,
    kVtR8 = 5,
    kVtBstr = 8,
    kVtBool = 11,
    kVtI1 = 16,
    kVtUI1 = 17,
    kVtUI2 = 18,
    kVtUI4 = 19,
    kVtI8 = 20,
    kVtUI8 = 21,
    kVtArray = 0x2000,
};

class SafeArray;

// One property value: empty, null, an integer of some width, a boolean,
// a real, a (possibly null) string or a one-dimensional array.
class Variant {
public:
    Variant() = default;

    static Variant Null();
    static Variant Int8(std::int8_t value);
    static Variant UInt8(std::uint8_t value);
    static Variant Int16(std::int16_t value);
    static Variant UInt16(std::uint16_t value);
    static Variant Int32(std::int32_t value);
    static Variant UInt32(std::uint32_t value);
    static Variant Int64(std::int64_t value);
    static Variant UInt64(std::uint64_t value);
    static Variant Bool(bool value);
    static Variant Real32(float value);
    static Variant Real64(double value);
    static Variant String(std::wstring value);
    static Variant NullString();  // a string value without text
    static Variant Array(SafeArray array);
    static Variant IntArray(const std::vector<std::int32_t>& values);
    static Variant StringArray(const std::vector<std::wstring>& values);

    // The value's type; arrays carry kVtArray with their element type.
    std::uint16_t Type() const { return type_; }
    bool IsNull() const { return type_ == kVtNull; }
    bool IsEmpty() const { return type_ == kVtEmpty; }
    bool IsArray() const { return (type_ & kVtArray) != 0; }
    bool IsInteger() const;  // any integer width or a boolean
    bool IsReal() const { return type_ == kVtR4 || type_ == kVtR8; }

    // The integer (booleans read as 0 or -1); 0 for other types.
    std::int64_t IntegerValue() const { return integer_; }
    // The real; 0 for other types.
    double RealValue() const { return real_; }
    // The text of a string value; null for a null string and other types.
    const wchar_t* StringValue() const;
    // The array of an array value; null for other types.
    const SafeArray* ArrayValue() const { return array_.get(); }

    void Clear() { *this = Variant(); }

private:
    std::uint16_t type_ = kVtEmpty;
    std::int64_t integer_ = 0;
    double real_ = 0.0;
    std::optional<std::wstring> text_;
    std::shared_ptr<const SafeArray> array_;
};

// A one-dimensional array of values of one element type.
class SafeArray {
public:
    SafeArray(std::uint16_t element_type, std::vector<Variant> elements, long lower_bound = 0);

    HResult GetVartype(std::uint16_t* type) const;
    HResult GetLBound(long* bound) const;
    HResult GetUBound(long* bound) const;
    // Element at an index between the bounds; an element that does not hold
    // the array's element type reads as kBadVarType.
    HResult GetElement(long index, Variant* element) const;

private:
    std::uint16_t element_type_;
    std::vector<Variant> elements_;
    long lower_bound_;
};

}  // namespace wmi
}  // namespace velqo
