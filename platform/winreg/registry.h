#pragma once

// The registry calls the client makes, answered from a private store: one
// JSON file per hive in a folder of the client's own data ("registry"
// under the user data folder unless a test names another). Key and value
// names compare without regard to case, as in the registry.

#include <QString>

#include <cstdint>

namespace velqo {

struct RegistryKey;
using HKEY = RegistryKey*;
using LSTATUS = long;
using DWORD = uint32_t;
using BYTE = unsigned char;
using REGSAM = uint32_t;

extern const HKEY HKEY_CLASSES_ROOT;
extern const HKEY HKEY_CURRENT_USER;
extern const HKEY HKEY_LOCAL_MACHINE;

constexpr LSTATUS ERROR_SUCCESS = 0;
constexpr LSTATUS ERROR_FILE_NOT_FOUND = 2;
constexpr LSTATUS ERROR_INVALID_HANDLE = 6;
constexpr LSTATUS ERROR_INVALID_PARAMETER = 87;
constexpr LSTATUS ERROR_MORE_DATA = 234;
constexpr LSTATUS ERROR_NO_MORE_ITEMS = 259;
constexpr LSTATUS ERROR_CANTWRITE = 1013;

constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

constexpr DWORD REG_SZ = 1;

// Opens an existing key; *result is only written on success.
LSTATUS RegOpenKeyExW(HKEY key, const wchar_t* sub_key, DWORD options, REGSAM access, HKEY* result);
// Opens the key, making it and the keys above it where missing.
LSTATUS RegCreateKeyExW(HKEY key, const wchar_t* sub_key, HKEY* result);
// Text values only: data holds the text's wide characters (a closing NUL
// may be counted in size).
LSTATUS RegSetValueExW(HKEY key, const wchar_t* value_name, DWORD reserved, DWORD type, const BYTE* data,
                       DWORD size);
// The value at index: its name into name (*name_size characters of room,
// then the length written) and its text into data (*data_size bytes of room,
// then the bytes written with the closing NUL).
LSTATUS RegEnumValueW(HKEY key, DWORD index, wchar_t* name, DWORD* name_size, DWORD* reserved, DWORD* type,
                      BYTE* data, DWORD* data_size);
// Deletes a key that has no keys below it.
LSTATUS RegDeleteKeyW(HKEY key, const wchar_t* sub_key);
LSTATUS RegCloseKey(HKEY key);

// Where the store is kept; an empty folder returns to the default.
void SetRegistryFolder(const QString& folder);
QString RegistryFolder();

}  // namespace velqo
