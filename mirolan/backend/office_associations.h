#pragma once

// Which programs open Office documents: reading the registered ProgIDs of
// Word, Excel and PowerPoint, telling whether an association value names
// one of them, and making them the handlers of their suffixes. Nothing in
// the client calls these; the conversion front trusts Office to be the
// default. The registry here is the client's private store, never the
// desktop's own settings.

#include "platform/winreg/registry.h"
#include "slideport/office_detection.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace velqo {

// The fixed facts of one Office application.
struct OfficeApplicationFacts {
    const wchar_t* prog_id;
    const wchar_t* program_file;
    const wchar_t* name;
    std::vector<std::wstring> suffixes;
};

const OfficeApplicationFacts& GetOfficeApplicationFacts(OfficeComponent component);
// "", ".7", ".8", ... ".16" (no ".13").
const std::vector<std::wstring>& OfficeProgIdVersionSuffixes();

// True when the lower-cased value holds the application's program file or,
// failing that, its ProgID.
bool IsOfficeAssociationValue(OfficeComponent component, const std::wstring& value);

// Opens key_path below HKEY_LOCAL_MACHINE for reading into key; on success
// values gets every value of it, on failure values is emptied. The caller
// closes the key it got.
LSTATUS ReadRegistryValues(HKEY& key, const std::wstring& key_path,
                           std::map<std::wstring, std::wstring>& values);
// Every value of an open key by name (255 characters of room for each name
// and text); a later value of the same name replaces an earlier one.
std::map<std::wstring, std::wstring> EnumRegistryValues(HKEY key);

// The ProgIDs found for each application (recorded, then dropped); true.
bool CollectOfficeProgIds(std::map<OfficeComponent, std::vector<std::wstring>>* recorded = nullptr);
bool SetWordAsDefaultForAll();
bool QueryDocDefaultAndNotify();
bool OfficeCheckStub();
// Makes each installed application the handler of its two suffixes; true.
bool SetOfficeDefaultAssociations();

// Reads an application's installed major version ("16"); empty when it is
// not installed. By default the conversion library's detection.
using OfficeVersionReader = std::function<std::wstring(OfficeComponent component)>;
void SetOfficeVersionReader(OfficeVersionReader reader);

}  // namespace velqo
