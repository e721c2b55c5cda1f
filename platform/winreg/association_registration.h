#pragma once

// The association-registration object and the shell's change notice, over
// the private registry store. The object answers the current handler of a
// suffix from HKEY_CLASSES_ROOT and keeps "make this program the default
// for everything it can open" as a flag under the program's own key.

#include "platform/winreg/registry.h"

#include <string>

namespace velqo {

using HRESULT = long;
constexpr HRESULT S_OK = 0;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005L);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003L);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154L);
constexpr HRESULT HRESULT_NOT_FOUND = static_cast<HRESULT>(0x80070002L);

enum ASSOCIATIONTYPE { AT_FILEEXTENSION = 0, AT_URLPROTOCOL = 1, AT_STARTMENUCLIENT = 2, AT_MIMETYPE = 3 };
enum ASSOCIATIONLEVEL { AL_MACHINE = 0, AL_EFFECTIVE = 1, AL_USER = 2 };

constexpr const char* kApplicationAssociationRegistrationClsid = "{591209C7-767B-42B2-9FBA-44EE4615F2C7}";

class IApplicationAssociationRegistration {
public:
    virtual ~IApplicationAssociationRegistration() = default;
    // The handler of a suffix; *association is freed with CoTaskMemFree.
    virtual HRESULT QueryCurrentDefault(const wchar_t* query, ASSOCIATIONTYPE type, ASSOCIATIONLEVEL level,
                                        wchar_t** association) = 0;
    virtual HRESULT SetAppAsDefaultAll(const wchar_t* application_name) = 0;
    virtual unsigned long Release() = 0;
};

// Makes the object (the stand-in of creating it by its class id); fails
// with REGDB_E_CLASSNOTREG when a test has switched it off.
HRESULT CreateApplicationAssociationRegistration(IApplicationAssociationRegistration** result);
void SetAssociationRegistrationAvailable(bool available);
void CoTaskMemFree(void* memory);

// Where the flag of SetAppAsDefaultAll is kept, below HKEY_CURRENT_USER.
std::wstring DefaultAllKeyPath(const std::wstring& application_name);

// The shell's notice that associations changed; counted, so a caller can
// tell it was announced.
constexpr long SHCNE_ASSOCCHANGED = 0x08000000L;
constexpr unsigned SHCNF_IDLIST = 0;
void SHChangeNotify(long event, unsigned flags, const void* item1, const void* item2);
int AssociationChangeNotices();

}  // namespace velqo
