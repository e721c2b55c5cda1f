#include "slideport/office_detection.h"

#include "slideport/ms_office_component_id.h"

#include "platform/officeauto/component_locator.h"
#include "platform/officeauto/office_application.h"

#include <QString>

#include <memory>
#include <vector>

namespace velqo {

namespace {

constexpr std::uint32_t kPathBufferLength = 300;

std::vector<std::unique_ptr<MsOfficeComponentId>> GenerationsNewestFirst()
{
    std::vector<std::unique_ptr<MsOfficeComponentId>> generations;
    generations.push_back(std::make_unique<MsOffice64Bit2010ComponentId>());
    generations.push_back(std::make_unique<MsOffice32Bit2003ComponentId>());
    generations.push_back(std::make_unique<MsOffice2007ComponentId>());
    generations.push_back(std::make_unique<MsOffice2003ComponentId>());
    generations.push_back(std::make_unique<MsOfficeXPComponentId>());
    return generations;
}

bool IsInstalledState(int state)
{
    return state == kInstallStateLocal || state == kInstallStateSource;
}

}  // namespace

std::wstring GetMsoPptInstallPath()
{
    std::vector<wchar_t> buffer(kPathBufferLength, L'\0');
    for (const auto& generation : GenerationsNewestFirst()) {
        std::uint32_t length = kPathBufferLength;
        if (IsInstalledState(LocateComponent(generation->GetPowerPoint(), buffer.data(), &length)))
            return std::wstring(buffer.data());
    }
    return std::wstring();
}

bool IsInstalledMsoPpt()
{
    return !GetMsoPptInstallPath().empty();
}

std::wstring GetOfficeComponentVersion(OfficeComponent component)
{
    if (component != OfficeComponent::Word && component != OfficeComponent::Excel &&
        component != OfficeComponent::PowerPoint)
        return std::wstring();
    std::wstring version;
    try {
        OfficeApplication office;
        if (office.Start()) {
            version = office.Version().toStdWString();
            office.Quit();
        }
    } catch (...) {
        return std::wstring();
    }
    return OfficeMajorVersion(version);
}

std::wstring OfficeMajorVersion(const std::wstring& version)
{
    return version.substr(0, version.find(L'.'));
}

}  // namespace velqo
