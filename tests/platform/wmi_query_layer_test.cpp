#include "platform/wmi/apartment.h"
#include "platform/wmi/query_services.h"
#include "platform/wmi/row_source.h"
#include "platform/wmi/system_files.h"
#include "platform/wmi/wql_query.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

namespace velqo::wmi {
namespace {

using ::testing::ElementsAre;

TEST(WqlQueryTest, ParsesTheFormsTheInventoryUses)
{
    // An empty properties list stands for "*". where_is_null is false both for a "not null"
    // condition and for no condition at all; an empty where_property tells the two apart.
    struct Case {
        std::wstring text;
        bool valid;
        std::wstring class_name;
        std::vector<std::wstring> properties;
        std::wstring where_property;
        bool where_is_null;
    };
    // Four spellings of a null test reduce to one flag: "!=", "<>" and "IS NOT" give false, "="
    // and "IS" give true. Comparison with a text is refused, not ignored, since ignoring it would
    // return too many rows.
    std::vector<Case> cases{
        {L"SELECT * FROM Win32_BIOS", true, L"Win32_BIOS", {}, L"", false},
        {L"select *from Win32_BIOS", true, L"Win32_BIOS", {}, L"", false},
        {L"SELECT Name, UUID FROM Win32_ComputerSystemProduct",
         true,
         L"Win32_ComputerSystemProduct",
         {L"Name", L"UUID"},
         L"",
         false},
        {L"SELECT * FROM Win32_NetworkAdapter WHERE NetConnectionID != NULL",
         true,
         L"Win32_NetworkAdapter",
         {},
         L"NetConnectionID",
         false},
        {L"SELECT * FROM X WHERE P <> NULL", true, L"X", {}, L"P", false},
        {L"SELECT * FROM X WHERE P IS NOT NULL", true, L"X", {}, L"P", false},
        {L"SELECT * FROM X WHERE P IS NULL", true, L"X", {}, L"P", true},
        {L"SELECT * FROM X WHERE P = NULL", true, L"X", {}, L"P", true},
        {L"", false, L"", {}, L"", false},
        {L"SELECT FROM X", false, L"", {}, L"", false},
        {L"SELECT * X", false, L"", {}, L"", false},
        {L"SELECT * FROM", false, L"", {}, L"", false},
        {L"SELECT * FROM X WHERE P = 'a'", false, L"", {}, L"", false},
        {L"DELETE FROM X", false, L"", {}, L"", false},
    };
    for (const Case& c : cases) {
        std::optional<WqlQuery> query = WqlQuery::Parse(c.text);
        // Asserted, so that a mismatch stops the test before the fields are read. The message
        // narrows the text character by character, which works because the queries are plain
        // ASCII.
        ASSERT_EQ(query.has_value(), c.valid) << std::string(c.text.begin(), c.text.end());
        if (!query)
            continue;
        EXPECT_EQ(query->class_name, c.class_name);
        EXPECT_EQ(query->properties, c.properties);
        EXPECT_EQ(query->where_property, c.where_property);
        EXPECT_EQ(query->where_is_null, c.where_is_null);
    }
}

// A second entry with the same model returns kFalse but still counts and needs its own exit. One
// with another model returns kChangedMode and does not count, so three calls leave a count of 2.
TEST(ApartmentTest, CountsUsesPerThreadAndRefusesAnotherModel)
{
    // Holds only if earlier tests on this thread left as often as they entered.
    ASSERT_EQ(ApartmentUseCount(), 0);
    EXPECT_EQ(InitializeApartment(ApartmentModel::kSingleThreaded), kOk);
    EXPECT_EQ(InitializeApartment(ApartmentModel::kSingleThreaded), kFalse);
    EXPECT_EQ(InitializeApartment(ApartmentModel::kMultithreaded), kChangedMode);
    EXPECT_EQ(ApartmentUseCount(), 2);
    // A new thread starts at 0 although this one stands at 2.
    std::thread([] { EXPECT_EQ(ApartmentUseCount(), 0); }).join();
    UninitializeApartment();
    UninitializeApartment();
    UninitializeApartment();  // unmatched: ignored
    EXPECT_EQ(ApartmentUseCount(), 0);
}

TEST(QueryServicesTest, ConnectsOnlyInsideAnApartmentAndToTheOneNamespace)
{
    std::unique_ptr<Locator> locator;
    // Tried before the apartment is entered, so the refusal comes from the missing apartment and
    // nothing else.
    EXPECT_EQ(Locator::Create(&locator), kNotInitialized);
    ASSERT_EQ(InitializeApartment(ApartmentModel::kSingleThreaded), kOk);
    ASSERT_EQ(Locator::Create(&locator), kOk);
    std::unique_ptr<Services> services;
    EXPECT_EQ(locator->ConnectServer(L"root\\default", &services), kInvalidNamespace);
    // The namespace is matched without regard to case; any text other than this one namespace,
    // such as "root\\default", is refused.
    EXPECT_EQ(locator->ConnectServer(L"ROOT\\CIMV2", &services), kOk);
    EXPECT_EQ(services->SetProxyBlanket(), kOk);
    UninitializeApartment();
}

TEST(QueryServicesTest, QueriesFilterAndProjectTheSourcesRows)
{
    // The rows differ in Key: "a" has a number, "b" a null string, and "c" lacks the property. The
    // queries below show that the last two are treated alike.
    auto source = std::make_shared<FixedRowSource>();
    source->AddRow(L"Win32_Thing", Row{{L"Name", Variant::String(L"a")}, {L"Key", Variant::Int32(1)}});
    source->AddRow(L"Win32_Thing", Row{{L"Name", Variant::String(L"b")}, {L"Key", Variant::NullString()}});
    source->AddRow(L"Win32_Thing", Row{{L"Name", Variant::String(L"c")}});
    source->FailClass(L"Win32_Broken", kFailed);
    // Installs the source until the end of the test. Services is built directly here, without a
    // locator or an apartment.
    ScopedRowSource installed(source);
    Services services;
    std::unique_ptr<Enumerator> enumerator;

    // Four failures with four codes: the language, the syntax, a class whose source fails, and a
    // class the source does not know. None of them leaves an enumerator behind.
    EXPECT_EQ(services.ExecQuery(L"SQL", L"SELECT * FROM Win32_Thing", 0, &enumerator), kInvalidQueryType);
    EXPECT_EQ(services.ExecQuery(L"WQL", L"SELECT FROM", 0, &enumerator), kInvalidQuery);
    EXPECT_EQ(services.ExecQuery(L"WQL", L"SELECT * FROM Win32_Broken", 0, &enumerator), kFailed);
    EXPECT_EQ(services.ExecQuery(L"WQL", L"SELECT * FROM Win32_Unknown", 0, &enumerator), kInvalidClass);
    EXPECT_EQ(enumerator, nullptr);

    // The filter uses Key although only Name is selected, so rows must be filtered before they are
    // cut down to the selected properties. The class name also matches in lower case.
    ASSERT_EQ(services.ExecQuery(L"WQL", L"SELECT Name FROM win32_thing WHERE Key != NULL", 0, &enumerator),
              kOk);
    std::unique_ptr<ClassObject> row;
    ASSERT_EQ(enumerator->Next(&row), kOk);
    Variant value;
    EXPECT_EQ(row->Get(L"NAME", &value), kOk);
    EXPECT_EQ(std::wstring(value.StringValue()), L"a");
    EXPECT_EQ(row->Get(L"Key", &value), kNotFound);  // not selected
    // The end of the rows is kFalse, not an error code, and it clears the row, so the last object
    // must not be used after this call.
    EXPECT_EQ(enumerator->Next(&row), kFalse);
    EXPECT_EQ(row, nullptr);

    ASSERT_EQ(services.ExecQuery(L"WQL", L"SELECT * FROM Win32_Thing WHERE Key IS NULL", 0, &enumerator),
              kOk);
    std::vector<std::wstring> names;
    while (enumerator->Next(&row) == kOk) {
        row->Get(L"Name", &value);
        names.emplace_back(value.StringValue());
    }
    // A missing property counts as null, so "c" is found along with "b", in the order the rows
    // were added.
    EXPECT_THAT(names, ElementsAre(L"b", L"c"));
}

// The root is "/" by default, and a path names the same file with or without its leading slash.
TEST(RowSourceTest, RootedPathsLieBelowTheConfiguredRoot)
{
    EXPECT_EQ(RootedPath("var/lib/dpkg/status"), "/var/lib/dpkg/status");
    {
        ScopedRoot root("/tmp/fixture");
        EXPECT_EQ(RootedPath("/proc/meminfo"), "/tmp/fixture/proc/meminfo");
        EXPECT_EQ(Root(), "/tmp/fixture");
    }
    // Leaving the scope puts the former root back, so later tests read the real paths again.
    EXPECT_EQ(Root(), "/");
}

// Device texts (firmware strings, model names) may hold any bytes: valid
// UTF-8 decodes, every other byte stays as the character of its number.
TEST(SystemFilesTest, WidenKeepsStrayBytesAsThemselves)
{
    // In the first case e7 8e 8b carries the bits 0111 001110 001011, which make 0x738b. A
    // sequence that breaks the rules is not dropped or replaced: e4 b8 lacks its third byte and
    // becomes the two characters 00e4 and 00b8.
    struct Case {
        std::string bytes;
        std::wstring wide;
    } cases[] = {
        {"Velqo \xe7\x8e\x8b", L"Velqo \u738b"},
        {"\xf0\x9f\x98\x80", L"\U0001F600"},
        {"a\xffz", L"a\u00ffz"},
        {"\xc0\xaf", L"\u00c0\u00af"},                      // overlong
        {"\xe4\xb8", L"\u00e4\u00b8"},                      // truncated
        {"\xed\xa0\x80", L"\u00ed\u00a0\u0080"},            // surrogate half
        {"\xf4\x90\x80\x80", L"\u00f4\u0090\u0080\u0080"},  // beyond U+10FFFF
        {"\xf8\x80\x80", L"\u00f8\u0080\u0080"},            // F5..FF start nothing
        {"\xfe\x81\x81", L"\u00fe\u0081\u0081"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Widen(c.bytes), c.wide) << c.bytes;
}

TEST(SafeArrayTest, BoundsAndElementTypesAreChecked)
{
    // Two elements from a lower bound of 5 give an upper bound of 5 + 2 - 1 = 6. The second is a
    // real number in an integer array: building the array accepts it, and reading it reports it.
    SafeArray array(kVtI4, {Variant::Int32(1), Variant::Real64(2.0)}, 5);
    long lower = 0, upper = 0;
    EXPECT_EQ(array.GetLBound(&lower), kOk);
    EXPECT_EQ(array.GetUBound(&upper), kOk);
    EXPECT_EQ(lower, 5);
    EXPECT_EQ(upper, 6);
    Variant element;
    EXPECT_EQ(array.GetElement(5, &element), kOk);
    EXPECT_EQ(element.IntegerValue(), 1);
    // The index is valid, so the type is what fails; 7 and 4 lie just outside the bounds and give
    // kBadIndex.
    EXPECT_EQ(array.GetElement(6, &element), kBadVarType);
    EXPECT_EQ(array.GetElement(7, &element), kBadIndex);
    EXPECT_EQ(array.GetElement(4, &element), kBadIndex);
    // The type of an array value joins the array flag with the element type, so comparing it with
    // either alone would fail.
    EXPECT_EQ(Variant::Array(array).Type(), kVtArray | kVtI4);
}

}  // namespace
}  // namespace velqo::wmi
