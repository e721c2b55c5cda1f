#pragma once

#include <QString>

#include <chrono>

namespace velqo {

// How long one LibreOffice run may take before it is killed. Start-up alone
// takes about a second; a large deck can take a minute or more.
constexpr std::chrono::milliseconds kDefaultOfficeRunTimeout{std::chrono::minutes(3)};

// Process-wide choices of the Office stand-in. Tests shorten the time-out.
struct OfficeSettings {
    // Looked up on PATH at every start unless it is an absolute path.
    QString program = QStringLiteral("soffice");
    std::chrono::milliseconds timeout = kDefaultOfficeRunTimeout;
};

OfficeSettings CurrentOfficeSettings();
void SetOfficeSettings(const OfficeSettings& settings);

}  // namespace velqo
