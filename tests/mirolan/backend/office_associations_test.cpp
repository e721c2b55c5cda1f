// Office file associations over the client's private registry store: the
// value test, reading ProgIDs, making the installed applications the
// handlers of their suffixes, and the desktop's own settings left alone.
#include "mirolan/backend/office_associations.h"

#include "platform/winreg/association_registration.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velqo {
namespace {

// Each test works on a registry of its own, kept in a temporary folder, so keys written by one
// test are not there in the next. The helpers call the plain registry functions; the code under
// test and the checks therefore see the same store.
class OfficeAssociationsTest : public ::testing::Test {
protected:
    void SetUp() override { SetRegistryFolder(store_.path()); }
    void TearDown() override
    {
        // The version reader and the registry folder are set through free functions and outlive
        // the fixture, so both are put back here. This runs before store_ is destroyed and deletes
        // its folder, so the registry layer is not left pointing at a deleted one.
        SetOfficeVersionReader(nullptr);
        SetRegistryFolder(QString());
    }

    static void MakeKey(HKEY root, const std::wstring& path)
    {
        HKEY key = nullptr;
        // An ASSERT in a helper leaves only the helper. The test itself goes on and reports the
        // missing key again at its own checks.
        ASSERT_EQ(RegCreateKeyExW(root, path.c_str(), &key), ERROR_SUCCESS);
        RegCloseKey(key);
    }
    static void SetText(HKEY root, const std::wstring& path, const wchar_t* name, const std::wstring& text)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(root, path.c_str(), &key), ERROR_SUCCESS);
        // A null name writes the default value of the key. The size is in bytes and counts the
        // closing zero: "Other.Handler" has 13 characters, so 14 * sizeof(wchar_t) bytes are
        // passed.
        RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }
    // The value of a key; "(no key)" when the key does not open.
    static std::wstring Text(HKEY root, const std::wstring& path, const std::wstring& name = std::wstring())
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return L"(no key)";
        // The values are copied into a map, so the key can be closed before the lookup. The
        // default value sits under the empty name, which is why name defaults to an empty string.
        const auto values = EnumRegistryValues(key);
        RegCloseKey(key);
        const auto found = values.find(name);
        // A missing value reads as an empty text, the same as a value that is empty; only a key
        // that does not open gives "(no key)".
        return found == values.end() ? std::wstring() : found->second;
    }
    // Opening does not create a key, so asking here leaves the store as it was.
    static bool KeyExists(HKEY root, const std::wstring& path)
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
        return true;
    }

    QTemporaryDir store_;
};

// A value counts when it holds the application's program file, in any case and anywhere in a
// command line, or its ProgID with or without a version number. The program file of PowerPoint is
// powerpnt.exe, so "powerpoint.exe" is refused, and "wordpad.exe" does not pass for Word although
// it begins with the same letters.
TEST(OfficeAssociationValueTest, NamesTheApplicationByProgramFileOrProgId)
{
    // clang-format off
    const struct { OfficeComponent component; const wchar_t* value; bool office; } cases[] = {
        {OfficeComponent::Word, L"C:\\Program Files\\Office\\WINWORD.EXE /n \"%1\"", true},
        {OfficeComponent::Word, L"word.document.12", true},
        {OfficeComponent::Word, L"Word.Document", true},
        {OfficeComponent::Word, L"C:\\Windows\\wordpad.exe", false},
        {OfficeComponent::Word, L"", false},
        {OfficeComponent::Word, L"Excel.Sheet.16", false},
        {OfficeComponent::Excel, L"EXCEL.EXE", true},
        {OfficeComponent::Excel, L"excel.sheet.8", true},
        {OfficeComponent::Excel, L"soffice.bin --calc", false},
        {OfficeComponent::PowerPoint, L"POWERPNT.exe", true},
        {OfficeComponent::PowerPoint, L"PowerPoint.Show.16", true},
        {OfficeComponent::PowerPoint, L"powerpoint.exe", false},
        {OfficeComponent::PowerPoint, L"文档 powerpnt.exe", true},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromWCharArray(c.value).toStdString());
        EXPECT_EQ(IsOfficeAssociationValue(c.component, c.value), c.office);
    }
}

