// The private registry store: keys made, opened and deleted without regard
// to case, text values set and enumerated, read-only keys refused, the
// store kept in its folder; and the association object over it.
#include "platform/winreg/association_registration.h"
#include "platform/winreg/registry.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velqo {
namespace {

// GoogleTest builds a new fixture for each test, so each starts with an empty folder of its own.
// The store's folder is a process-wide setting, which is why it is set and reset around the test.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override { SetRegistryFolder(folder_.path()); }
    // Runs before folder_ is destroyed, so the store no longer points to the folder when it is
    // removed.
    void TearDown() override { SetRegistryFolder(QString()); }

    // The size is in bytes and includes the terminating null: "x" is passed as 2 * sizeof(wchar_t)
    // bytes. A null name addresses the key's default value.
    static LSTATUS SetText(HKEY key, const wchar_t* name, const std::wstring& text)
    {
        return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                              static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    }

    // (name, text) of every value, in enumeration order.
    static std::vector<std::pair<std::wstring, std::wstring>> Values(HKEY key)
    {
        std::vector<std::pair<std::wstring, std::wstring>> values;
        // Has no upper bound of its own: it counts up from 0 until the store answers
        // ERROR_NO_MORE_ITEMS.
        for (DWORD index = 0;; ++index) {
            wchar_t name[64];
            // Sizes go in as the room available and come back as the length used, so they are set
            // anew in each round. The name's size counts characters, the data's size counts bytes.
            DWORD name_size = 64;
            wchar_t data[64];
            DWORD data_size = sizeof(data);
            DWORD type = 0;
            const LSTATUS status = RegEnumValueW(key, index, name, &name_size, nullptr, &type,
                                                 reinterpret_cast<BYTE*>(data), &data_size);
            if (status == ERROR_NO_MORE_ITEMS)
                break;
            EXPECT_EQ(status, ERROR_SUCCESS);
            EXPECT_EQ(type, REG_SZ);
            // The data's size includes the terminator, whereas the name's size comes back without
            // it, which is why the name is built from name_size below.
            EXPECT_EQ(data_size, (std::wcslen(data) + 1) * sizeof(wchar_t));
            values.emplace_back(std::wstring(name, name_size), data);
        }
        return values;
    }

    QTemporaryDir folder_;
};

TEST_F(RegistryTest, KeysOpenOnlyOnceMadeAndNamesIgnoreCase)
{
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"software\\classes\\.doc", 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
    // A failed open leaves the caller's handle null.
    EXPECT_EQ(key, nullptr);
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Classes\\.doc", &key), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    // Made as "SOFTWARE\\Classes\\.doc" and opened in other case throughout, so no part of the
    // path may be compared exactly.
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"software\\classes\\.DOC", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    RegCloseKey(key);
    // Each hive is its own tree; empty parts of a path are skipped.
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"software\\classes\\.doc", 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
    // The doubled and the trailing backslash give two empty parts. The handle opened this way then
    // serves as the starting point for a relative path.
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"software\\\\classes\\", 0, KEY_READ, &key), ERROR_SUCCESS);
    HKEY below = nullptr;
    EXPECT_EQ(RegOpenKeyExW(key, L".doc", 0, KEY_READ, &below), ERROR_SUCCESS);
    RegCloseKey(below);
    RegCloseKey(key);
    // A null key is an invalid handle for opening and closing alike, while closing a predefined
    // hive succeeds.
    EXPECT_EQ(RegOpenKeyExW(nullptr, L"x", 0, KEY_READ, &key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(nullptr), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
}

TEST_F(RegistryTest, TextValuesAreSetReplacedAndEnumerated)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Test", &key), ERROR_SUCCESS);
    // The default value: a null name when set, an empty name when enumerated.
    EXPECT_EQ(SetText(key, nullptr, L"Word.Document.16"), ERROR_SUCCESS);
    EXPECT_EQ(SetText(key, L"a", L"winword.exe"), ERROR_SUCCESS);
    EXPECT_EQ(SetText(key, L"MRUList", L"x"), ERROR_SUCCESS);
    // Replaces the text of "MRUList" in its old place and takes over the new spelling of the name,
    // so the list below still has four entries and shows "mrulist" third.
    EXPECT_EQ(SetText(key, L"mrulist", L"a"), ERROR_SUCCESS);  // the same value
    EXPECT_EQ(SetText(key, L"中文", L"文字"), ERROR_SUCCESS);
    RegCloseKey(key);
    // Closed and opened again, so the values are read back through a handle other than the one
    // that wrote them.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"software\\test", 0, KEY_READ, &key), ERROR_SUCCESS);
    using Pairs = std::vector<std::pair<std::wstring, std::wstring>>;
    EXPECT_EQ(
        Values(key),
        (Pairs{{L"", L"Word.Document.16"}, {L"a", L"winword.exe"}, {L"mrulist", L"a"}, {L"中文", L"文字"}}));
    // A key opened for reading takes no values; only text values exist.
    EXPECT_EQ(SetText(key, L"b", L"no"), ERROR_INVALID_PARAMETER);
    RegCloseKey(key);
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"software\\test", 0, KEY_WRITE, &key), ERROR_SUCCESS);
    const DWORD number = 5;
    // The key is open for writing here, so the refusal can come from the type alone and not from
    // the access asked for.
    EXPECT_EQ(RegSetValueExW(key, L"n", 0, 4, reinterpret_cast<const BYTE*>(&number), sizeof(number)),
              ERROR_INVALID_PARAMETER);
    // Room too small for the name or the text.
    wchar_t name[2];
    // Index 2 is "mrulist": seven characters and a terminator do not fit in two, so the name is
    // what fails while the data has plenty of room.
    DWORD name_size = 2;
    wchar_t data[64];
    DWORD data_size = sizeof(data);
    EXPECT_EQ(
        RegEnumValueW(key, 2, name, &name_size, nullptr, nullptr, reinterpret_cast<BYTE*>(data), &data_size),
        ERROR_MORE_DATA);
    wchar_t wide_name[16];
    // Both sizes are set again because the previous call may have changed them. The name at index
    // 0 is empty and fits; the text "Word.Document.16" needs 17 wide characters, far more than 4
    // bytes.
    name_size = 16;
    data_size = 4;
    EXPECT_EQ(RegEnumValueW(key, 0, wide_name, &name_size, nullptr, nullptr, reinterpret_cast<BYTE*>(data),
                            &data_size),
              ERROR_MORE_DATA);
    RegCloseKey(key);
}

