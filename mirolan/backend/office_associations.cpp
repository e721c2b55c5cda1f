/*
 * Reads and writes the registry entries that tie Word, Excel and PowerPoint to their file
 * suffixes. GetOfficeApplicationFacts supplies the fixed names from which the reading, matching
 * and writing functions work. CollectOfficeProgIds walks the versioned ProgIDs under
 * HKEY_LOCAL_MACHINE, while SetOfficeDefaultAssociations reads the installed versions first and
 * then writes associations for the applications that have one. The version source is shared state:
 * a replaceable function held by VersionReader, with the conversion library as the fallback.
 */
#include "mirolan/backend/office_associations.h"

#include "platform/winreg/association_registration.h"
#include "slideport/mso2pdf.h"

#include <QString>

namespace velqo {

namespace {

constexpr DWORD kBufferCharacters = 255;

// Built on the first call, so the reader can also be set during another file's static
// initialisation.
OfficeVersionReader& VersionReader()
{
    static OfficeVersionReader reader;
    return reader;
}

std::wstring ReadVersion(OfficeComponent component)
{
    if (VersionReader())
        return VersionReader()(component);
    return GetOfficeComponentVersion(component);
}

std::string Narrow(const std::wstring& text)
{
    return QString::fromStdWString(text).toStdString();
}

// A null name writes the key's default value. The size is in bytes and includes the terminator
// that REG_SZ data must carry: "winword.exe" has 11 characters, so (11 + 1) * sizeof(wchar_t)
// bytes are written.
bool SetDefaultText(HKEY key, const wchar_t* name, const std::wstring& text)
{
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

// Opens, writes the default value, closes; a key that does not open is
// left alone.
void SetKeyDefault(HKEY root, const std::wstring& path, const std::wstring& value)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_WRITE, &key) != ERROR_SUCCESS)
        return;
    SetDefaultText(key, nullptr, value);
    RegCloseKey(key);
}

// For ".doc" this works below FileExts\.doc and opens existing keys only: without that key nothing
// happens, and without OpenWithList only the UserChoice deletion is done.
void SetUserChoice(const std::wstring& suffix, const std::wstring& program_file)
{
    const std::wstring path = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\" + suffix;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_WRITE, &key) != ERROR_SUCCESS)
        return;
    RegDeleteKeyW(key, L"UserChoice");
    HKEY open_with = nullptr;
    if (RegOpenKeyExW(key, L"OpenWithList", 0, KEY_WRITE, &open_with) == ERROR_SUCCESS) {
        SetDefaultText(open_with, nullptr, program_file);
        SetDefaultText(open_with, L"a", program_file);
        SetDefaultText(open_with, L"MRUList", L"a");
        RegCloseKey(open_with);
    }
    RegCloseKey(key);
}

void CollectProgIds(OfficeComponent component, std::vector<std::wstring>& names)
{
    const OfficeApplicationFacts& facts = GetOfficeApplicationFacts(component);
    for (const std::wstring& suffix : OfficeProgIdVersionSuffixes()) {
        const std::wstring prog_id = facts.prog_id + suffix;
        HKEY prog_key = nullptr;
        // An unregistered ProgID is a normal case: if Word.Document.7 does not open, it is passed
        // over and the next suffix is tried.
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, (L"software\\classes\\" + prog_id).c_str(), 0, KEY_READ,
                          &prog_key) != ERROR_SUCCESS)
            continue;
        std::map<std::wstring, std::wstring> values;
        HKEY current = nullptr;
        if (ReadRegistryValues(current, L"CurVer", values) == ERROR_SUCCESS) {
            for (const auto& value : values)
                names.push_back(value.second);
            RegCloseKey(current);
        } else {
            values = EnumRegistryValues(prog_key);
            const auto cur_ver = values.find(L"CurVer");
            names.push_back(cur_ver == values.end() ? prog_id : cur_ver->second);
        }
        RegCloseKey(prog_key);
    }
}

}  // namespace

// The facts are function statics, so the returned reference stays valid until the program ends. A
// value other than Excel or PowerPoint gets Word's facts.
const OfficeApplicationFacts& GetOfficeApplicationFacts(OfficeComponent component)
{
    static const OfficeApplicationFacts word{L"Word.Document", L"winword.exe", L"word", {L".doc", L".docx"}};
    static const OfficeApplicationFacts excel{L"Excel.Sheet", L"excel.exe", L"excel", {L".xls", L".xlsx"}};
    static const OfficeApplicationFacts powerpoint{
        L"PowerPoint.Show", L"powerpnt.exe", L"powerpoint", {L".ppt", L".pptx"}};
    switch (component) {
        case OfficeComponent::Excel:
            return excel;
        case OfficeComponent::PowerPoint:
            return powerpoint;
        default:
            return word;
    }
}

const std::vector<std::wstring>& OfficeProgIdVersionSuffixes()
{
    static const std::vector<std::wstring> suffixes{L"",    L".7",  L".8",  L".9",  L".10",
                                                    L".11", L".12", L".14", L".15", L".16"};
    return suffixes;
}

