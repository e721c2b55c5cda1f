/*
 * Checks how variants are turned into typed record fields. AssignProperty fills single fields and
 * FromVariant fills vectors; both leave numbers untouched when the value does not fit the target's
 * kind. Text has its own rules, under which only a null keeps the old content. Tests of single
 * fields go through Convert, which offers one variant to seven field types at once, while array
 * tests also watch the debug output.
 */
#include "hostprobe/variant_conversion.h"

#include "platform/wmi/debug_output.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace velqo::os {
namespace {

using ::testing::ElementsAre;
using wmi::Variant;

// Every numeric field starts at a sentinel so "left alone" is visible.
struct Fields {
    std::uint8_t byte = 9;
    std::int16_t small = 9;
    std::int32_t word = 9;
    std::int64_t wide = 9;
    bool flag = true;
    float real = 9.0f;
    std::wstring text = L"before";
};

// Starts from fresh sentinels on each call, so one result cannot leak into the next.
Fields Convert(const Variant& value)
{
    Fields f;
    AssignProperty(value, f.byte);
    AssignProperty(value, f.small);
    AssignProperty(value, f.word);
    AssignProperty(value, f.wide);
    AssignProperty(value, f.flag);
    AssignProperty(value, f.real);
    AssignProperty(value, f.text);
    return f;
}

TEST(VariantConversionTest, NumbersAreCopiedBitForBitIntoTheFieldsWidth)
{
    // The low 8 bits are 0x78 and the low 16 are 0x5678. The flag is true because those 16 bits
    // are not zero, and a float can hold 305419896 only approximately.
    Fields f = Convert(Variant::Int32(0x12345678));
    EXPECT_EQ(f.byte, 0x78);
    EXPECT_EQ(f.small, 0x5678);
    EXPECT_EQ(f.word, 0x12345678);
    EXPECT_EQ(f.wide, 0x12345678);
    EXPECT_TRUE(f.flag);
    EXPECT_FLOAT_EQ(f.real, 305419896.0f);
    EXPECT_EQ(f.text, L"");  // a number has no text

    // uint16 values arrive as 32-bit integers: the low half, bit for bit.
    f = Convert(Variant::Int32(65535));
    // 65535 is 0xFFFF, which reads as -1 in a signed 16-bit field.
    EXPECT_EQ(f.small, -1);
    f = Convert(Variant::UInt32(0xFFFFFFFFu));
    EXPECT_EQ(f.word, -1);
    // Only the low 16 bits count as the boolean.
    f = Convert(Variant::Int32(0x10000));
    // The flag starts as true, so false proves that it was assigned and not skipped.
    EXPECT_FALSE(f.flag);
    EXPECT_TRUE(Convert(Variant::Bool(true)).flag);
    EXPECT_FALSE(Convert(Variant::Bool(false)).flag);

    f = Convert(Variant::Real32(2.5f));
    EXPECT_FLOAT_EQ(f.real, 2.5f);
    EXPECT_EQ(f.word, 2);  // reals truncate toward zero
    EXPECT_EQ(Convert(Variant::Real64(-7.9)).word, -7);
}

TEST(VariantConversionTest, NullEmptyAndTextualValuesLeaveNumbersAsConstructed)
{
    // The text "42" is not parsed as a number, and 1e300 lies far outside the integer ranges, so
    // it is not stored in them.
    for (const Variant& value : {Variant::Null(), Variant(), Variant::String(L"42"), Variant::NullString(),
                                 Variant::IntArray({1, 2}), Variant::Real64(1e300)}) {
        Fields f = Convert(value);
        EXPECT_EQ(f.small, 9) << value.Type();
        EXPECT_EQ(f.word, 9) << value.Type();
        EXPECT_EQ(f.byte, 9) << value.Type();
        // A real may change the flag, so for 1e300 either outcome passes.
        EXPECT_TRUE(f.flag || value.IsReal()) << value.Type();
    }
}

TEST(VariantConversionTest, TextFieldsFollowTheNullRules)
{
    EXPECT_EQ(Convert(Variant::String(L"名称")).text, L"名称");
    EXPECT_EQ(Convert(Variant::Null()).text, L"before");  // null: untouched
    EXPECT_EQ(Convert(Variant::NullString()).text, L"");  // no text: empty
    EXPECT_EQ(Convert(Variant()).text, L"");              // missing: empty
    EXPECT_EQ(Convert(Variant::String(L"")).text, L"");

    std::wstring out = L"x";
    // A null pointer is accepted and empties the target instead of being read.
    CopyWideText(nullptr, out);
    EXPECT_EQ(out, L"");
}

TEST(VariantConversionTest, ArraysConvertElementWise)
{
    std::vector<std::wstring> texts{L"old"};
    // The array replaces the old content; it is not appended to it. Empty strings keep their
    // place, so positions still match the source.
    FromVariant(Variant::StringArray({L"a", L"", L"c"}), texts);
    EXPECT_THAT(texts, ElementsAre(L"a", L"", L"c"));

    std::vector<wmi::Variant> elements{Variant::String(L"x"), Variant::NullString()};
    FromVariant(Variant::Array(wmi::SafeArray(wmi::kVtBstr, elements, 1)), texts);
    EXPECT_THAT(texts, ElementsAre(L"x", L""));

    std::vector<int> numbers;
    FromVariant(Variant::IntArray({3, -1, 65535}), numbers);
    EXPECT_THAT(numbers, ElementsAre(3, -1, 65535));
    // An empty array is a valid value and clears the vector, unlike an array that cannot be read.
    FromVariant(Variant::IntArray({}), numbers);
    EXPECT_TRUE(numbers.empty());
}

TEST(VariantConversionTest, ArraysThatCannotBeReadLeaveTheVectorAndReportOnce)
{
    struct Case {
        const char* name;
        Variant value;
        int reports;
    };
    // A null or a plain number is passed over in silence, while an array of the wrong type is
    // reported once. In the last case the first element is readable, yet the vector still holds 7:
    // nothing is stored unless the whole array converts.
    std::vector<Case> cases{
        {"null", Variant::Null(), 0},
        {"no array", Variant::Int32(5), 0},
        {"string array into ints", Variant::StringArray({L"1"}), 1},
        {"real elements", Variant::Array(wmi::SafeArray(wmi::kVtR8, {Variant::Real64(1.0)})), 1},
        {"element of another type",
         Variant::Array(wmi::SafeArray(wmi::kVtI4, {Variant::Int32(1), Variant::String(L"2")})), 1},
    };
    for (const Case& c : cases) {
        // A new capture for each case keeps the message counts apart.
        wmi::ScopedDebugOutputCapture capture;
        std::vector<int> numbers{7};
        FromVariant(c.value, numbers);
        EXPECT_THAT(numbers, ElementsAre(7)) << c.name;
        EXPECT_EQ(capture.Messages().size(), static_cast<size_t>(c.reports)) << c.name;
        if (c.reports) {
            EXPECT_EQ(capture.Messages().front(), L"FromVariant exception") << c.name;
        }
    }

    wmi::ScopedDebugOutputCapture capture;
    std::vector<std::wstring> texts;
    FromVariant(Variant::IntArray({1}), texts);
    EXPECT_TRUE(texts.empty());
    EXPECT_THAT(capture.Messages(), ElementsAre(L"FromVariant exception"));
}

}  // namespace
}  // namespace velqo::os
