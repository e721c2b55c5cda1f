/*
 * Builds the folders for user data and recordings, finds the program's own folder and cuts paths
 * into folder, name and extension. The cutting is mostly plain text search that does not look at
 * the disk. The functions differ in the separators they accept and in how they treat a leading
 * dot, so one cannot simply replace another.
 */
#include "libbedrock/path_helpers.h"

#include "libbedrock/directory_manager.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cwchar>

namespace velqo {

namespace {

// The separators a path may carry: local ones and those of Windows paths
// that arrive from the backend.
int LastSeparator(const QString& path)
{
    // An absent separator gives -1, so the larger index is the last separator of either kind, or
    // -1 when there is none.
    return std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
}

}  // namespace

std::wstring CreateTempDirectory(const std::string& name)
{
    const QString path =
        DirectoryManagerImpl().GetUserDataDirPath() + QLatin1Char('/') + QString::fromStdString(name);
    // A plain file of that name also counts as existing, and then no folder is made.
    if (!QFileInfo::exists(path))
        QDir().mkpath(path);
    return path.toStdWString();
}

std::wstring GetRecordFileDirectory()
{
    const QString day = QDate::currentDate().toString(QStringLiteral("yyyy_MM_dd"));
    return CreateTempDirectory("record/" + day.toStdString());
}

std::wstring GetExeFileDirectory()
{
    const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    return exe.left(exe.lastIndexOf(QLatin1Char('/')) + 1).toStdWString();
}

std::wstring GetAppPath()
{
    return GetExeFileDirectory();
}

int ExractDirectory(wchar_t* path)
{
    const wchar_t* last = std::wcsrchr(path, L'\\');
    if (!last)
        return -1;
    const int index = static_cast<int>(last - path);
    // The index is at most that of the last character, so this write reaches no further than the
    // old terminator. "C:\a\b.txt" gives 4 and becomes "C:\a\".
    path[index + 1] = L'\0';
    return index;
}

QString ExtractDirName(const QString& path)
{
    // A relative path is resolved against the current working directory.
    return QFileInfo(path).absolutePath();
}

QString ExtractFileExtensionName(const QString& name)
{
    return name.mid(name.lastIndexOf(QLatin1Char('.')) + 1);
}

QString ExtractFileName(const QString& path)
{
    // Without a separator -1 + 1 keeps the whole text. "x\a.tar.gz" gives "a.tar"; ".png" gives an
    // empty text, where PathSplitFileNameNoType keeps it.
    const QString name = path.mid(LastSeparator(path) + 1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

bool PathFileExistsEx(const QString& path)
{
    return QFileInfo(path).isFile();
}

std::string PathFileType(const std::wstring& path)
{
    const size_t dot = path.rfind(L'.');
    if (dot == std::wstring::npos || dot == 0)
        return {};
    return QString::fromStdWString(path.substr(dot)).toLower().toStdString();
}

std::wstring PathSplitDir(const std::string& url)
{
    const size_t slash = url.rfind('/');
    if (slash == std::string::npos)
        return {};
    size_t start = url.rfind("courseware/");
    if (start == std::string::npos)
        start = 0;
    // The length cannot be negative, as the text found at start itself ends in a slash.
    // "a/courseware/12/p.png" has start 2 and slash 15, which gives "courseware/12".
    return QString::fromStdString(url.substr(start, slash - start)).toStdWString();
}

std::wstring PathSplitFileName(const std::wstring& path)
{
    size_t cut = path.rfind(L'/');
    // A backslash counts only when there is no "/" at all: "a/b\c" gives "b\c", while
    // ExtractFileName gives "c".
    if (cut == std::wstring::npos)
        cut = path.rfind(L'\\');
    return cut == std::wstring::npos ? path : path.substr(cut + 1);
}

std::wstring PathSplitFileNameNoType(const std::wstring& path)
{
    const std::wstring name = PathSplitFileName(path);
    const size_t dot = name.rfind(L'.');
    return dot == std::wstring::npos || dot == 0 ? name : name.substr(0, dot);
}

}  // namespace velqo