TEST_F(OfficeAssociationsTest, WithOnlyWordInstalledOnlyItsSuffixesChange)
{
    // The reader stands in for the installed office: a version text means installed, an empty one
    // means not. Here "16" for Word leads to the ProgID "Word.Document.16", while the other
    // applications are passed over.
    SetOfficeVersionReader([](OfficeComponent component) {
        return component == OfficeComponent::Word ? std::wstring(L"16") : std::wstring();
    });
    const std::wstring file_exts = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\";
    for (const wchar_t* suffix : {L".doc", L".docx", L".xls", L".pptx"}) {
        // All four suffixes start with the same handler and the same user keys, so a difference
        // afterwards comes from the call alone. The keys have to be made first because the call
        // changes existing keys only.
        SetText(HKEY_CLASSES_ROOT, suffix, nullptr, L"Other.Handler");
        MakeKey(HKEY_LOCAL_MACHINE, std::wstring(L"SOFTWARE\\Classes\\") + suffix);
        MakeKey(HKEY_CURRENT_USER, file_exts + suffix + L"\\UserChoice");
        MakeKey(HKEY_CURRENT_USER, file_exts + suffix + L"\\OpenWithList");
    }
    // The counter runs on through the whole process, so tests compare with its value before the
    // call and not with zero.
    const int notices = AssociationChangeNotices();
    EXPECT_TRUE(SetOfficeDefaultAssociations());
    for (const wchar_t* suffix : {L".doc", L".docx"}) {
        SCOPED_TRACE(QString::fromWCharArray(suffix).toStdString());
        EXPECT_EQ(Text(HKEY_CLASSES_ROOT, suffix), L"Word.Document.16");
        // The key was made as "SOFTWARE\\Classes" and is read as "software\\classes": key names
        // are matched without regard to case.
        EXPECT_EQ(Text(HKEY_LOCAL_MACHINE, std::wstring(L"software\\classes\\") + suffix),
                  L"Word.Document.16");
        // On Windows a UserChoice key outranks the handler named in the classes, so the new ProgID
        // has no effect while that key is there.
        EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, file_exts + suffix + L"\\UserChoice"));
        // MRUList holds the letters of the entries in order of use. With the program under "a" and
        // the list reading "a", winword.exe is the first and only choice.
        EXPECT_EQ(Text(HKEY_CURRENT_USER, file_exts + suffix + L"\\OpenWithList"), L"winword.exe");
        EXPECT_EQ(Text(HKEY_CURRENT_USER, file_exts + suffix + L"\\OpenWithList", L"a"), L"winword.exe");
        EXPECT_EQ(Text(HKEY_CURRENT_USER, file_exts + suffix + L"\\OpenWithList", L"MRUList"), L"a");
    }
    for (const wchar_t* suffix : {L".xls", L".pptx"}) {
        SCOPED_TRACE(QString::fromWCharArray(suffix).toStdString());
        EXPECT_EQ(Text(HKEY_CLASSES_ROOT, suffix), L"Other.Handler");
        EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, file_exts + suffix + L"\\UserChoice"));
    }
    // Keys that are not there are not made.
    EXPECT_EQ(Text(HKEY_CLASSES_ROOT, L".ppt"), L"(no key)");
    // Two suffixes changed, each in several keys, yet one notice goes out for the whole call.
    EXPECT_EQ(AssociationChangeNotices(), notices + 1);
}

TEST_F(OfficeAssociationsTest, EveryInstalledApplicationGetsItsVersionedProgId)
{
    // The version is put into the ProgID as it comes: "7" gives "Word.Document.7". The old and the
    // new suffix of an application share one ProgID, as .ppt and .pptx do with
    // "PowerPoint.Show.15".
    SetOfficeVersionReader([](OfficeComponent component) {
        return component == OfficeComponent::PowerPoint ? std::wstring(L"15") : std::wstring(L"7");
    });
    // Only the classes root gets keys here, so this also covers a call that finds no machine or
    // user keys for the suffixes.
    for (const wchar_t* suffix : {L".doc", L".xlsx", L".ppt", L".pptx"})
        MakeKey(HKEY_CLASSES_ROOT, suffix);
    SetOfficeDefaultAssociations();
    EXPECT_EQ(Text(HKEY_CLASSES_ROOT, L".doc"), L"Word.Document.7");
    EXPECT_EQ(Text(HKEY_CLASSES_ROOT, L".xlsx"), L"Excel.Sheet.7");
    EXPECT_EQ(Text(HKEY_CLASSES_ROOT, L".ppt"), L"PowerPoint.Show.15");
    EXPECT_EQ(Text(HKEY_CLASSES_ROOT, L".pptx"), L"PowerPoint.Show.15");
}