bool IsOfficeAssociationValue(OfficeComponent component, const std::wstring& value)
{
    const OfficeApplicationFacts& facts = GetOfficeApplicationFacts(component);
    // Both sides are lower-cased and compared as substrings, so "Word.Document.12" matches through
    // "word.document", and a full path ending in WINWORD.EXE matches through the program file.
    const QString text = QString::fromStdString(Narrow(value)).toLower();
    if (text.contains(QString::fromWCharArray(facts.program_file).toLower()))
        return true;
    return text.contains(QString::fromWCharArray(facts.prog_id).toLower());
}

LSTATUS ReadRegistryValues(HKEY& key, const std::wstring& key_path,
                           std::map<std::wstring, std::wstring>& values)
{
    const LSTATUS status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, key_path.c_str(), 0, KEY_READ, &key);
    if (status == ERROR_SUCCESS)
        values = EnumRegistryValues(key);
    else
        values.clear();
    return status;
}

std::map<std::wstring, std::wstring> EnumRegistryValues(HKEY key)
{
    std::map<std::wstring, std::wstring> values;
    for (DWORD index = 0;; ++index) {
        wchar_t name[kBufferCharacters];
        // RegEnumValueW overwrites both sizes with the lengths it stored, so they are set to full
        // capacity again for each value: characters for the name, bytes for the data.
        DWORD name_size = kBufferCharacters;
        wchar_t data[kBufferCharacters];
        DWORD data_size = sizeof(data);
        const LSTATUS status = RegEnumValueW(key, index, name, &name_size, nullptr, nullptr,
                                             reinterpret_cast<BYTE*>(data), &data_size);
        // ERROR_MORE_DATA means that this one value did not fit; it is left out and the loop goes
        // on to the next index.
        if (status == ERROR_SUCCESS)
            values[std::wstring(name, name_size)] = std::wstring(data);
        else if (status != ERROR_MORE_DATA)
            break;  // no more values, or the key cannot be read
    }
    return values;
}

bool CollectOfficeProgIds(std::map<OfficeComponent, std::vector<std::wstring>>* recorded)
{
    std::map<OfficeComponent, std::vector<std::wstring>> names;
    // names[component] creates the entry before the search, so the map holds all three
    // applications, with an empty list where nothing was found.
    for (OfficeComponent component :
         {OfficeComponent::Word, OfficeComponent::Excel, OfficeComponent::PowerPoint})
        CollectProgIds(component, names[component]);
    if (recorded)
        *recorded = names;
    return true;
}

bool SetWordAsDefaultForAll()
{
    IApplicationAssociationRegistration* registration = nullptr;
    if (CreateApplicationAssociationRegistration(&registration) == S_OK) {
        registration->SetAppAsDefaultAll(L"winword.exe");
        registration->Release();
    }
    return true;
}

bool QueryDocDefaultAndNotify()
{
    IApplicationAssociationRegistration* registration = nullptr;
    if (CreateApplicationAssociationRegistration(&registration) == S_OK) {
        wchar_t* handler = nullptr;
        if (registration->QueryCurrentDefault(L".doc", AT_FILEEXTENSION, AL_EFFECTIVE, &handler) == S_OK)
            CoTaskMemFree(handler);
        registration->Release();
    }
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
    return true;
}

bool OfficeCheckStub()
{
    return true;
}

bool SetOfficeDefaultAssociations()
{
    // All three versions are read between MsoInitialize and MsoUninitialize; the map keeps the
    // texts, so the registry writes below no longer need the library.
    MsoInitialize();
    const std::map<OfficeComponent, std::wstring> versions{
        {OfficeComponent::Excel, ReadVersion(OfficeComponent::Excel)},
        {OfficeComponent::Word, ReadVersion(OfficeComponent::Word)},
        {OfficeComponent::PowerPoint, ReadVersion(OfficeComponent::PowerPoint)}};
    MsoUninitialize();
    for (const auto& [component, version] : versions) {
        if (version.empty())
            continue;
        const OfficeApplicationFacts& facts = GetOfficeApplicationFacts(component);
        // The brackets make the right-hand side a std::wstring first, since two plain wchar_t
        // pointers cannot be added. Version "16" gives "Word.Document.16" for both .doc and .docx.
        const std::wstring value = facts.prog_id + (L"." + version);
        for (const std::wstring& suffix : facts.suffixes) {
            SetKeyDefault(HKEY_CLASSES_ROOT, suffix, value);
            SetKeyDefault(HKEY_LOCAL_MACHINE, L"software\\classes\\" + suffix, value);
            SetUserChoice(suffix, facts.program_file);
        }
    }
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
    return true;
}

// An empty reader brings back the library's detection, because ReadVersion tests for one on each
// call.
void SetOfficeVersionReader(OfficeVersionReader reader)
{
    VersionReader() = std::move(reader);
}

}  // namespace velqo
