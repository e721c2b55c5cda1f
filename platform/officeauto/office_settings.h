#pragma once

#include <QString>

#include <chrono>

namespace velqo {

// How long one LibreOffice run may take before it is killed. Start-up alone
// takes about a second; a large deck can take a minute or more.
constexpr std::chrono::milliseconds kDefaultOfficeRunTimeout{std::chrono::minutes(3)};
// How long a detection or version query may take: it converts nothing, so
// an office that hangs there must not hold the caller for minutes.
constexpr std::chrono::milliseconds kDefaultOfficeProbeTimeout{std::chrono::seconds(15)};

// Process-wide choices of the Office stand-in. Tests shorten the time-outs.
struct OfficeSettings {
    // Looked up on PATH at every start unless it is an absolute path.
    QString program = QStringLiteral("soffice");
    std::chrono::milliseconds timeout = kDefaultOfficeRunTimeout;
    std::chrono::milliseconds probeTimeout = kDefaultOfficeProbeTimeout;
};

OfficeSettings CurrentOfficeSettings();
void SetOfficeSettings(const OfficeSettings& settings);

}  // namespace velqo
