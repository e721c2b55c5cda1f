/*
 * Answers where a component is installed through a replaceable lookup, by default one that finds
 * LibreOffice and test-runs it. LocateComponent takes the current lookup, calls it and fits the
 * path into the caller's buffer.
 */
#include "platform/officeauto/component_locator.h"

#include "platform/officeauto/office_process.h"
#include "platform/officeauto/office_settings.h"

#include <QFileInfo>

#include <mutex>

namespace velqo {

namespace {

int LibreOfficeLookup(const std::wstring&, std::wstring& path)
{
    const OfficeSettings settings = CurrentOfficeSettings();
    const QString program = FindOfficeProgram(settings.program);
    if (program.isEmpty())
        return kInstallStateUnknown;
    // Finding the file is not enough: a program that cannot complete a version query within the
    // probe timeout counts as unknown.
    if (!RunOfficeProgram(program, {QStringLiteral("--version")}, settings.probeTimeout).Succeeded())
        return kInstallStateUnknown;
    path = QFileInfo(program).canonicalFilePath().toStdWString();
    return kInstallStateLocal;
}

std::mutex& LookupMutex()
{
    static std::mutex mutex;
    return mutex;
}

ComponentLookup& Lookup()
{
    static ComponentLookup lookup;
    return lookup;
}

ComponentLookup CurrentLookup()
{
    // Returns a copy, so the lookup itself runs without the mutex and a slow one does not block
    // SetComponentLookup.
    std::lock_guard<std::mutex> lock(LookupMutex());
    return Lookup() ? Lookup() : ComponentLookup(LibreOfficeLookup);
}

}  // namespace

void SetComponentLookup(ComponentLookup lookup)
{
    std::lock_guard<std::mutex> lock(LookupMutex());
    Lookup() = std::move(lookup);
}

int LocateComponent(const std::wstring& componentId, wchar_t* buffer, std::uint32_t* length)
{
    if (componentId.empty() || (buffer && !length))
        return kInstallStateInvalidArg;
    std::wstring path;
    const int state = CurrentLookup()(componentId, path);
    if (!buffer)
        return state;
    // Read the capacity before *length is overwritten with the full path length.
    const std::uint32_t capacity = *length;
    *length = static_cast<std::uint32_t>(path.size());
    if (capacity == 0)
        return kInstallStateMoreData;
    // One place is kept for the NUL: a 10-character path with capacity 8 copies 7 characters and
    // returns kInstallStateMoreData with *length 10; capacity 11 fits it all.
    const std::size_t copied = std::min<std::size_t>(path.size(), capacity - 1);
    path.copy(buffer, copied);
    buffer[copied] = L'\0';
    return path.size() < capacity ? state : kInstallStateMoreData;
}

}  // namespace velqo
