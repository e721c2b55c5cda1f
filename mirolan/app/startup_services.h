#pragma once

#include <QString>

#include <cstdint>

namespace velqo {

class BoardMessageDao;

// What the client does at every start before a window opens.

// Installs the process-wide crash handler (dump, then the report sender) on
// the first call; later calls do nothing. Call once the application object
// exists.
void InstallCrashHandler();
bool IsCrashHandlerInstalled();

// Removes the files the updater renamed to "*.old" in the program folder
// (not its subfolders); files still in use stay for the next start, and all
// of them stay while the updater's install journal is there.
void DeleteOldFiles();
// The same in a given folder; returns how many files were removed.
int DeleteOldFilesIn(const QString& folder);

// Starts the program folder's updater detached with "-update", "-startup",
// "-silent", in the process's working folder; does not wait and does not
// report a failure.
void StartUpdater();
// The same for a given program folder and working folder.
bool StartUpdaterIn(const QString& program_folder, const QString& working_folder);

// A check of a board store by hand, called by nothing: reads its first and
// last row and the rows of one fixed second, and keeps none of them.
constexpr int64_t kBoardStoreProbeSecond = 1506748760;
void TestBoardMessageDao(BoardMessageDao& store);

// Whether the per-user data folder takes files; when it is full or
// read-only, the user is told once, by a notice that blocks nothing.
bool CheckUserDataFolder();
// The same for a given folder.
bool CheckUserDataFolderAt(const QString& folder);

}  // namespace velqo
