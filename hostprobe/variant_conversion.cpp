/*
 * Moves loosely typed property values into typed record fields. The numeric AssignProperty
 * overloads go through ReadIntegerBits or ReadReal, which report whether the value holds a number,
 * and write the field only if it does. The vector overloads forward to FromVariant, where
 * ArrayToVector checks the element type and converts element by element. Array failures travel as
 * exceptions inside ArrayToVector and end there as one debug message.
 */
#include "hostprobe/variant_conversion.h"

#include "platform/wmi/debug_output.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace velqo {
namespace os {

namespace {

// The value's integer, or false when it carries none.
bool ReadIntegerBits(const wmi::Variant& value, std::int64_t* bits)
{
    if (value.IsInteger()) {
        *bits = value.IntegerValue();
        return true;
    }
    if (value.IsReal()) {
        double real = std::trunc(value.RealValue());
        // Converting a double outside the 64-bit range is undefined, so the limits sit just inside
        // 2^63 (about 9.223e18). Infinity and NaN are refused as well; -2.7 has become -2 by now.
        if (!std::isfinite(real) || real < -9.2e18 || real > 9.2e18)
            return false;
        *bits = static_cast<std::int64_t>(real);
        return true;
    }
    return false;
}

bool ReadReal(const wmi::Variant& value, double* real)
{
    if (value.IsReal()) {
        *real = value.RealValue();
        return true;
    }
    if (value.IsInteger()) {
        *real = static_cast<double>(value.IntegerValue());
        return true;
    }
    return false;
}

void Check(wmi::HResult hr)
{
    // Turns a failed result code into an exception, so that the single handler in ArrayToVector
    // covers the array calls.
    if (wmi::Failed(hr))
        throw std::runtime_error("array call failed");
}

template <class Element, class Convert>
void ArrayToVector(const wmi::Variant& value, std::uint16_t element_type, std::vector<Element>& out,
                   Convert convert)
{
    const wmi::SafeArray* array = value.ArrayValue();
    if (value.IsNull() || !array)
        return;
    try {
        std::uint16_t type = wmi::kVtEmpty;
        Check(array->GetVartype(&type));
        // The match is exact: an array of another integer width is refused, not converted.
        if (type != element_type)
            throw std::runtime_error("wrong element type");
        long lower = 0;
        long upper = -1;
        Check(array->GetLBound(&lower));
        Check(array->GetUBound(&upper));
        std::vector<Element> elements;
        // The bounds are inclusive and need not start at 0. An upper bound below the lower one
        // means no elements, and `out` then becomes empty.
        for (long index = lower; index <= upper; ++index) {
            wmi::Variant element;
            Check(array->GetElement(index, &element));
            elements.push_back(convert(element));
        }
        // Replaces `out` only after the last element has converted, so a failure halfway leaves no
        // partial result.
        out = std::move(elements);
    } catch (...) {
        // The exception is not passed on, so a caller sees a failure only as an unchanged vector.
        wmi::WriteDebugOutput(L"FromVariant exception");
    }
}

}  // namespace

void CopyWideText(const wchar_t* text, std::wstring& out)
{
    if (!text) {
        out.clear();
        return;
    }
    out.assign(text);
}

void AssignProperty(const wmi::Variant& value, std::wstring& field)
{
    if (value.IsNull())
        return;
    CopyWideText(value.StringValue(), field);
}

void AssignProperty(const wmi::Variant& value, std::uint8_t& field)
{
    std::int64_t bits = 0;
    // Keeps the low byte, without clamping: 0x1FF is stored as 255.
    if (ReadIntegerBits(value, &bits))
        field = static_cast<std::uint8_t>(bits & 0xFF);
}

void AssignProperty(const wmi::Variant& value, std::int16_t& field)
{
    std::int64_t bits = 0;
    // Goes through the unsigned type to keep the bit pattern, so 65535 is stored as -1.
    if (ReadIntegerBits(value, &bits))
        field = static_cast<std::int16_t>(static_cast<std::uint16_t>(bits & 0xFFFF));
}

void AssignProperty(const wmi::Variant& value, std::int32_t& field)
{
    std::int64_t bits = 0;
    // In the same way 4294967295 becomes -1.
    if (ReadIntegerBits(value, &bits))
        field = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits & 0xFFFFFFFF));
}

void AssignProperty(const wmi::Variant& value, std::uint32_t& field)
{
    std::int64_t bits = 0;
    if (ReadIntegerBits(value, &bits))
        field = static_cast<std::uint32_t>(bits & 0xFFFFFFFF);
}

void AssignProperty(const wmi::Variant& value, std::int64_t& field)
{
    std::int64_t bits = 0;
    if (ReadIntegerBits(value, &bits))
        field = bits;
}

void AssignProperty(const wmi::Variant& value, bool& field)
{
    // 0x10000 has its low 16 bits clear and so counts as false. Reals do not go through
    // ReadIntegerBits, which would truncate 0.5 to 0; here 0.5 is true.
    if (value.IsInteger())
        field = (value.IntegerValue() & 0xFFFF) != 0;
    else if (value.IsReal())
        field = value.RealValue() != 0.0;
}

void AssignProperty(const wmi::Variant& value, float& field)
{
    double real = 0.0;
    if (ReadReal(value, &real))
        field = static_cast<float>(real);
}

void AssignProperty(const wmi::Variant& value, double& field)
{
    double real = 0.0;
    if (ReadReal(value, &real))
        field = real;
}

void AssignProperty(const wmi::Variant& value, std::vector<std::wstring>& field)
{
    FromVariant(value, field);
}

void AssignProperty(const wmi::Variant& value, std::vector<int>& field)
{
    FromVariant(value, field);
}

void FromVariant(const wmi::Variant& value, std::vector<int>& out)
{
    ArrayToVector(value, wmi::kVtI4, out,
                  [](const wmi::Variant& element) { return static_cast<int>(element.IntegerValue()); });
}

void FromVariant(const wmi::Variant& value, std::vector<std::wstring>& out)
{
    ArrayToVector(value, wmi::kVtBstr, out, [](const wmi::Variant& element) {
        // Goes through CopyWideText because building a std::wstring straight from a null pointer
        // is undefined.
        std::wstring text;
        CopyWideText(element.StringValue(), text);
        return text;
    });
}

}  // namespace os
}  // namespace velqo
