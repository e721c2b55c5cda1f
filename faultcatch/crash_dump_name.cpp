/*
 * Composes the path of a crash dump from strings stored beforehand and creates the folder it goes
 * into. Both methods work in fixed buffers and allocate nothing, as they run at the crash. They do
 * not call each other: the caller has to create the folder before it opens the formatted path.
 */
#include "faultcatch/crash_dump_name.h"

#include <climits>
#include <utility>

#include <sys/stat.h>

namespace velqo {

CrashDumpName::CrashDumpName(std::string folder, std::string process, std::string version)
    : folder_(std::move(folder)), process_(std::move(process)), version_(std::move(version))
{
}

bool CrashDumpName::Format(const SYSTEMTIME& time, long process_id, long thread_id,
                           SignalSafeText& path) const
{
    path.Clear();
    path.Append(folder_.c_str()).Append('/').Append(process_.c_str()).Append('-').Append(version_.c_str());
    path.Append('-')
        .AppendDecimal(time.wYear, 4)
        .AppendDecimal(time.wMonth, 2)
        .AppendDecimal(time.wDay, 2)
        .AppendDecimal(time.wHour, 2)
        .AppendDecimal(time.wMinute, 2)
        .AppendDecimal(time.wSecond, 2);
    path.Append('-').AppendDecimal(process_id).Append('-').AppendDecimal(thread_id).Append(".dmp");
    if (!path.Overflowed())
        return true;
    // A cut name could lose its ending or land in another folder.
    path.Clear();
    return false;
}

void CrashDumpName::CreateFolder() const
{
    char partial[PATH_MAX];
    SignalSafeText text(partial, sizeof(partial));
    text.Append(folder_.c_str());
    // A cut path would create some other folder, so nothing is made.
    if (text.Overflowed() || text.Length() == 0)
        return;
    // Starts at 1 to pass over the root's slash and includes the terminator, which closes the last
    // part: "/a/b" makes "/a", then "/a/b".
    for (size_t i = 1; i <= text.Length(); ++i) {
        if (partial[i] != '/' && partial[i] != '\0')
            continue;
        // The text is ended here for one mkdir and then restored; a parent that already exists
        // just makes that call fail, and the loop goes on.
        const char kept = partial[i];
        partial[i] = '\0';
        ::mkdir(partial, 0777);
        partial[i] = kept;
    }
}

}  // namespace velqo
