/*
 * Writes a minidump of the crashing process in two stages. The constructor does what needs Qt or
 * memory allocation: it finds the crash folder, the process name and the version and keeps them as
 * bytes in dump_name_. The filter, on the crashing thread, adds the time and ids to that name,
 * opens the file and writes the dump. A name that does not fit or a file that does not open skips
 * the dump but gives the same verdict.
 */
#include "faultcatch/unhandle_exception_impl_more_info.h"

#include "libbedrock/directory_manager.h"
#include "libbedrock/linux_process.h"
#include "libbedrock/version_info.h"
#include "platform/exceptfilter/minidump_writer.h"

#include <QDir>
#include <QFile>

#include <climits>

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace velqo {

namespace {

std::wstring ProcessName()
{
    // Stays in the dump's name if the lookup does not replace it.
    std::wstring name = L"unknown";
    WindowsProcess().GetProcessNameByProcessId(static_cast<uint32_t>(::getpid()), name);
    return name;
}

std::wstring ProgramVersion(const std::wstring& process)
{
    const QString file =
        DirectoryManagerImpl().GetApplicationDirPath() + QLatin1Char('/') + QString::fromStdWString(process);
    const std::wstring version = GetProductVersionInfo(file.toStdWString());
    return version.empty() ? L"0.0.0.0" : version;
}

std::string FileBytes(const std::wstring& text)
{
    return QFile::encodeName(QString::fromStdWString(text)).toStdString();
}

}  // namespace

UnhandleExceptionImplMoreInfo::UnhandleExceptionImplMoreInfo()
{
    // Done ahead of any crash, since the filter asks for local time inside the signal handler.
    PrepareLocalTimeOffset();
    const std::wstring process = ProcessName();
    dump_name_ = CrashDumpName(FileBytes(GetFaultmailerDirPath()), FileBytes(process),
                               FileBytes(ProgramVersion(process)));
}

std::wstring UnhandleExceptionImplMoreInfo::GetFaultmailerDirPath()
{
    const QString folder = DirectoryManagerImpl().GetCrashReportsDirPath();
    QDir().mkpath(folder);
    return folder.toStdWString();
}

// Signal-safe from here on: the prepared name, the clock, mkdir, open, the
// dump writer.
LONG UnhandleExceptionImplMoreInfo::UnhandleExceptionFilter(EXCEPTION_POINTERS* pointers)
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    // The constructor made the folder too, but it may have been deleted since then.
    dump_name_.CreateFolder();
    const pid_t thread = static_cast<pid_t>(::syscall(SYS_gettid));
    char path[PATH_MAX];
    SignalSafeText text(path, sizeof(path));
    if (!dump_name_.Format(now, ::getpid(), thread, text))
        return EXCEPTION_EXECUTE_HANDLER;
    // The dump holds process memory, so only the owner may read it. A file of the same name is
    // emptied first.
    const int file = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (file < 0)
        return EXCEPTION_EXECUTE_HANDLER;
    MINIDUMP_EXCEPTION_INFORMATION exception;
    exception.ThreadId = thread;
    exception.ExceptionPointers = pointers;
    exception.ClientPointers = true;
    MiniDumpWriteDump(::getpid(), file, &exception);
    ::close(file);
    return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace velqo
