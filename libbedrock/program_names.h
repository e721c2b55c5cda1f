#pragma once

// File names of the programs of the installation, relative to the program
// folder. Every caller that starts, finds or ends one of them uses these.
namespace velqo::program_names {

inline constexpr char kClient[] = "mirolan";
inline constexpr char kUpdater[] = "update";
inline constexpr char kFaultMailer[] = "faultmailer";
inline constexpr char kWebViewer[] = "webviewer";
inline constexpr char kRemoteTool[] = "tool/tool";

// Set on QCoreApplication by every program before it touches QStandardPaths,
// so all programs share one set of per-user folders.
inline constexpr char kOrganizationName[] = "velqo";
inline constexpr char kApplicationName[] = "mirolan";

}  // namespace velqo::program_names
