#pragma once

#include <string>

namespace velqo {

// The application whose version GetOfficeComponentVersion reads.
enum class OfficeComponent {
    Word = 0,
    Excel = 1,
    PowerPoint = 2,
};

// The installed path of the presentation component of the first Office
// generation found (newest first); empty when none is installed.
std::wstring GetMsoPptInstallPath();
bool IsInstalledMsoPpt();

// The installed application's major version ("16"); empty when it does not
// start, its version cannot be read or the value names no application.
// Needs MsoInitialize on the calling thread.
std::wstring GetOfficeComponentVersion(OfficeComponent component);

// The text before the first "."; the whole text when there is none.
std::wstring OfficeMajorVersion(const std::wstring& version);

}  // namespace velqo