TEST_F(OfficeAssociationsTest, ProgIdsAreReadFromTheClassesOrTheirCurrentVersion)
{
    MakeKey(HKEY_LOCAL_MACHINE, L"software\\classes\\Word.Document.12");
    // Word.Document.16 has no key of its own and is found only through this CurVer value, while
    // Word.Document.12 is found by its key. The expected vector fixes the order too: 16 before 12.
    SetText(HKEY_LOCAL_MACHINE, L"software\\classes\\Word.Document", L"CurVer", L"Word.Document.16");
    MakeKey(HKEY_LOCAL_MACHINE, L"software\\classes\\Excel.Sheet.13");  // no such version is asked for
    MakeKey(HKEY_LOCAL_MACHINE, L"software\\classes\\PowerPoint.Show.8");
    std::map<OfficeComponent, std::vector<std::wstring>> found;
    EXPECT_TRUE(CollectOfficeProgIds(&found));
    EXPECT_EQ(found[OfficeComponent::Word],
              (std::vector<std::wstring>{L"Word.Document.16", L"Word.Document.12"}));
    EXPECT_TRUE(found[OfficeComponent::Excel].empty());
    EXPECT_EQ(found[OfficeComponent::PowerPoint], (std::vector<std::wstring>{L"PowerPoint.Show.8"}));
    // A "CurVer" key right below the machine's root answers for every ProgID.
    SetText(HKEY_LOCAL_MACHINE, L"CurVer", nullptr, L"Machine.Wide.1");
    // The map still holds the first result. PowerPoint ends with one entry and not two, so a
    // second call replaces what was collected before.
    CollectOfficeProgIds(&found);
    EXPECT_EQ(found[OfficeComponent::PowerPoint], (std::vector<std::wstring>{L"Machine.Wide.1"}));
}

TEST_F(OfficeAssociationsTest, ReadingValuesOfAKey)
{
    // The stale entry shows that the map is emptied even when the key cannot be opened; a caller
    // does not go on with values of an earlier key.
    std::map<std::wstring, std::wstring> values{{L"stale", L"x"}};
    HKEY key = nullptr;
    EXPECT_EQ(ReadRegistryValues(key, L"software\\missing", values), ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(values.empty());
    SetText(HKEY_LOCAL_MACHINE, L"software\\test", nullptr, L"default");
    SetText(HKEY_LOCAL_MACHINE, L"software\\test", L"long", std::wstring(300, L'x'));
    SetText(HKEY_LOCAL_MACHINE, L"software\\test", L"name", L"值");
    ASSERT_EQ(ReadRegistryValues(key, L"software\\test", values), ERROR_SUCCESS);
    // A successful read leaves the key open in the caller's handle, so the caller closes it. After
    // the failed read above there is nothing to close.
    RegCloseKey(key);
    // A text longer than the room is passed over; the others are read.
    EXPECT_EQ(values, (std::map<std::wstring, std::wstring>{{L"", L"default"}, {L"name", L"值"}}));
}

TEST_F(OfficeAssociationsTest, TheRegistrationObjectAndTheDesktopsSettings)
{
    SetText(HKEY_CLASSES_ROOT, L".doc", nullptr, L"Word.Document.16");
    const int notices = AssociationChangeNotices();
    EXPECT_TRUE(SetWordAsDefaultForAll());
    EXPECT_TRUE(QueryDocDefaultAndNotify());
    EXPECT_EQ(AssociationChangeNotices(), notices + 1);
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, DefaultAllKeyPath(L"winword.exe")));
    // Without the object nothing is registered and the notice still goes.
    SetAssociationRegistrationAvailable(false);
    // The second half starts on another, empty store, so keys registered by the first half cannot
    // stand in for a registration here.
    SetRegistryFolder(QTemporaryDir().path());
    EXPECT_TRUE(SetWordAsDefaultForAll());
    EXPECT_TRUE(QueryDocDefaultAndNotify());
    // TearDown does not restore this switch, so the test has to turn it on again for those that
    // follow.
    SetAssociationRegistrationAvailable(true);
    EXPECT_EQ(AssociationChangeNotices(), notices + 2);
    EXPECT_TRUE(OfficeCheckStub());
    // The desktop's association files are never written.
    for (const QString& file : {QDir::homePath() + "/.config/mimeapps.list",
                                QDir::homePath() + "/.local/share/applications/mimeapps.list"})
        EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
}

}  // namespace
}  // namespace velqo
