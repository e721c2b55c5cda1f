/*
 * Keeps one process-wide settings record behind a mutex. Readers get a copy and writers replace
 * the whole record, so no caller sees a half-written one.
 */
#include "platform/officeauto/office_settings.h"

#include <mutex>

namespace velqo {

namespace {

std::mutex& SettingsMutex()
{
    static std::mutex mutex;
    return mutex;
}

OfficeSettings& Stored()
{
    static OfficeSettings settings;
    return settings;
}

}  // namespace

OfficeSettings CurrentOfficeSettings()
{
    std::lock_guard<std::mutex> lock(SettingsMutex());
    return Stored();
}

void SetOfficeSettings(const OfficeSettings& settings)
{
    std::lock_guard<std::mutex> lock(SettingsMutex());
    Stored() = settings;
}

}  // namespace velqo
