/*
 * Answers which program handles a suffix, records a program as the default for all, and counts
 * association notices. The object handed out has no state of its own: it asks the registry
 * functions on each call, so a change there shows in the next query. The caller ends the object
 * with Release and frees a returned handler with CoTaskMemFree. The availability switch and the
 * notice count are shared by the whole process.
 */
#include "platform/winreg/association_registration.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace velqo {

namespace {

std::atomic<bool> g_available{true};
// Nothing here resets it, so a caller compares the count before and after.
std::atomic<int> g_change_notices{0};

class AssociationRegistration : public IApplicationAssociationRegistration {
public:
    HRESULT QueryCurrentDefault(const wchar_t* query, ASSOCIATIONTYPE type, ASSOCIATIONLEVEL,
                                wchar_t** association) override
    {
        if (!query || !association)
            return E_POINTER;
        *association = nullptr;
        if (type != AT_FILEEXTENSION)
            return E_FAIL;
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CLASSES_ROOT, query, 0, KEY_READ, &key) != ERROR_SUCCESS)
            return HRESULT_NOT_FOUND;
        std::wstring handler;
        // RegEnumValueW overwrites both sizes, so they are set anew for each value; name_size
        // counts characters, data_size bytes.
        for (DWORD index = 0;; ++index) {
            wchar_t name[256];
            DWORD name_size = 256;
            wchar_t data[1024];
            DWORD data_size = sizeof(data);
            const LSTATUS status = RegEnumValueW(key, index, name, &name_size, nullptr, nullptr,
                                                 reinterpret_cast<BYTE*>(data), &data_size);
            if (status == ERROR_NO_MORE_ITEMS)
                break;
            // The handler is the key's default value, the one with an empty name. A value too long
            // for the buffers is passed over.
            if (status == ERROR_SUCCESS && name_size == 0)
                handler = data;
        }
        RegCloseKey(key);
        if (handler.empty())
            return HRESULT_NOT_FOUND;
        // From malloc, because CoTaskMemFree ends in free.
        auto* copy = static_cast<wchar_t*>(std::malloc((handler.size() + 1) * sizeof(wchar_t)));
        if (!copy)
            return E_FAIL;
        std::wmemcpy(copy, handler.c_str(), handler.size() + 1);
        *association = copy;
        return S_OK;
    }

    HRESULT SetAppAsDefaultAll(const wchar_t* application_name) override
    {
        if (!application_name || !*application_name)
            return E_POINTER;
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, DefaultAllKeyPath(application_name).c_str(), &key) !=
            ERROR_SUCCESS)
            return E_FAIL;
        const std::wstring yes = L"1";
        // The size is in bytes and includes the terminator: two characters for "1".
        const LSTATUS status =
            RegSetValueExW(key, L"DefaultAll", 0, REG_SZ, reinterpret_cast<const BYTE*>(yes.c_str()),
                           static_cast<DWORD>((yes.size() + 1) * sizeof(wchar_t)));
        // Closed before status is looked at, so a failed write releases the handle too.
        RegCloseKey(key);
        return status == ERROR_SUCCESS ? S_OK : E_FAIL;
    }

    // No references are counted: the first call deletes the object, and the pointer must not be
    // used after it.
    unsigned long Release() override
    {
        delete this;
        return 0;
    }
};

}  // namespace

HRESULT CreateApplicationAssociationRegistration(IApplicationAssociationRegistration** result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    if (!g_available)
        return REGDB_E_CLASSNOTREG;
    *result = new AssociationRegistration();
    return S_OK;
}

void SetAssociationRegistrationAvailable(bool available)
{
    g_available = available;
}

void CoTaskMemFree(void* memory)
{
    std::free(memory);
}

std::wstring DefaultAllKeyPath(const std::wstring& application_name)
{
    return L"Software\\Classes\\Applications\\" + application_name;
}

void SHChangeNotify(long event, unsigned, const void*, const void*)
{
    // Tests the bit, so an event that combines it with others counts as well.
    if (event & SHCNE_ASSOCCHANGED)
        ++g_change_notices;
}

int AssociationChangeNotices()
{
    return g_change_notices;
}

}  // namespace velqo
