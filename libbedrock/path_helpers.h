#pragma once

#include <QString>

#include <string>

namespace velqo {

// Per-user application data location + "/" + name; the folder chain is
// created when nothing exists there. The path is returned either way.
std::wstring CreateTempDirectory(const std::string& name);
// Today's record folder: "record/yyyy_MM_dd" below the application data.
std::wstring GetRecordFileDirectory();

// The running program's full path cut after its last "/" (which stays).
std::wstring GetExeFileDirectory();
std::wstring GetAppPath();

// Ends the zero-terminated text right after its last backslash and returns
// that backslash's index; -1 (text unchanged) when there is none.
int ExractDirectory(wchar_t* path);

// Absolute folder holding path, "/" separators, no trailing separator.
QString ExtractDirName(const QString& path);
// Text after the last "."; the whole text when there is none.
QString ExtractFileExtensionName(const QString& name);
// File name (after the last "/" or "\") up to its last ".".
QString ExtractFileName(const QString& path);
// True only for an existing file; a folder gives false.
bool PathFileExistsEx(const QString& path);

// From the last "." to the end, lower case (".png"); empty when there is no
// "." or it is the first character.
std::string PathFileType(const std::wstring& path);
// From the last "courseware/" (else the start) up to the last "/"; empty
// when there is no "/".
std::wstring PathSplitDir(const std::string& url);
// After the last "/", else after the last "\", else the whole text.
std::wstring PathSplitFileName(const std::wstring& path);
// PathSplitFileName cut before its last "." unless that is its first character.
std::wstring PathSplitFileNameNoType(const std::wstring& path);

}  // namespace velqo