// A key with keys below it must be emptied from the bottom up: deleting "Ext\\.doc" is refused
// while it has two of them, and the refused call removes neither.
TEST_F(RegistryTest, OnlyKeysWithoutKeysBelowAreDeletedAndTheStoreStaysInItsFolder)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Ext\\.doc\\UserChoice", &key), ERROR_SUCCESS);
    RegCloseKey(key);
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Ext\\.doc\\OpenWithList", &key), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L"Ext\\.doc"), ERROR_INVALID_PARAMETER);
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Ext\\.doc", 0, KEY_WRITE, &key), ERROR_SUCCESS);
    // Deletes below an opened key and without regard to case. The second try, in the original
    // spelling, finds nothing, which shows that the first one removed that very key.
    EXPECT_EQ(RegDeleteKeyW(key, L"userchoice"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyW(key, L"UserChoice"), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
    HKEY kept = nullptr;
    // The neighbouring key survives the deletion of "UserChoice".
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Ext\\.doc\\OpenWithList", 0, KEY_READ, &kept),
              ERROR_SUCCESS);
    RegCloseKey(kept);
    // Each hive has its own JSON file, and only the hive used so far has been written to the
    // folder.
    EXPECT_EQ(QDir(folder_.path()).entryList(QDir::Files), QStringList({"HKEY_CURRENT_USER.json"}));
    // Another folder is another store.
    QTemporaryDir other;
    // The switch takes effect at once: a key made in the first folder is not found after it, so
    // nothing may be carried over from the earlier store.
    SetRegistryFolder(other.path());
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Ext", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, TheAssociationObjectAnswersFromTheClassesRootAndKeepsDefaults)
{
    IApplicationAssociationRegistration* registration = nullptr;
    ASSERT_EQ(CreateApplicationAssociationRegistration(&registration), S_OK);
    wchar_t* handler = nullptr;
    // With no key for the extension, the query fails and leaves the handler null, so there is
    // nothing to free.
    EXPECT_NE(registration->QueryCurrentDefault(L".doc", AT_FILEEXTENSION, AL_EFFECTIVE, &handler), S_OK);
    EXPECT_EQ(handler, nullptr);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, L".doc", &key), ERROR_SUCCESS);
    const std::wstring prog_id = L"Word.Document.12";
    // The default value of the extension's key names its handler, and the query returns this text
    // as it stands.
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(prog_id.c_str()),
                   static_cast<DWORD>((prog_id.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    ASSERT_EQ(registration->QueryCurrentDefault(L".doc", AT_FILEEXTENSION, AL_EFFECTIVE, &handler), S_OK);
    EXPECT_EQ(std::wstring(handler), prog_id);
    // The returned string belongs to the caller and must be freed with the COM allocator, not with
    // delete or free.
    CoTaskMemFree(handler);
    EXPECT_EQ(registration->SetAppAsDefaultAll(L"winword.exe"), S_OK);
    // SetAppAsDefaultAll leaves its mark as a key under the current user. DefaultAllKeyPath gives
    // the path, so the test does not repeat the layout.
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, DefaultAllKeyPath(L"winword.exe").c_str(), 0, KEY_READ, &key),
              ERROR_SUCCESS);
    RegCloseKey(key);
    // Released before the same pointer is reused for the failing creation below, which would
    // otherwise lose the only reference.
    registration->Release();

    // The switch is shared by the whole process and must be turned back on, or later tests could
    // not create the object.
    SetAssociationRegistrationAvailable(false);
    EXPECT_EQ(CreateApplicationAssociationRegistration(&registration), REGDB_E_CLASSNOTREG);
    // A failed creation clears the pointer, which until now still held the address of the released
    // object.
    EXPECT_EQ(registration, nullptr);
    SetAssociationRegistrationAvailable(true);

    // The counter runs for the whole process, so it is compared with its earlier value and not
    // with 1. Of the two notices, just the association change counts.
    const int before = AssociationChangeNotices();
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
    SHChangeNotify(0x1, SHCNF_IDLIST, nullptr, nullptr);
    EXPECT_EQ(AssociationChangeNotices(), before + 1);
}

}  // namespace
}  // namespace velqo
